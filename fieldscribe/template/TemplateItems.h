// How the template language takes an item apart, shared by the renderer and the
// checker that names a scheme's mistakes; nothing outside the template layer uses it.
#pragma once

#include "TextUtil.h"

#include <string>
#include <string_view>
#include <vector>

namespace fs::items {

// One plug-in item taken apart. The unit "0" stands for "no unit".
struct PluginItem {
    std::string pluginPart;
    std::string fieldName;
    std::string unitName = "0";
    std::string range;
    bool hasRange = false;
};

// The range test of a plug-in item name: a digit directly followed by any character
// other than '.', anywhere in the name ("\d+[^\.]" unanchored needs no more).
inline bool HasRangeMark(const std::string& name) {
    for (size_t i = 0; i + 1 < name.size(); ++i)
        if (name[i] >= '0' && name[i] <= '9' && name[i + 1] != '.') return true;
    return false;
}

// Names are split like items: blanks belong to the names.
inline void SplitName(char delimiter, const std::string& text, StringList& parts) {
    SplitText(delimiter, text, parts, /*blanksSeparate=*/false);
}

inline const std::string& PartOrEmpty(const StringList& parts, size_t index) {
    static const std::string kEmpty;
    return index < parts.size() ? parts[index] : kEmpty;
}

// field ['.' unit] [':' range] '@' plug-in ['@' ignored...]. The range is looked for
// only in the unit name when there is one, so in 'Size:1-3.bytes@P' the field name
// 'Size:1-3' is looked up as written (a plug-in that has no such field answers
// with its field 0) and no range is applied.
inline PluginItem ParsePluginItem(const std::string& item) {
    PluginItem p;
    StringList parts;
    SplitName('@', item, parts);
    const std::string fieldPart = PartOrEmpty(parts, 0);
    p.pluginPart = PartOrEmpty(parts, 1);

    const bool hasUnit = fieldPart.find('.') != std::string::npos;
    if (hasUnit) {
        SplitName('.', fieldPart, parts);
        p.fieldName = PartOrEmpty(parts, 0);
        p.unitName = PartOrEmpty(parts, 1);
    } else {
        p.fieldName = fieldPart;
    }

    std::string& examined = hasUnit ? p.unitName : p.fieldName;
    if (examined.find(':') != std::string::npos && HasRangeMark(examined)) {
        SplitName(':', examined, parts);
        p.range = PartOrEmpty(parts, 1);
        p.hasRange = true;
        examined = PartOrEmpty(parts, 0);
    }
    return p;
}

// '[' text "]:" range. Without that shape the text is the item itself, no range.
inline bool SplitBracketed(const std::string& item, std::string& text, std::string& range) {
    if (item.empty() || item[0] != '[') return false;
    const size_t close = item.find("]:");
    if (close == std::string::npos) return false;
    text.assign(item, 1, close - 1);
    range.assign(item, close + 2, std::string::npos);
    return true;
}

constexpr std::string_view kItemModeMark = "@Mod=";
constexpr std::string_view kIfEmptyMark = "/IFE/";

// One item of a template: text (its percent codes, perhaps "[text]:range"), or a
// plug-in item taken apart.
struct TemplateItem {
    std::string text;
    bool isPlugin = false;
    PluginItem plugin;
};

struct SplitTemplate {
    bool itemMode = false;  // "@Mod=" anywhere: the template is items separated by ';'
    std::string stripped;   // item mode: without "@Mod=" and "/IFE/", cut to `capacity`
    std::vector<TemplateItem> items;
};

// A template as the renderer reads it, and the checker with it: in item mode the
// markers go and each non-empty piece between ';' is an item, a plug-in item when it
// holds '@'; otherwise the whole template is one text item.
inline SplitTemplate SplitIntoItems(const std::string& templ, size_t capacity) {
    SplitTemplate t;
    t.itemMode = templ.find(kItemModeMark) != std::string::npos;
    if (!t.itemMode) {
        t.items.push_back({templ, false, {}});
        return t;
    }
    t.stripped = Cut(ReplaceAll(ReplaceAll(templ, std::string(kItemModeMark), "", true),
                                std::string(kIfEmptyMark), "", true),
                     capacity);
    StringList pieces;
    SplitText(';', t.stripped, pieces, /*blanksSeparate=*/false);
    for (std::string& piece : pieces) {
        if (piece.empty()) continue;
        TemplateItem item;
        item.isPlugin = piece.find('@') != std::string::npos;
        if (item.isPlugin) item.plugin = ParsePluginItem(piece);
        item.text = std::move(piece);
        t.items.push_back(std::move(item));
    }
    return t;
}

}  // namespace fs::items
