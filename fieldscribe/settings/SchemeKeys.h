// The keys of a scheme's section, one row each, in the order a section is written.
// The scheme store reads, writes, clears and reads back through this table; the
// editor, the checker and the renderer find a template's switch letter and the codes
// it takes here. A new scheme option is a row here (and its field in SchemeStore).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace fs {

class SchemeStore;

// The letters of a scheme's Use= value: each switches one part of the scheme on.
enum class SchemeUse : char {
    Header = 'a',
    Before = 'b',
    FileName = 'c',
    Between = 'd',
    PluginFields = 'e',
    After = 'f',
    Footer = 'g',
    Divider = 'h',
    ExtensionFilter = 'i',
    ExtraText = 'j',
    FolderLines = 'k',
    DepthLimit = 'l',
};
constexpr char UseLetter(SchemeUse use) { return static_cast<char>(use); }
// The switches in the order of their letters.
constexpr SchemeUse kSchemeUses[] = {
    SchemeUse::Header,  SchemeUse::Before,          SchemeUse::FileName,  SchemeUse::Between,
    SchemeUse::PluginFields, SchemeUse::After,      SchemeUse::Footer,    SchemeUse::Divider,
    SchemeUse::ExtensionFilter, SchemeUse::ExtraText, SchemeUse::FolderLines, SchemeUse::DepthLimit,
};

// What a text of the scheme may hold: the percent codes and plug-in fields of an
// entry's line, the codes of a header or footer, plain text with %% only, or nothing
// of the template language (a value the run uses as it stands).
enum class SchemeCodes : uint8_t { None, Entry, HeaderFooter, Plain };

struct SchemeKey {
    enum class Kind : uint8_t { Text, Flag, Number, Special };
    // What ClearScheme leaves in a flag or number: this value, or the one held before.
    static constexpr int kKept = -1;

    Kind kind;
    // The key as a new key is spelled; the INI layer matches keys ignoring case, and a
    // key already in the section keeps its spelling.
    const char* key;

    // Kind::Text: the field, its cut, whether "%extended%|key|key" may join other keys
    // of the section, the codes it takes and the Use= letter that switches it on (0:
    // none). ClearScheme empties every text but the replacement pair.
    std::string SchemeStore::*text;
    size_t capacity;
    bool extendable;
    SchemeCodes codes;
    char use;
    bool keptByClear;

    // Kind::Flag and Kind::Number: the field, a number's value where the key is
    // missing, and what ClearScheme leaves.
    uint8_t SchemeStore::*flag;
    int32_t SchemeStore::*number;
    int32_t absent;
    int cleared;

    // Kind::Special: a value of its own shape, written only where it says something or
    // the key was there before, so a section written before the key existed is written
    // back as it was. `read` gets the stored text ("" where the key is missing);
    // `clear` is null where ClearScheme keeps the value.
    void (*read)(SchemeStore& scheme, const std::string& value);
    std::string (*write)(const SchemeStore& scheme);
    bool (*isDefault)(const SchemeStore& scheme);
    void (*clear)(SchemeStore& scheme);
};

// Every key, in the order a section is written.
const SchemeKey* SchemeKeysBegin();
const SchemeKey* SchemeKeysEnd();
struct SchemeKeyRange {
    const SchemeKey* begin() const { return SchemeKeysBegin(); }
    const SchemeKey* end() const { return SchemeKeysEnd(); }
};
inline SchemeKeyRange SchemeKeys() { return {}; }

// The row of a text field; null for a field that is no text key.
const SchemeKey* TextKeyOf(std::string SchemeStore::*field);
// The templates of an entry's line (SchemeCodes::Entry) by the letter that switches
// each on; null for any other letter.
extern const std::array<const SchemeKey*, 26> kEntryTemplateByLetter;
// The template of an entry's line a Use= letter (either case) switches on; null for any
// other letter. Asked for every part of every entry: a look-up, not a search.
inline const SchemeKey* EntryTemplateKey(char letter) {
    // Setting bit 5 makes an ASCII capital its small letter and moves no other byte
    // into a..z.
    const unsigned index = unsigned(static_cast<unsigned char>(letter | 0x20)) - 'a';
    return index < 26 ? kEntryTemplateByLetter[index] : nullptr;
}
// The row of the template a Use= letter switches on; null for a switch without one
// (the extension filter, the depth limit).
const SchemeKey* TemplateKeyOf(SchemeUse use);

}  // namespace fs
