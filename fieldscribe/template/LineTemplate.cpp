// The template language: items, plug-in item names, ranges, and the rendering of one
// template for one entry. Field values and percent codes live in
// FieldValue.cpp.
#include "LineTemplate.h"
#include "TemplateItems.h"
#include "ValueSinks.h"

#include <algorithm>
#include <string_view>

namespace fs {

using items::PluginItem;
using items::SplitBracketed;

bool LineTemplate::ParseWholeNumber(const std::string& text, int64_t& value) {
    constexpr int64_t kSaturation = int64_t(1) << 40;
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        magnitude = std::min(kSaturation, magnitude * 10 + (c - '0'));
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

void LineTemplate::SetTemplate(const std::string& text) {
    // A template within its capacity in bytes is within it in characters: it is copied
    // into the room Template already has, as happens for every entry of a listing.
    if (text == Template) return;  // the same template as the last entry's
    if (text.size() <= kTemplateCapacity)
        Template.assign(text);
    else
        Template = Cut(text, kTemplateCapacity);
}

void LineTemplate::SetValue(const std::string& text) {
    if (Uncut)
        Value.assign(text);
    else
        Value = Cut(text, kValueCapacity);
}

StringList LineTemplate::SplitItems() const {
    StringList items;
    SplitText(';', Template, items, /*blanksSeparate=*/false);
    return items;
}

std::string LineTemplate::ApplyRange(const std::string& range) const {
    // A bound that is not a whole number counts as 0, so a range such as 'a-b'
    // selects nothing; a number beyond 32 bits stays as large as it is.
    auto bound = [](const std::string& part) {
        int64_t value = 0;
        return ParseWholeNumber(part, value) ? value : int64_t(0);
    };
    // Here blanks around the numbers separate and are dropped, so ' 2 - 4 ' is '2-4'.
    const StringList parts = SplitText('-', range);
    const int64_t start = parts.empty() ? 0 : bound(parts[0]);
    int64_t end = 0;
    if (parts.size() > 1 && !parts[1].empty())
        end = bound(parts[1]);
    else if (range.find('-') != std::string::npos)
        end = int64_t(Utf8Length(Value));  // '3-': to the end, measured before trimming
    const int64_t count = start != 0 ? end - start + 1 : end;
    if (count <= 0) return std::string();

    size_t first = 0;
    size_t last = Value.size();
    while (first < last && static_cast<unsigned char>(Value[first]) <= 32) ++first;
    while (last > first && static_cast<unsigned char>(Value[last - 1]) <= 32) --last;
    // Positions count characters, so a range never splits one.
    const std::string_view trimmed = std::string_view(Value).substr(first, last - first);
    const int64_t available = int64_t(Utf8Length(trimmed));
    const int64_t from = start < 1 ? 0 : start - 1;
    if (from >= available) return std::string();
    return Utf8Substr(trimmed, size_t(from), size_t(std::min(count, available - from)));
}

void LineTemplate::ReadModifiers(const std::string& pluginPart, ParsedItem& item) {
    // The modifiers are recognised in upper case only, but dropped from the name in any
    // case, as the run does when it loads the plug-in under its bare name. "->UTC"
    // implies the ISO form.
    item.alignRight = Contains(pluginPart, "->R");
    item.joinLines = Contains(pluginPart, "->B");
    item.forceReplace = Contains(pluginPart, "->F");
    item.form = Contains(pluginPart, "->UTC")   ? ValueForm::IsoUtc
                : Contains(pluginPart, "->ISO") ? ValueForm::IsoLocal
                                                : ValueForm::Locale;
    item.pluginName = pluginPart;
    for (const char* modifier : kFieldModifiers) item.pluginName = ReplaceAll(item.pluginName, modifier, "", true);
}

const LineTemplate::ParsedTemplate& LineTemplate::ParseTemplate() {
    for (const auto& p : Parsed_)
        if (p->source == Template) return *p;
    if (Parsed_.size() >= kParsedCacheSize) Parsed_.clear();
    auto t = std::make_unique<ParsedTemplate>();
    t->source = Template;
    items::SplitTemplate split = items::SplitIntoItems(Template, kTemplateCapacity);
    t->itemMode = split.itemMode;
    t->stripped = std::move(split.stripped);
    for (items::TemplateItem& item : split.items) {
        ParsedItem i;
        if (!item.isPlugin) {
            i.hasRange = SplitBracketed(item.text, i.bracketText, i.range);
            i.text = std::move(item.text);
            t->items.push_back(std::move(i));
            continue;
        }
        const PluginItem& p = item.plugin;
        i.isPlugin = true;
        i.hasRange = p.hasRange;
        i.range = p.range;
        i.pluginPart = p.pluginPart;
        i.fieldName = p.fieldName;
        i.unitName = p.unitName;
        ReadModifiers(p.pluginPart, i);
        t->items.push_back(std::move(i));
    }
    Parsed_.push_back(std::move(t));
    return *Parsed_.back();
}

std::string LineTemplate::RenderLine(const ListingEntry& prop, int32_t maxRight, PluginTable& table,
                                 bool isDirectory, bool& allFieldsEmpty) {
    std::string result;
    RenderLine(prop, maxRight, table, isDirectory, allFieldsEmpty, result);
    return result;
}

void LineTemplate::RenderLine(const ListingEntry& prop, int32_t maxRight, PluginTable& table, bool isDirectory,
                          bool& allFieldsEmpty, std::string& result) {
    allFieldsEmpty = false;
    result.clear();
    // Appending to a full result adds only what still fits.
    auto AppendResult = [this](std::string& out, const std::string& piece) {
        if (!AppendCut(out, piece, Room(kResultCapacity))) TextCut = true;
    };
    // A text item: its percent codes, cut by its range when it is bracketed. The
    // range source is kept in Value; `keepText` also keeps the bracketed text as
    // the template, as a whole-template text item does.
    auto renderText = [&](const ParsedItem& item, bool keepText) {
        if (!item.hasRange && result.empty()) {
            // The usual line of one text item: expanded in place, no copy.
            ExpandCodes(item.text, prop.SrcPath, prop.FileName, prop.FileIndex, result);
            return;
        }
        ExpandCodes(item.hasRange ? item.bracketText : item.text, prop.SrcPath, prop.FileName,
                    prop.FileIndex, Piece_);
        if (item.hasRange) {
            if (keepText) SetTemplate(item.bracketText);
            SetValue(Piece_);
            Piece_ = ApplyRange(item.range);
        }
        AppendResult(result, Piece_);
    };
    // Only a failed allocation can throw here; the listing then goes on with the
    // text rendered so far rather than losing the whole run.
    try {
        CutInPlace(Template, kTemplateCapacity);
        const ParsedTemplate& parsed = ParseTemplate();
        if (Escaping.mode != EscapeMode::None) {
            RenderLineEscaped(parsed, prop, maxRight, table, isDirectory, allFieldsEmpty, result);
            return;
        }
        if (!parsed.itemMode) {
            // One text item, taken as a whole: ';', '@' and "/IFE/" are plain text.
            renderText(parsed.items.front(), true);
            return;
        }

        Template = parsed.stripped;
        bool pluginItemSeen = false;
        bool anyValue = false;
        for (const ParsedItem& item : parsed.items) {
            if (!item.isPlugin) {
                renderText(item, false);
                continue;
            }
            const std::string& text = PluginItemText(item, prop, maxRight, table, isDirectory);
            AppendResult(result, text);
            anyValue = anyValue || !text.empty();
            pluginItemSeen = true;
        }
        allFieldsEmpty = pluginItemSeen && !anyValue;
    } catch (...) {
        // Keep what was rendered; the flag stays false.
    }
}

// A plug-in item's text: its field value, cut by the item's range when it has one.
const std::string& LineTemplate::PluginItemText(const ParsedItem& item, const ListingEntry& prop,
                                                int32_t maxRight, PluginTable& table, bool isDirectory) {
    RenderParsedField(item, prop, maxRight, table, isDirectory);
    if (!item.hasRange) return Value;
    Piece_ = ApplyRange(item.range);
    return Piece_;
}

// The same line with every value escaped: a range cuts the value as it is and its
// result is escaped; a value's CR and LF get the format's own escape.
void LineTemplate::RenderLineEscaped(const ParsedTemplate& parsed, const ListingEntry& prop, int32_t maxRight,
                                     PluginTable& table, bool isDirectory, bool& allFieldsEmpty,
                                     std::string& result) {
    EscapingSink line(Escaping, result, &InJsonString, &Pending_);
    line.capacity = Room(kResultCapacity);
    auto renderText = [&](const ParsedItem& item, bool keepText) {
        if (!item.hasRange) {
            ExpandCodesEscaped(item.text, prop, line);
            return;
        }
        ExpandCodesRaw(item.bracketText, prop, Piece_);
        if (keepText) SetTemplate(item.bracketText);
        SetValue(Piece_);
        line.Value(ApplyRange(item.range));
    };
    if (!parsed.itemMode) {
        renderText(parsed.items.front(), true);
        line.Finish();
        TextCut |= line.cut;
        return;
    }
    Template = parsed.stripped;
    bool pluginItemSeen = false;
    bool anyValue = false;
    for (const ParsedItem& item : parsed.items) {
        if (!item.isPlugin) {
            renderText(item, false);
            continue;
        }
        const std::string& text = PluginItemText(item, prop, maxRight, table, isDirectory);
        line.Value(text, ValueNumeric_);
        anyValue = anyValue || !text.empty();
        pluginItemSeen = true;
    }
    line.Finish();
    TextCut |= line.cut;
    allFieldsEmpty = pluginItemSeen && !anyValue;
}

}  // namespace fs
