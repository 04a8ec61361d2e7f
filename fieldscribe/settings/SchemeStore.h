// The scheme file: one scheme record and every operation on the file.
#pragma once

#include "SchemeKeys.h"
#include "TextUtil.h"
#include "ValueEscaping.h"

#include <cstdint>
#include <string>

namespace fs {

// One scheme record plus every operation on the scheme file.
class SchemeStore {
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
    // How the values of this scheme's templates are escaped (keys Escape, CsvSeparator,
    // CsvGuard). A scheme without the keys has none, and writing it adds none of them.
    ValueEscaping Escaping;
    // Files beside the scheme file whose text takes the place of Header and Footer
    // (keys HeaderFile, FooterFile: relative paths, never written for a scheme without
    // them). Their texts are read for a run only (SchemeTextFiles), never stored.
    std::string HeaderFile, FooterFile;
    std::string HeaderFileText, FooterFileText;
    // Key Data=1: the listing is data for another program even without Escape= (a
    // checksum list). A data scheme's lines are never cut and it is written as UTF-8.
    uint8_t Data = 0;
    // Key LineEnd (crlf, lf): how a data scheme's lines end; a plain scheme's lines
    // always end in CR LF.
    bool LineEndLf = false;
    // Key HiddenFolders=1: a program that walks folders for this scheme (Scribedrop)
    // walks into hidden and system folders too.
    uint8_t HiddenFolders = 0;

    // Escape= of any mode, or Data=1.
    bool IsDataScheme() const { return Data != 0 || Escaping.mode != EscapeMode::None; }

    // A text as the dialog stores it: cut, then quoted (SchemeKeys.h gives each text's
    // cut), so blanks at either end survive the scheme file.
    void Set(std::string SchemeStore::*field, const std::string& text);
    void SetStrReplace(uint8_t flag, const std::string& search, const std::string& replacement);
    // Whether Use= switches this part on (its letter in either case).
    bool Uses(SchemeUse use) const;

    // The record as a run finds it once WriteScheme has stored it: every text as the
    // scheme file gives it back (the setters' quotes gone). The file is not touched.
    void ReadBack();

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

}  // namespace fs
