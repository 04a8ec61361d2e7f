// Settings file, plug-in catalogue, scheme store and Total Commander's custom column sets.
#pragma once

#include "ListingEncoding.h"
#include "someStuff.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace fs {

// Sorts a list the way the settings dialog's lists sort: ASCII case ignored, names
// equal but for case keep their order.
void SortIgnoringCase(StringList& list);

// The [Main] options of Fieldscribe.ini plus the catalogue operations.
// Every call reaches the file at once; a refused write throws profile::WriteError.
class TMyIni {
public:
    std::string FileName;  // at most 259 characters
    std::string LastScheme, TCIni, WdxFolder, SchemeFile, UnloadingFile, Language;  // 259 each
    std::string Wdx_lng;  // 4
    bool KnownPlugin = false, RememberLast = false, CheckBeforeSave = false, Run = false,
         AssocSchemExt = false, VerifyWdx = false, MaskEditBox = false,
         DisableEditBoxCompletly = false;
    // How listings are written; kept by hand in the file, never written back.
    fs::ListingEncoding ListingEncoding = fs::ListingEncoding::Auto;

    // The settings file for a reference path (the host's DefaultIniName or the dialog's
    // contplug.ini): beside it, in a "Fieldscribe" folder there, beside the plug-in or
    // beside the host program; the last one that exists and is writable wins.
    static std::string FindSettingsFile(const std::string& referencePath);

    void ReadSettings();
    void WriteSettings();
    // SchemeFile, or "-1" when it is empty.
    std::string GetSchemeFile() const;
    // The scheme file path: "Scheme.ini" beside the settings file when SchemeFile is
    // empty, SchemeFile itself when it is absolute, else beside the settings file.
    std::string ResolveSchemeFile() const;
    void SetLastScheme(const std::string& text);
    void SetLanguage(const std::string& text);
    void SetTCIni(const std::string& text);

    // Plug-in catalogue (section PluginList).
    void BrowseWdxFolder();
    void ScanWdxFolder();
    void RebuildPluginList();
    int CountPlugins() const;
    // `names` is replaced by the catalogue's keys, sorted; their expanded paths are
    // appended to `paths`.
    void ReadPluginList(StringList& names, StringList& paths) const;
    static void SearchFolder(const std::string& folder, const std::string& mask, StringList& names,
                             StringList& paths, bool recurse, unsigned attributes);
    static void SearchFolderFiles(const std::string& folder, const std::string& mask,
                                  StringList& names, StringList& paths, unsigned attributes);
};

// One scheme record plus every operation on the scheme file.
class TSchema {
public:
    // The scheme handed from the dialog to the next run; the list operations leave
    // out a section of exactly this name.
    static constexpr const char* kRunTemp = "RunTemp";

    std::string FileName;  // 260
    std::string Use, Extension, Divider, StrReplaceValue;  // 20 each
    std::string Name;      // 1024
    std::string Header, Before, Between, WdxInfo, After, Footer, ExtensionList, AdditionalText,
        DirectoryText;     // 1024 each
    uint8_t AddCounter = 0, DoNotWriteEmpty = 0, SaveErrorLog = 0, Extended = 0, StrReplace = 0;
    int32_t MaxRight = 0, CounterLength = 0, IntervalNbr = 0, CounterPos = 0, RecursionDepth = 0;
    std::string DisplayComment;  // 260

    void SetUse(const std::string& t);
    void SetExtension(const std::string& t);
    void SetDivider(const std::string& t);
    void SetName(const std::string& t);
    void SetHeader(const std::string& t);
    void SetBefore(const std::string& t);
    void SetBetween(const std::string& t);
    void SetWdxInfo(const std::string& t);
    void SetAfter(const std::string& t);
    void SetFooter(const std::string& t);
    void SetDirectoryText(const std::string& t);
    void SetExtensionList(const std::string& t);
    void SetAdditionalText(const std::string& t);
    void SetDisplayComment(const std::string& t);
    void SetStrReplace(uint8_t flag, const std::string& search, const std::string& replacement);
    void SetAddCounter(uint8_t v);
    void SetDoNotWriteEmpty(uint8_t v);
    void SetSaveErrorLog(uint8_t v);
    void SetCounterPos(int32_t v);
    void SetCounterLength(int32_t v);
    void SetIntervalNbr(int32_t v);
    void SetRecursionDepth(int32_t v);

    void ClearScheme();
    void LoadScheme(const std::string& name);
    void WriteScheme(const std::string& name);
    void CopySchemeSection(const std::string& source, const std::string& target);
    void DeleteScheme(const std::string& name);
    void ListSchemes(StringList& list) const;   // appends, then sorts
    void ListComments(StringList& list) const;  // appends "name=comment" lines
    // `names` is replaced by every section, RunTemp included, in file order; their
    // Extension values are appended to `extensions`.
    void ListSchemeExtensions(StringList& names, StringList& extensions) const;
    bool SchemeExists(const std::string& name) const;
};

// Total Commander's custom column sets, turned into scheme templates.
class TC_Custom {
public:
    static constexpr size_t kMaxColumnSets = 31;

    StringList Titles;
    std::array<StringList, kMaxColumnSets> Contents;

    void LoadColumnSets(const std::string& path);
    // Five or six texts; six empty ones for a set past the table or the titles.
    StringList GetColumnFields(size_t index) const;
};

}  // namespace fs
