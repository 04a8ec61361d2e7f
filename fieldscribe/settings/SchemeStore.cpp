// SchemeStore: one scheme record and every operation on the scheme file.
#include "SchemeStore.h"
#include "SortIgnoringCase.h"

#include "Profile.h"

namespace fs {

namespace {
constexpr size_t kShort = 20;
constexpr size_t kText = 1024;
constexpr size_t kSetterCut = 255;
const char kExtendedMark[] = "%extended%|";

// The setters' quoting: the argument is cut before the quotes go on, and the quoted
// text is cut to the field, so a text as long as the field loses its closing quote.
std::string Quoted(const std::string& text, size_t capacity) {
    return Cut("\"" + Cut(text, kSetterCut) + "\"", capacity);
}

uint8_t AsFlag(int value) { return value != 0 ? 1 : 0; }
}  // namespace

void SchemeStore::Set(std::string SchemeStore::*field, const std::string& t) {
    if (const SchemeKey* key = TextKeyOf(field)) this->*field = Quoted(t, key->capacity);
}

void SchemeStore::SetStrReplace(uint8_t flag, const std::string& search,
                            const std::string& replacement) {
    StrReplace = flag;
    StrReplaceValue = Cut("\"" + search + "|" + replacement + "\"", kShort);
}

bool SchemeStore::Uses(SchemeUse use) const {
    const char lower = UseLetter(use);
    const char upper = char(lower - 'a' + 'A');
    // Asked for every entry: one pass over the few letters of Use=.
    for (const char c : Use)
        if (c == lower || c == upper) return true;
    return false;
}

// The replacement pair, MaxRight, RecursionDepth, the escaping and Extended carry over
// from the scheme held before.
void SchemeStore::ClearScheme() {
    for (const SchemeKey& k : SchemeKeys()) {
        switch (k.kind) {
            case SchemeKey::Kind::Text:
                if (!k.keptByClear) Set(k.text, "");
                break;
            case SchemeKey::Kind::Flag:
                if (k.cleared != SchemeKey::kKept) this->*k.flag = uint8_t(k.cleared);
                break;
            case SchemeKey::Kind::Number:
                if (k.cleared != SchemeKey::kKept) this->*k.number = k.cleared;
                break;
            case SchemeKey::Kind::Special:
                if (k.clear) k.clear(*this);
                break;
        }
    }
}

// One read of the scheme file for the whole scheme.
void SchemeStore::ReadBack() {
    for (const SchemeKey& k : SchemeKeys())
        if (k.kind == SchemeKey::Kind::Text) this->*k.text = Cut(profile::ReadBack(this->*k.text), k.capacity);
}

void SchemeStore::LoadScheme(const std::string& name) {
    const profile::Document doc(FileName);
    bool extended = false;
    for (const SchemeKey& k : SchemeKeys()) {
        switch (k.kind) {
            case SchemeKey::Kind::Text: {
                std::string& field = this->*k.text;
                field = Cut(doc.ReadString(name, k.key, ""), k.capacity);
                if (!k.extendable || !Contains(field, kExtendedMark)) break;
                // An extended text is a list of other keys of the same section; their
                // values, joined as they stand (never expanded again), make the text.
                extended = true;
                const std::string keyList = ReplaceAll(field, kExtendedMark, "", true);
                field.clear();
                for (const std::string& item : SplitText('|', keyList)) {
                    if (field.size() >= kText) break;
                    field += Cut(doc.ReadString(name, item, ""), kText - field.size());
                }
                break;
            }
            case SchemeKey::Kind::Flag:
                this->*k.flag = AsFlag(doc.ReadInteger(name, k.key, 0));
                break;
            case SchemeKey::Kind::Number:
                this->*k.number = doc.ReadInteger(name, k.key, k.absent);
                break;
            case SchemeKey::Kind::Special:
                k.read(*this, doc.ReadString(name, k.key, ""));
                break;
        }
    }
    // Read for a run only (SchemeTextFiles), never stored.
    HeaderFileText.clear();
    FooterFileText.clear();
    Extended = extended ? 1 : 0;
}

// A new key is spelled as the table spells it; an existing key keeps its spelling.
// The whole scheme is one write of the file.
void SchemeStore::WriteScheme(const std::string& name) {
    profile::Document doc(FileName);
    for (const SchemeKey& k : SchemeKeys()) {
        switch (k.kind) {
            case SchemeKey::Kind::Text:
                doc.WriteString(name, k.key, this->*k.text);
                break;
            case SchemeKey::Kind::Flag:
                doc.WriteString(name, k.key, this->*k.flag != 0 ? "1" : "0");
                break;
            case SchemeKey::Kind::Number:
                doc.WriteInteger(name, k.key, this->*k.number);
                break;
            case SchemeKey::Kind::Special: {
                const char kAbsent[] = "\x01" "absent";
                if (k.isDefault(*this) && doc.ReadString(name, k.key, kAbsent) == kAbsent) break;
                doc.WriteString(name, k.key, k.write(*this));
                break;
            }
        }
    }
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
        list.push_back(section + "=" + doc.ReadString(section, TextKeyOf(&SchemeStore::DisplayComment)->key, ""));
    }
}

void SchemeStore::ListSchemeExtensions(StringList& names, StringList& extensions) const {
    const profile::Document doc(FileName);
    names = doc.ReadSections();
    for (const std::string& section : names)
        extensions.push_back(doc.ReadString(section, TextKeyOf(&SchemeStore::Extension)->key, ""));
}

bool SchemeStore::SchemeExists(const std::string& name) const {
    StringList schemes;
    ListSchemes(schemes);
    for (const std::string& s : schemes)
        if (s == name) return true;
    return false;
}

}  // namespace fs
