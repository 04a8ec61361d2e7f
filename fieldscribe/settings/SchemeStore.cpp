// SchemeStore: one scheme record and every operation on the scheme file.
#include "SchemeStore.h"
#include "SortIgnoringCase.h"

#include "Profile.h"

namespace fs {

namespace {
constexpr size_t kShort = 20;
constexpr size_t kText = 1024;
constexpr size_t kComment = 260;
constexpr size_t kSetterCut = 255;
const char kExtendedMark[] = "%extended%|";

// The setters' quoting: the argument is cut before the quotes go on, and the quoted
// text is cut to the field, so a text as long as the field loses its closing quote.
std::string Quoted(const std::string& text, size_t capacity) {
    return Cut("\"" + Cut(text, kSetterCut) + "\"", capacity);
}

uint8_t AsFlag(int value) { return value != 0 ? 1 : 0; }
}  // namespace

void SchemeStore::SetUse(const std::string& t) { Use = Quoted(t, kShort); }
void SchemeStore::SetExtension(const std::string& t) { Extension = Quoted(t, kShort); }
void SchemeStore::SetDivider(const std::string& t) { Divider = Quoted(t, kShort); }
void SchemeStore::SetName(const std::string& t) { Name = Quoted(t, kText); }
void SchemeStore::SetHeader(const std::string& t) { Header = Quoted(t, kText); }
void SchemeStore::SetBefore(const std::string& t) { Before = Quoted(t, kText); }
void SchemeStore::SetBetween(const std::string& t) { Between = Quoted(t, kText); }
void SchemeStore::SetWdxInfo(const std::string& t) { WdxInfo = Quoted(t, kText); }
void SchemeStore::SetAfter(const std::string& t) { After = Quoted(t, kText); }
void SchemeStore::SetFooter(const std::string& t) { Footer = Quoted(t, kText); }
void SchemeStore::SetDirectoryText(const std::string& t) { DirectoryText = Quoted(t, kText); }
void SchemeStore::SetExtensionList(const std::string& t) { ExtensionList = Quoted(t, kText); }
void SchemeStore::SetAdditionalText(const std::string& t) { AdditionalText = Quoted(t, kText); }
void SchemeStore::SetDisplayComment(const std::string& t) { DisplayComment = Quoted(t, kComment); }

void SchemeStore::SetStrReplace(uint8_t flag, const std::string& search,
                            const std::string& replacement) {
    StrReplace = flag;
    StrReplaceValue = Cut("\"" + search + "|" + replacement + "\"", kShort);
}

void SchemeStore::SetAddCounter(uint8_t v) { AddCounter = v; }
void SchemeStore::SetDoNotWriteEmpty(uint8_t v) { DoNotWriteEmpty = v; }
void SchemeStore::SetSaveErrorLog(uint8_t v) { SaveErrorLog = v; }
void SchemeStore::SetCounterPos(int32_t v) { CounterPos = v; }
void SchemeStore::SetCounterLength(int32_t v) { CounterLength = v; }
void SchemeStore::SetIntervalNbr(int32_t v) { IntervalNbr = v; }
void SchemeStore::SetRecursionDepth(int32_t v) { RecursionDepth = v; }

// StrReplace, StrReplaceValue, MaxRight, RecursionDepth and Extended carry over from
// the scheme held before.
void SchemeStore::ClearScheme() {
    HeaderFile.clear();
    FooterFile.clear();
    Data = 0;
    LineEndLf = false;
    HiddenFolders = 0;
    SetUse("");
    SetExtension("");
    SetName("");
    SetHeader("");
    SetBefore("");
    SetBetween("");
    SetWdxInfo("");
    SetAfter("");
    SetFooter("");
    SetDirectoryText("");
    SetDisplayComment("");
    SetDivider("");
    SetAdditionalText("");
    SetExtensionList("");
    AddCounter = 0;
    SaveErrorLog = 1;
    CounterLength = 0;
    IntervalNbr = 0;
    CounterPos = 0;
    DoNotWriteEmpty = 1;
}

// One read of the scheme file for the whole scheme.
void SchemeStore::ReadBack() {
    for (std::string* t : {&Use, &Extension, &Divider, &StrReplaceValue})
        *t = Cut(profile::ReadBack(*t), kShort);
    for (std::string* t : {&Name, &Header, &Before, &Between, &WdxInfo, &After, &Footer, &ExtensionList,
                           &AdditionalText, &DirectoryText})
        *t = Cut(profile::ReadBack(*t), kText);
    DisplayComment = Cut(profile::ReadBack(DisplayComment), kComment);
}

void SchemeStore::LoadScheme(const std::string& name) {
    const profile::Document doc(FileName);
    auto text = [&](const char* key, size_t capacity) {
        return Cut(doc.ReadString(name, key, ""), capacity);
    };
    auto flag = [&](const char* key) { return AsFlag(doc.ReadInteger(name, key, 0)); };

    Use.clear();
    Extension.clear();
    Name.clear();
    Header.clear();
    Before.clear();
    Between.clear();
    WdxInfo.clear();
    After.clear();
    Footer.clear();
    ExtensionList.clear();
    AdditionalText.clear();
    DirectoryText.clear();
    Divider.clear();
    StrReplaceValue.clear();
    DisplayComment.clear();
    bool extended = false;

    Use = text("Use", kShort);
    Extension = text("Extension", kShort);
    Name = text("Name", kText);
    DisplayComment = text("DisplayComment", kComment);

    // An extended text is a list of other keys of the same section; their values,
    // joined as they stand (never expanded again), make the text.
    const std::pair<const char*, std::string*> extendable[] = {
        {"Header", &Header},   {"before", &Before}, {"between", &Between},
        {"wdxinfo", &WdxInfo}, {"after", &After},   {"footer", &Footer},
        {"DirectoryText", &DirectoryText},
    };
    for (const auto& [key, field] : extendable) {
        *field = text(key, kText);
        if (!Contains(*field, kExtendedMark)) continue;
        extended = true;
        const std::string keyList = ReplaceAll(*field, kExtendedMark, "", true);
        field->clear();
        for (const std::string& item : SplitText('|', keyList)) {
            if (field->size() >= kText) break;
            *field += Cut(doc.ReadString(name, item, ""), kText - field->size());
        }
    }

    Divider = text("divider", kShort);
    ExtensionList = text("ExtensionList", kText);
    AdditionalText = text("AdditionalText", kText);

    AddCounter = flag("AddCounter");
    DoNotWriteEmpty = flag("DoNotWriteEmpty");
    SaveErrorLog = flag("SaveErrorLog");
    StrReplace = flag("StrReplace");
    MaxRight = doc.ReadInteger(name, "MaxRight", 12);
    CounterLength = doc.ReadInteger(name, "CounterLength", 0);
    IntervalNbr = doc.ReadInteger(name, "IntervalNbr", 0);
    CounterPos = doc.ReadInteger(name, "CounterPos", 0);
    StrReplaceValue = text("StrReplaceValue", kShort);
    RecursionDepth = doc.ReadInteger(name, "RecursionDepth", 1);

    // An unknown mode or separator is none or the comma: a listing is still written.
    Escaping = ValueEscaping{};
    ParseEscapeMode(doc.ReadString(name, "Escape", ""), Escaping.mode);
    ParseCsvSeparator(doc.ReadString(name, "CsvSeparator", ""), Escaping.csvSeparator);
    Escaping.csvGuard = AsFlag(doc.ReadInteger(name, "CsvGuard", 0)) != 0;

    // Paths that reach a file are never cut.
    HeaderFile = doc.ReadString(name, "HeaderFile", "");
    FooterFile = doc.ReadString(name, "FooterFile", "");
    HeaderFileText.clear();
    FooterFileText.clear();

    Data = flag("Data");
    LineEndLf = SameText(TrimBlanks(doc.ReadString(name, "LineEnd", "")), "lf");
    HiddenFolders = flag("HiddenFolders");

    Extended = extended ? 1 : 0;
}

// The writer's key spellings differ from the reader's in six places; the INI layer
// matches names ignoring case, and an existing key keeps the spelling it has.
// The whole scheme is one write of the file.
void SchemeStore::WriteScheme(const std::string& name) {
    profile::Document doc(FileName);
    auto text = [&](const char* key, const std::string& value) {
        doc.WriteString(name, key, value);
    };
    auto flag = [&](const char* key, uint8_t value) {
        doc.WriteString(name, key, value != 0 ? "1" : "0");
    };
    auto integer = [&](const char* key, int32_t value) { doc.WriteInteger(name, key, value); };
    text("use", Use);
    text("Extension", Extension);
    text("Divider", Divider);
    text("header", Header);
    text("before", Before);
    text("name", Name);
    text("between", Between);
    text("wdxinfo", WdxInfo);
    text("after", After);
    text("footer", Footer);
    text("DirectoryText", DirectoryText);
    text("ExtensionList", ExtensionList);
    text("AdditionalText", AdditionalText);
    text("DisplayComment", DisplayComment);
    flag("AddCounter", AddCounter);
    flag("DoNotWriteEmpty", DoNotWriteEmpty);
    flag("SaveErrorLog", SaveErrorLog);
    integer("MaxRight", MaxRight);
    integer("IntervalNbr", IntervalNbr);
    integer("CounterLength", CounterLength);
    integer("CounterPos", CounterPos);
    integer("RecursionDepth", RecursionDepth);
    text("strReplaceValue", StrReplaceValue);
    flag("strReplace", StrReplace);
    // The escaping keys only where they say something or were there before, so a
    // scheme file written before escaping existed is written back as it was.
    auto optional = [&](const char* key, const std::string& value, bool isDefault) {
        const char kAbsent[] = "\x01" "absent";
        if (isDefault && doc.ReadString(name, key, kAbsent) == kAbsent) return;
        doc.WriteString(name, key, value);
    };
    optional("Escape", EscapeModeName(Escaping.mode), Escaping.mode == EscapeMode::None);
    optional("CsvSeparator", CsvSeparatorName(Escaping.csvSeparator), Escaping.csvSeparator == ',');
    optional("CsvGuard", Escaping.csvGuard ? "1" : "0", !Escaping.csvGuard);
    optional("HeaderFile", HeaderFile, HeaderFile.empty());
    optional("FooterFile", FooterFile, FooterFile.empty());
    optional("Data", Data ? "1" : "0", Data == 0);
    optional("LineEnd", LineEndLf ? "lf" : "crlf", !LineEndLf);
    optional("HiddenFolders", HiddenFolders ? "1" : "0", HiddenFolders == 0);
    doc.Save();
}

// Reading drops one pair of enclosing quotes; quoting again keeps blanks at either
// end of a value and keeps values that are themselves quoted intact.
void SchemeStore::CopySchemeSection(const std::string& source, const std::string& target) {
    profile::Document doc(FileName);
    for (const std::string& key : doc.ReadSectionKeys(source))
        doc.WriteString(target, key, "\"" + doc.ReadString(source, key, "") + "\"");
    doc.Save();
}

void SchemeStore::DeleteScheme(const std::string& name) { profile::EraseSection(FileName, name); }

void SchemeStore::ListSchemes(StringList& list) const {
    for (const std::string& section : profile::ReadSections(FileName))
        if (section != kRunTemp) list.push_back(section);
    SortIgnoringCase(list);
}

void SchemeStore::ListComments(StringList& list) const {
    const profile::Document doc(FileName);
    for (const std::string& section : doc.ReadSections()) {
        if (section == kRunTemp) continue;
        list.push_back(section + "=" + doc.ReadString(section, "DisplayComment", ""));
    }
}

void SchemeStore::ListSchemeExtensions(StringList& names, StringList& extensions) const {
    const profile::Document doc(FileName);
    names = doc.ReadSections();
    for (const std::string& section : names)
        extensions.push_back(doc.ReadString(section, "Extension", ""));
}

bool SchemeStore::SchemeExists(const std::string& name) const {
    StringList schemes;
    ListSchemes(schemes);
    for (const std::string& s : schemes)
        if (s == name) return true;
    return false;
}

}  // namespace fs
