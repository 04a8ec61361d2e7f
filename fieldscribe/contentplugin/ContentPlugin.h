// One loaded content plug-in: loading, its fields and units, and field values as text.
#pragma once

#include "PluginApi.h"
#include "Platform.h"
#include "TextUtil.h"

#include <array>
#include <string>

namespace fs {

// How a value is written: as the user's locale shows it, or in a form any program
// reads whatever the locale: dates and times as ISO 8601 (YYYY-MM-DD HH:MM:SS, local
// time or UTC), floating numbers with a '.'.
enum class ValueForm : uint8_t { Locale, IsoLocal, IsoUtc };

// The modifiers a plug-in item may carry after the plug-in's name ("->R", ...). A
// Windows file name cannot hold '>', so none of them can be part of a stored name.
inline constexpr const char* kFieldModifiers[] = {"->R", "->B", "->F", "->ISO", "->UTC"};

class ContentPlugin {
public:
    // Room for the fields 0 to 256; an enumeration stops there.
    static constexpr int kMaxFields = 257;
    static constexpr int kNameBufferSize = 1025;
    static constexpr int kValueBufferSize = 1024;

    ContentPlugin() = default;
    ContentPlugin(const ContentPlugin&) = delete;
    ContentPlugin& operator=(const ContentPlugin&) = delete;
    // A plug-in still loaded when its owner lets go is freed without the unloading call.
    ~ContentPlugin();

    bool Load(const std::string& pluginName, const std::string& libraryPath,
              const wdx::ContentDefaultParamStruct& params);
    void ReadFields();
    std::string GetFieldValue(const std::string& fileName, const std::string& fieldName,
                              const std::string* unitName, bool isDirectory,
                              ValueForm form = ValueForm::Locale);
    // The same value into `value`, whose memory is reused from call to call.
    void GetFieldValue(const std::string& fileName, const std::string& fieldName,
                       const std::string* unitName, bool isDirectory, std::string& value,
                       ValueForm form = ValueForm::Locale);
    int FindField(const std::string& fieldName) const;
    int FindUnit(const std::string& unitName, int fieldIndex) const;
    void Unload(bool callUnloadingHook);

    const StringList& UnitList(int fieldIndex) const;

    plat::LibHandle Module = nullptr;
    wdx::ContentSetDefaultParamsFn SetDefaultParamsProc = nullptr;
    wdx::ContentGetSupportedFieldFn GetSupportedFieldProc = nullptr;
    wdx::ContentGetValueFn GetValueProc = nullptr;
    wdx::ContentGetValueWFn GetValueWProc = nullptr;
    int LastField = -1;
    // The value type code of the last value asked for (wdx::ft_...), so that callers
    // can tell a number from a text.
    int LastValueType = 0;
    // The last value asked for named a field, or a unit of it, that the plug-in does not
    // have: the value is empty (never another field's value).
    bool LastFieldUnknown = false;
    bool FieldsRead = false;
    bool Loaded = false;
    std::string PluginName;
    std::string LibraryPath;
    std::array<StringList, kMaxFields> UnitLists;
    StringList FieldNames;

private:
    void ForgetValueProcs();
    bool ValueProcsLooked = false;
    // The file name as the plug-in's narrow entry point takes it: the ANSI code page
    // on Windows (the short 8.3 path when the name has no form there), the name itself
    // on Linux. False when the name cannot be given.
    static bool NarrowName(const std::string& fileName, std::string& out);
    // The field and unit indices of names asked for before, until fields are read again.
    struct Lookup {
        std::string field, unit;
        bool hasUnit;
        int fieldIndex, unitIndex;
        bool known;
    };
    std::vector<Lookup> Lookups_;
    // False when the plug-in has no such field, or the field no such unit ("0" and no
    // unit at all are its first).
    bool FieldAndUnit(const std::string& fieldName, const std::string* unitName, int& field,
                      int& unit);
    static int LastMatch(const StringList& list, const std::string& name);
};

// The text of a value buffer for a value type code, in UTF-8: narrow texts come in
// the ANSI code page (on Linux as they are), the wide types 11 and 12 in UTF-16.
std::string FormatFieldValue(int typeCode, const char* buffer, size_t bufferSize,
                             ValueForm form = ValueForm::Locale);
// A Windows file time (100 ns since 1601-01-01 UTC) as calendar fields in UTC.
bool FileTimeToUtc(uint64_t fileTime, plat::LocalDateTime& out);

// Puts a settings path into the plug-ins' default parameters: in the ANSI code page,
// cut to the record's fixed room without splitting a character.
void SetDefaultIniName(wdx::ContentDefaultParamStruct& params, const std::string& path);
// General format of a floating value: 15 significant digits at most, the locale's
// decimal separator, fixed notation unless the number is too large or too small.
std::string FormatFloat(double v, char decimalSeparator);

}  // namespace fs
