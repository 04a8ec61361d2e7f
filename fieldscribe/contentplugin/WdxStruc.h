// One loaded content plug-in: loading, its fields and units, and field values as text.
#pragma once

#include "PluginApi.h"
#include "Platform.h"
#include "someStuff.h"

#include <array>
#include <string>

namespace fs {

class TWdxInfo {
public:
    // Room for the fields 0 to 256; an enumeration stops there.
    static constexpr int kMaxFields = 257;
    static constexpr int kNameBufferSize = 1025;
    static constexpr int kValueBufferSize = 1024;

    TWdxInfo() = default;
    TWdxInfo(const TWdxInfo&) = delete;
    TWdxInfo& operator=(const TWdxInfo&) = delete;
    // A plug-in still loaded when its owner lets go is freed without the unloading call.
    ~TWdxInfo();

    bool Load(const std::string& pluginName, const std::string& libraryPath,
              const wdx::ContentDefaultParamStruct& params);
    void ReadFields();
    std::string GetFieldValue(const std::string& fileName, const std::string& fieldName,
                              const std::string* unitName, bool isDirectory);
    int FindField(const std::string& fieldName) const;
    int FindUnit(const std::string& unitName, int fieldIndex) const;
    void Unload(bool callUnloadingHook);

    const StringList& UnitList(int fieldIndex) const;

    plat::LibHandle Module = nullptr;
    wdx::ContentSetDefaultParamsFn SetDefaultParamsProc = nullptr;
    wdx::ContentGetSupportedFieldFn GetSupportedFieldProc = nullptr;
    wdx::ContentGetValueFn GetValueProc = nullptr;
    int LastField = -1;
    bool FieldsRead = false;
    bool Loaded = false;
    std::string PluginName;
    std::string LibraryPath;
    std::array<StringList, kMaxFields> UnitLists;
    StringList FieldNames;

private:
    static int LastMatch(const StringList& list, const std::string& name);
};

// The text of a value buffer for a value type code.
std::string FormatFieldValue(int typeCode, const char* buffer, size_t bufferSize);
// General format of a floating value: 15 significant digits at most, the locale's
// decimal separator, fixed notation unless the number is too large or too small.
std::string FormatFloat(double v, char decimalSeparator);

}  // namespace fs
