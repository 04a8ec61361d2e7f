// The line template engine: renders one scheme template for one entry, with content
// plug-in fields, percent codes, ranges and modifiers.
#pragma once

#include "ContentPlugin.h"
#include "DifferenceFields.h"
#include "ValueEscaping.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fs {

// One entry on its way from the listing run to the template engine.
struct ListingEntry {
    std::string SubPath;
    std::string SrcPath;   // folder of the entries, with its trailing delimiter
    std::string FileName;  // entry name relative to SrcPath; a folder ends with the delimiter
    int32_t FileIndex = 0;
    int32_t PluginCount = 0;
    uint8_t StrReplace = 0;
    std::string StrReplaceValue;  // at most 20 characters
    // A comparison's difference rendered as this entry: the values of the fields of
    // the built-in plug-in "diff" (DifferenceFields.h); null in every other listing.
    const DifferenceValues* Difference = nullptr;
};

class EscapingSink;

// The run plug-in table: one slot per plug-in name a scheme uses; a slot may be empty.
using PluginTable = std::vector<std::unique_ptr<ContentPlugin>>;

class LineTemplate {
public:
    static constexpr size_t kTemplateCapacity = 1024;
    static constexpr size_t kValueCapacity = 6144;
    static constexpr size_t kResultCapacity = 1024;
    // The room of a text that has no capacity: a data scheme's (a listing for another
    // program), whose lines are never cut, since a cut line is a corrupt record.
    static constexpr size_t kNoLimit = size_t(-1) / 8;

    // Lines of a data scheme: no capacity cuts a value, a template's result or a field.
    bool Uncut = false;
    // Set by any rendering whose text a capacity cut; whoever counts cut lines clears
    // it before the line.
    mutable bool TextCut = false;
    // Fields (or units) that a plug-in item names and its plug-in does not have, each
    // once, as "field.unit@plugin": their values are empty.
    StringList UnknownFields;

    std::string Template;
    std::string Value;
    // How substituted values (percent codes, ranges, plug-in fields) are escaped; the
    // template's own text never is. Values written next to each other with no literal
    // text between them are escaped as one value, so "%P%N" is one CSV cell.
    ValueEscaping Escaping;
    // json: the template text so far has opened a string. Kept from one part of a line
    // to the next; whoever starts a new line clears it. A value outside a string is
    // written as a JSON value of its own (a number, null, or a string).
    bool InJsonString = false;

    void SetTemplate(const std::string& text);
    void SetValue(const std::string& text);
    StringList SplitItems() const;

    // Renders Template for one entry. Returns the text (at most 1024 characters);
    // allFieldsEmpty is set when at least one plug-in item was seen and every
    // plug-in value came out empty.
    std::string RenderLine(const ListingEntry& prop, int32_t maxRight, PluginTable& table,
                           bool isDirectory, bool& allFieldsEmpty);
    // The same into `result`, whose room is kept from entry to entry.
    void RenderLine(const ListingEntry& prop, int32_t maxRight, PluginTable& table, bool isDirectory,
                    bool& allFieldsEmpty, std::string& result);
    std::string ApplyRange(const std::string& range) const;

    // Leaves the field's text in Value.
    void RenderField(const std::string& pluginPart, const std::string& fieldName,
                     const std::string& unitName, const ListingEntry& prop, int32_t maxRight,
                     PluginTable& table, bool isDirectory);
    std::string ExpandCodes(const std::string& text, const std::string& srcPath,
                            const std::string& fileName, int32_t fileIndex) const;
    void ExpandCodes(const std::string& text, const std::string& srcPath, const std::string& fileName,
                     int32_t fileIndex, std::string& out) const;
    std::string RenderHeaderText(const std::string& first, const std::string& second) const;
    // The same for a text that may be longer than a template (a header or footer from a
    // file), cut at `capacity` characters.
    std::string RenderLongHeaderText(const std::string& text, const std::string& first,
                                     const std::string& second, size_t capacity) const;
    std::string RenderPlainText() const;
    static bool CheckAsciiPair(const StringList& pair);
    // `capacity`, or no limit for a data scheme.
    size_t Room(size_t capacity) const { return Uncut ? kNoLimit : capacity; }

private:
    // One item of a template taken apart once: the engine renders the same few
    // templates for every entry of a listing, so each is parsed on first use only.
    struct ParsedItem {
        std::string text;           // the item as written (text items)
        bool isPlugin = false;
        bool hasRange = false;      // text item: "[text]:range"; plug-in item: field range
        std::string bracketText;    // text item with a range: the text inside the brackets
        std::string range;
        std::string pluginPart;     // plug-in item: the name with its modifiers
        std::string pluginName;     // ... and without them
        std::string fieldName;
        std::string unitName;
        bool alignRight = false, joinLines = false, forceReplace = false;
        ValueForm form = ValueForm::Locale;  // "->ISO", "->UTC"
    };
    // The modifiers of a plug-in part into `item`, and the plug-in's bare name.
    static void ReadModifiers(const std::string& pluginPart, ParsedItem& item);
    struct ParsedTemplate {
        std::string source;         // Template as it was when parsed
        bool itemMode = false;      // holds "@Mod=": items separated by ';'
        std::string stripped;       // item mode: without "@Mod=" and "/IFE/"
        std::vector<ParsedItem> items;
    };
    static constexpr size_t kParsedCacheSize = 16;
    std::vector<std::unique_ptr<ParsedTemplate>> Parsed_;
    std::string FullName_;
    std::string Piece_;  // a text item's expansion, its room kept from entry to entry
    std::string Pending_;  // values waiting to be escaped, likewise
    bool ValueNumeric_ = false;  // the last field value was a number (for the CSV guard)
    // The entry codes of `text` into an escaping sink, or raw (CR and LF as they are)
    // into `out` for a range to cut before it is escaped.
    void ExpandCodesEscaped(const std::string& text, const ListingEntry& prop, EscapingSink& sink) const;
    void ExpandCodesRaw(const std::string& text, const ListingEntry& prop, std::string& out) const;
    const ParsedTemplate& ParseTemplate();
    void RenderLineEscaped(const ParsedTemplate& parsed, const ListingEntry& prop, int32_t maxRight,
                           PluginTable& table, bool isDirectory, bool& allFieldsEmpty,
                           std::string& result);
    void RenderParsedField(const ParsedItem& item, const ListingEntry& prop, int32_t maxRight,
                           PluginTable& table, bool isDirectory);
    // A field of the built-in plug-in "diff" into Value; false when it has none of the name.
    bool DifferenceValue(const ParsedItem& item, const ListingEntry& prop);
    void NoteUnknownField(const std::string& item);
    const std::string& PluginItemText(const ParsedItem& item, const ListingEntry& prop, int32_t maxRight,
                                      PluginTable& table, bool isDirectory);

    // A whole number: an optional sign and at least one decimal digit, nothing else.
    // A number beyond the 32-bit range still parses; `value` then saturates at
    // +/-2^40, far outside it, so callers can tell it apart.
    static bool ParseWholeNumber(const std::string& text, int64_t& value);
};

}  // namespace fs
