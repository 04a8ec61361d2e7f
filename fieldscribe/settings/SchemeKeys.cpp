// The table of a scheme section's keys.
#include "SchemeKeys.h"
#include "SchemeStore.h"

#include "Profile.h"

namespace fs {

namespace {

// Cuts for the text rows: LoadScheme and ReadBack cut a stored value to its row's capacity, and
// Set cuts the quoted text to it, so the "Use" row keeps at most 20 characters.
constexpr size_t kShort = 20;
constexpr size_t kText = 1024;
constexpr size_t kComment = 260;

// Builds a text row; the flag, number and special members are left null or zero. The default
// SchemeUse{} gives UseLetter 0, so no Use= letter switches the text.
constexpr SchemeKey Text(const char* key, std::string SchemeStore::*field, size_t capacity,
                         SchemeCodes codes = SchemeCodes::None, SchemeUse use = SchemeUse{},
                         bool extendable = false, bool keptByClear = false) {
    // The brace list follows SchemeKey's member order (extendable, then codes, use, keptByClear),
    // not the order of the parameters.
    return {SchemeKey::Kind::Text, key, field, capacity, extendable, codes, UseLetter(use), keptByClear,
            nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr};
}

// Every template is a 1024-character text that ClearScheme empties.
constexpr SchemeKey Template(const char* key, std::string SchemeStore::*field, SchemeCodes codes,
                             SchemeUse use, bool extendable) {
    return Text(key, field, kText, codes, use, extendable);
}

// A flag has no value for a missing key: LoadScheme reads it as 0. `cleared` is 0, 1 or kKept.
constexpr SchemeKey Flag(const char* key, uint8_t SchemeStore::*field, int cleared) {
    return {SchemeKey::Kind::Flag, key, nullptr, 0, false, SchemeCodes::None, 0, false,
            field, nullptr, 0, cleared, nullptr, nullptr, nullptr, nullptr};
}

// `absent` is what LoadScheme stores where the key is missing: MaxRight becomes 12 and
// RecursionDepth 1.
constexpr SchemeKey Number(const char* key, int32_t SchemeStore::*field, int32_t absent, int cleared) {
    return {SchemeKey::Kind::Number, key, nullptr, 0, false, SchemeCodes::None, 0, false,
            nullptr, field, absent, cleared, nullptr, nullptr, nullptr, nullptr};
}

// LoadScheme and WriteScheme call read, write and isDefault without checking them, so every
// special row must give all three. Only clear may be null.
constexpr SchemeKey Special(const char* key, void (*read)(SchemeStore&, const std::string&),
                            std::string (*write)(const SchemeStore&),
                            bool (*isDefault)(const SchemeStore&), void (*clear)(SchemeStore&)) {
    return {SchemeKey::Kind::Special, key, nullptr, 0, false, SchemeCodes::None, 0, false,
            nullptr, nullptr, 0, 0, read, write, isDefault, clear};
}

// On only where the text parses as a nonzero integer: "2" is on, while "0", "" and "yes" are off.
bool FlagText(const std::string& value) {
    int v = 0;
    return profile::ParseInteger(value, v) && v != 0;
}
std::string FlagValue(bool on) { return on ? "1" : "0"; }

// An unknown mode or separator is none or the comma: a listing is still written.
void ReadEscape(SchemeStore& s, const std::string& v) {
    // Reset first, so the mode of the scheme held before never carries over when the key holds no
    // known name.
    s.Escaping.mode = EscapeMode::None;
    ParseEscapeMode(v, s.Escaping.mode);
}
void ReadSeparator(SchemeStore& s, const std::string& v) {
    // As above, the separator falls back to a fresh ValueEscaping's own default.
    s.Escaping.csvSeparator = ValueEscaping{}.csvSeparator;
    ParseCsvSeparator(v, s.Escaping.csvSeparator);
}

// LoadScheme, WriteScheme and ClearScheme walk these rows from top to bottom. Among the flags,
// ClearScheme sets DoNotWriteEmpty and SaveErrorLog to 1 and AddCounter to 0.
constexpr SchemeKey kKeys[] = {
    Text("use", &SchemeStore::Use, kShort),
    Text("Extension", &SchemeStore::Extension, kShort),
    Text("Divider", &SchemeStore::Divider, kShort, SchemeCodes::Plain, SchemeUse::Divider),
    Template("header", &SchemeStore::Header, SchemeCodes::HeaderFooter, SchemeUse::Header, true),
    Template("before", &SchemeStore::Before, SchemeCodes::Entry, SchemeUse::Before, true),
    Template("name", &SchemeStore::Name, SchemeCodes::Entry, SchemeUse::FileName, false),
    Template("between", &SchemeStore::Between, SchemeCodes::Entry, SchemeUse::Between, true),
    Template("wdxinfo", &SchemeStore::WdxInfo, SchemeCodes::Entry, SchemeUse::PluginFields, true),
    Template("after", &SchemeStore::After, SchemeCodes::Entry, SchemeUse::After, true),
    Template("footer", &SchemeStore::Footer, SchemeCodes::HeaderFooter, SchemeUse::Footer, true),
    Template("DirectoryText", &SchemeStore::DirectoryText, SchemeCodes::Entry, SchemeUse::FolderLines,
             true),
    Text("ExtensionList", &SchemeStore::ExtensionList, kText, SchemeCodes::None,
         SchemeUse::ExtensionFilter),
    Text("AdditionalText", &SchemeStore::AdditionalText, kText, SchemeCodes::Plain, SchemeUse::ExtraText),
    Text("DisplayComment", &SchemeStore::DisplayComment, kComment),
    Flag("AddCounter", &SchemeStore::AddCounter, 0),
    Flag("DoNotWriteEmpty", &SchemeStore::DoNotWriteEmpty, 1),
    Flag("SaveErrorLog", &SchemeStore::SaveErrorLog, 1),
    Number("MaxRight", &SchemeStore::MaxRight, 12, SchemeKey::kKept),
    Number("IntervalNbr", &SchemeStore::IntervalNbr, 0, 0),
    Number("CounterLength", &SchemeStore::CounterLength, 0, 0),
    Number("CounterPos", &SchemeStore::CounterPos, 0, 0),
    Number("RecursionDepth", &SchemeStore::RecursionDepth, 1, SchemeKey::kKept),
    // The replacement pair "search|replacement" is set as one by SetStrReplace.
    Text("strReplaceValue", &SchemeStore::StrReplaceValue, kShort, SchemeCodes::None, SchemeUse{},
         false, true),
    Flag("strReplace", &SchemeStore::StrReplace, SchemeKey::kKept),
    Special(
        "Escape", ReadEscape, [](const SchemeStore& s) { return std::string(EscapeModeName(s.Escaping.mode)); },
        [](const SchemeStore& s) { return s.Escaping.mode == EscapeMode::None; }, nullptr),
    Special(
        "CsvSeparator", ReadSeparator,
        [](const SchemeStore& s) { return std::string(CsvSeparatorName(s.Escaping.csvSeparator)); },
        [](const SchemeStore& s) { return s.Escaping.csvSeparator == ValueEscaping{}.csvSeparator; },
        nullptr),
    Special(
        "CsvGuard", [](SchemeStore& s, const std::string& v) { s.Escaping.csvGuard = FlagText(v); },
        [](const SchemeStore& s) { return FlagValue(s.Escaping.csvGuard); },
        [](const SchemeStore& s) { return !s.Escaping.csvGuard; }, nullptr),
    // Paths that reach a file are never cut.
    Special(
        "HeaderFile", [](SchemeStore& s, const std::string& v) { s.HeaderFile = v; },
        [](const SchemeStore& s) { return s.HeaderFile; },
        [](const SchemeStore& s) { return s.HeaderFile.empty(); },
        [](SchemeStore& s) { s.HeaderFile.clear(); }),
    Special(
        "FooterFile", [](SchemeStore& s, const std::string& v) { s.FooterFile = v; },
        [](const SchemeStore& s) { return s.FooterFile; },
        [](const SchemeStore& s) { return s.FooterFile.empty(); },
        [](SchemeStore& s) { s.FooterFile.clear(); }),
    Special(
        "Data", [](SchemeStore& s, const std::string& v) { s.Data = FlagText(v) ? 1 : 0; },
        [](const SchemeStore& s) { return FlagValue(s.Data != 0); },
        [](const SchemeStore& s) { return s.Data == 0; }, [](SchemeStore& s) { s.Data = 0; }),
    Special(
        "LineEnd", [](SchemeStore& s, const std::string& v) { s.LineEndLf = SameText(TrimBlanks(v), "lf"); },
        [](const SchemeStore& s) { return std::string(s.LineEndLf ? "lf" : "crlf"); },
        [](const SchemeStore& s) { return !s.LineEndLf; }, [](SchemeStore& s) { s.LineEndLf = false; }),
    Special(
        "HiddenFolders", [](SchemeStore& s, const std::string& v) { s.HiddenFolders = FlagText(v) ? 1 : 0; },
        [](const SchemeStore& s) { return FlagValue(s.HiddenFolders != 0); },
        [](const SchemeStore& s) { return s.HiddenFolders == 0; },
        [](SchemeStore& s) { s.HiddenFolders = 0; }),
};

}  // namespace

// The row count comes from sizeof, so a new row needs no change to the range.
const SchemeKey* SchemeKeysBegin() { return kKeys; }
const SchemeKey* SchemeKeysEnd() { return kKeys + sizeof kKeys / sizeof kKeys[0]; }

// A linear search for the first text row holding this member pointer. For example,
// &SchemeStore::DisplayComment yields the "DisplayComment" row with capacity 260.
const SchemeKey* TextKeyOf(std::string SchemeStore::*field) {
    for (const SchemeKey& k : SchemeKeys())
        if (k.kind == SchemeKey::Kind::Text && k.text == field) return &k;
    return nullptr;
}

// Made when the library is loaded, from the table above (constant data, ready before
// any code of the library runs).
const std::array<const SchemeKey*, 26> kEntryTemplateByLetter = [] {
    // Value-initialised, so a letter without an entry template stays null.
    std::array<const SchemeKey*, 26> table{};
    // Only rows with Entry codes are filed: before, name, between, wdxinfo, after and
    // DirectoryText land at indices 1 to 5 and 10 ('b' - 'a' = 1, 'k' - 'a' = 10). Header and
    // footer use HeaderFooter codes and stay out.
    for (const SchemeKey& k : SchemeKeys())
        if (k.kind == SchemeKey::Kind::Text && k.codes == SchemeCodes::Entry) table[size_t(k.use - 'a')] = &k;
    return table;
}();

// Matches any text row by its letter, whatever its codes. Header finds "header", Divider finds
// "Divider", and ExtensionFilter finds "ExtensionList".
const SchemeKey* TemplateKeyOf(SchemeUse use) {
    for (const SchemeKey& k : SchemeKeys())
        if (k.kind == SchemeKey::Kind::Text && k.use == UseLetter(use)) return &k;
    // Reached only by a switch that no row carries, such as DepthLimit.
    return nullptr;
}

}  // namespace fs
