// ColumnSets: Total Commander's custom column sets turned into field tokens.
#include "ColumnSets.h"

#include "Profile.h"

#include <algorithm>

namespace fs {

namespace {
const char kCustomFields[] = "CustomFields";
constexpr size_t kResultTexts = 6;
constexpr size_t kUsedTexts = 5;

// Blanks would split items, so they travel as underscores through SplitText; an
// underscore of the file therefore comes back as a blank.
StringList SplitKeepingBlanks(char delimiter, const std::string& text) {
    StringList items = SplitText(delimiter, ReplaceAll(text, " ", "_"));
    for (std::string& item : items) item = ReplaceAll(item, "_", " ");
    return items;
}

// "plugin.field" or "plugin.field.unit" gives a token; any other shape leaves the
// token as it was, so the text repeats the last token built.
void BuildToken(const std::string& reference, std::string& tok) {
    const StringList parts = SplitKeepingBlanks('.', reference);
    if (parts.size() == 2) tok = "@Mod=" + parts[1] + "@" + parts[0] + ".wdx";
    if (parts.size() == 3) tok = "@Mod=" + parts[1] + "." + parts[2] + "@" + parts[0] + ".wdx";
}
}  // namespace

void ColumnSets::LoadColumnSets(const std::string& path) {
    for (StringList& list : Contents) list.clear();
    const profile::Document doc(path);
    Titles = SplitKeepingBlanks('|', doc.ReadString(kCustomFields, "Titles", ""));
    // Only the first column sets have room; further titles are listed without columns.
    const size_t sets = std::min(Titles.size(), kMaxColumnSets);
    for (size_t i = 0; i < sets; ++i) {
        const std::string c =
            doc.ReadString(kCustomFields, "Contents" + std::to_string(i + 1), "");
        Contents[i] = SplitKeepingBlanks('@', ReplaceAll(c, "\\n", "@", true));
    }
}

StringList ColumnSets::GetColumnFields(size_t index) const {
    if (index >= kMaxColumnSets || index >= Titles.size()) return StringList(kResultTexts);

    StringList texts;
    std::string tok;
    for (std::string e : Contents[index]) {
        e = ReplaceAll(e, "][", "@");
        e = ReplaceAll(e, "=", "");
        e = ReplaceAll(e, "[", "");
        e = ReplaceAll(e, "]", "");
        e = ReplaceAll(e, "\"", "!");
        std::string s;
        if (Contains(e, "@")) {
            for (const std::string& piece : SplitKeepingBlanks('@', e)) {
                if (Contains(piece, ".")) BuildToken(piece, tok);
                s = s.empty() ? tok : s + ";" + tok;
            }
        } else {
            if (Contains(e, ".")) BuildToken(e, tok);
            s = tok;
        }
        texts.push_back(s);
    }

    if (texts.size() < kUsedTexts) {
        texts.resize(kResultTexts);
        return texts;
    }
    if (texts.size() == kUsedTexts) return texts;
    StringList result(texts.begin(), texts.begin() + 4);
    std::string rest;
    for (size_t i = 4; i < texts.size(); ++i) rest += ";" + texts[i];
    result.push_back(rest);
    return result;
}

}  // namespace fs
