// The pieces of a rendered template: plug-in field values with their modifiers and
// the character replacement, and the three percent-code sets (entry, header and
// footer, plain texts).
#include "LineTemplate.h"
#include "PercentCodes.h"

#include "TextCodec.h"
#include "ValueSinks.h"
#include "AsciiCase.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace fs {

namespace {

constexpr size_t kShortPathCapacity = 259;
constexpr size_t kFieldCapacity = 1024;
constexpr size_t kAlignedCapacity = 50;
constexpr size_t kReplacePairCapacity = 20;

const char kPluginMissing[] = "the wanted plugin is missing";
const char kTooLong[] = "max length limit reached";
const char kBadAsciiPair[] = "Error in the ascii values";


// Every `from` becomes `to`; a letter is replaced in both its cases. A code of 128 or
// more stands for a character of the code page, which the text holds in UTF-8: it is
// found and put in as that whole character, so no character is ever split. A
// replacement of code 0 removes the character instead: a listing never holds a NUL
// (a clipboard copy would end there).
void ReplaceCharacter(std::string& text, char from, char to) {
    if (static_cast<unsigned char>(from) < 0x80 && static_cast<unsigned char>(to) < 0x80) {
        const char folded = plat::FoldAscii(from);
        const bool letter = folded >= 'A' && folded <= 'Z';
        auto matches = [&](char c) { return c == from || (letter && plat::FoldAscii(c) == folded); };
        if (to == '\0') {
            text.erase(std::remove_if(text.begin(), text.end(), matches), text.end());
            return;
        }
        for (char& c : text)
            if (matches(c)) c = to;
        return;
    }
    const std::string old = plat::CodePageCharacter(static_cast<unsigned char>(from));
    const std::string now = to == '\0' ? std::string() : plat::CodePageCharacter(static_cast<unsigned char>(to));
    if (old.empty() || (to != '\0' && now.empty())) return;  // a code the code page lacks
    std::string upper, lower;
    plat::CharacterCases(old, upper, lower);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = plat::Utf8Prefix(std::string_view(text).substr(i), 1);
        const std::string_view c(text.data() + i, n);
        if (c == old || c == upper || c == lower)
            out += now;
        else
            out.append(c);
        i += n;
    }
    text.swap(out);
}

// The last of the first `count` slots named `name`; null when that slot is empty or
// there is none. An item that names no plug-in at all takes slot 0; one that names a
// plug-in the run does not have gets none, never another plug-in's value. `count`
// may disagree with the table: only slots that exist are looked at.
ContentPlugin* FindSlot(PluginTable& table, int32_t count, const std::string& name) {
    const size_t slots = count <= 0 ? 0 : std::min(size_t(count), table.size());
    if (slots == 0) return nullptr;
    if (name.empty()) return table[0].get();
    ContentPlugin* chosen = nullptr;
    for (size_t i = 0; i < slots; ++i)
        if (table[i] && SameText(table[i]->PluginName, name)) chosen = table[i].get();
    return chosen;
}

// The column of "->R": every value ends in column width - 1.
std::string AlignRight(const std::string& value, int32_t maxRight) {
    int32_t width = maxRight;
    if (maxRight == 0) width = 12;
    if (maxRight > 50 || maxRight < 0) width = 50;
    if (value.empty()) return std::string();
    const size_t length = Utf8Length(value);
    if (length >= size_t(width)) return kTooLong;
    std::string text(size_t(width) - 1 - length, ' ');
    text += value;
    return text;
}

// The first character after the last `delim`, or 0.
size_t AfterLast(std::string_view text, char delim) {
    const size_t at = text.rfind(delim);
    return at == std::string_view::npos ? 0 : at + 1;
}

// A name without its extension: up to, not including, its last '.'.
std::string_view WithoutExtension(std::string_view name) {
    return name.substr(0, std::min(name.size(), name.rfind('.')));
}

// Walks a template: characters other than '%' are copied while there is room, a '%'
// and the character after it form a code. The codes every set shares are handled
// here; `expand` returns the text of the set's own codes (empty for unknown ones),
// so an unknown code, like a percent sign at the very end, yields nothing.
// A name or path may hold CR or LF (Linux allows both). Written as they are, they
// would split one entry over two lines of the listing and put every later line number
// and interval text off by one: the line structure is the scheme's alone. So each
// one a code puts in is shown as its control picture, CR as U+240D and LF as U+240A.
// Names almost never hold either, so the common case is two passes of memchr over the
// whole value (a find_first_of over the pair would call memchr once per character).
bool HoldsLineBreak(std::string_view value) {
    return !value.empty() && (std::memchr(value.data(), '\n', value.size()) != nullptr ||
                              std::memchr(value.data(), '\r', value.size()) != nullptr);
}

bool AppendCodeValue(std::string& out, std::string_view value, size_t capacity) {
    if (!HoldsLineBreak(value)) return AppendCut(out, value, capacity);
    std::string shown;
    for (const char c : value) {
        if (c == '\r')
            shown += "\xE2\x90\x8D";
        else if (c == '\n')
            shown += "\xE2\x90\x8A";
        else
            shown += c;
    }
    return AppendCut(out, shown, capacity);
}

// Where a walk's output goes. Literal text (a character of the template, and the
// codes that stand for fixed text: %T %L %% "% " %#) and values are told apart, so
// that an escaping sink escapes the values only.
struct PlainSink {
    std::string& out;
    size_t capacity = LineTemplate::kResultCapacity;  // characters
    bool cut = false;  // the capacity dropped some of the text
    void Char(char c) {
        // Bytes of a character travel one by one; the final cut keeps it whole.
        if (out.size() < 4 * capacity)
            out.push_back(c);
        else
            cut = true;
    }
    void Fixed(std::string_view text) { cut |= !AppendCut(out, text, capacity); }
    void Value(std::string_view value) { cut |= !AppendCodeValue(out, value, capacity); }
    void Finish() { cut |= CutInPlace(out, capacity); }
};

// Values as they are, CR and LF included: the text a range cuts before it is escaped.
struct RawSink : PlainSink {
    void Value(std::string_view value) { cut |= !AppendCut(out, value, capacity); }
};

// The expander of percent codes: `expand` gives a code's value, which goes to the sink
// as a value (escaped where the scheme escapes); the item separator %# and the fixed
// codes are literal text. A code the expander does not know gives nothing.
template <typename Expand, typename Sink>
struct CodeExpander {
    Expand& expand;
    Sink& sink;
    void Char(char c) { sink.Char(c); }
    void Fixed(std::string_view text) { sink.Fixed(text); }
    void Code(char code, size_t) {
        if (code == '#')
            sink.Fixed(expand('#'));
        else
            sink.Value(expand(code));
    }
    void TrailingPercent() {}
};

template <typename Expand, typename Sink>
void WalkCodesInto(const std::string& text, Expand expand, Sink& sink) {
    CodeExpander<Expand, Sink> expander{expand, sink};
    codes::Read(text, expander);
}

template <typename Expand>
void WalkCodes(const std::string& text, Expand expand, std::string& out) {
    out.clear();
    PlainSink sink{out};
    WalkCodesInto(text, expand, sink);
    sink.Finish();
}

template <typename Expand>
std::string WalkCodes(const std::string& text, Expand expand) {
    std::string out;
    out.reserve(std::min(LineTemplate::kResultCapacity, text.size() + 64));
    WalkCodes(text, expand, out);
    return out;
}

// The percent codes of an entry template, for any sink.
template <typename Sink>
void WalkEntryCodes(const std::string& text, const std::string& srcPath, const std::string& fileName,
                    int32_t fileIndex, Sink& sink) {
    const std::string_view name(fileName);
    // The name's folder and last part are looked for only when a code asks for them:
    // most templates use %N alone, and this runs for every entry.
    std::string_view folder, lastPart;
    bool split = false;
    auto splitName = [&] {
        if (split) return;
        folder = name.substr(0, AfterLast(name, plat::PathDelim()));
        lastPart = name.substr(folder.size());
        split = true;
    };
    // %p, %n and %I build their text on demand; the file system is asked only when
    // the code is used.
    std::string scratch;
    WalkCodesInto(text, [&](char code) -> std::string_view {
        switch (code) {
            case 'P': return srcPath;
            case 'p':
                scratch = plat::ShortPathName(srcPath);
                if (scratch.empty() || scratch.size() > kShortPathCapacity)
                    scratch = Cut(srcPath, kShortPathCapacity);
                return scratch;
            case 'N': return name;
            case 'n': {
                scratch = plat::ShortEntryName(srcPath + fileName);
                return scratch.empty() ? name : std::string_view(scratch);
            }
            case 'M': splitName(); return lastPart;
            case 'D': splitName(); return folder;
            case 'O': splitName(); return WithoutExtension(lastPart);
            case 'E': {
                splitName();
                const size_t dot = lastPart.rfind('.');
                return dot == std::string_view::npos ? std::string_view() : lastPart.substr(dot + 1);
            }
            case 'I': return scratch = std::to_string(static_cast<uint32_t>(fileIndex));
            case '#': return ";";
            default: return {};
        }
    }, sink);
}

}  // namespace

// Literal text as it is; values gathered while they follow each other and escaped
// together when literal text (or the end) comes, so adjacent values make one cell.
EscapingSink::EscapingSink(const ValueEscaping& escaping, std::string& out, bool* inJsonString,
                           std::string* room)
    : escaping_(escaping), out_(out) {
    if (inJsonString) inJsonString_ = inJsonString;
    if (room) pending_ = room;
    pending_->clear();
}

void EscapingSink::TrackJson(char c) {
    if (c == '\r' || c == '\n') {
        *inJsonString_ = jsonEscapeNext_ = false;
    } else if (jsonEscapeNext_) {
        jsonEscapeNext_ = false;
    } else if (c == '\\') {
        jsonEscapeNext_ = *inJsonString_;
    } else if (c == '"') {
        *inJsonString_ = !*inJsonString_;
    }
}

void EscapingSink::Char(char c) {
    Flush();
    if (escaping_.mode == EscapeMode::Json) TrackJson(c);
    if (out_.size() < 4 * capacity)
        out_.push_back(c);
    else
        cut = true;
}

void EscapingSink::Fixed(std::string_view text) {
    Flush();
    if (escaping_.mode == EscapeMode::Json)
        for (const char c : text) TrackJson(c);
    AppendCut(out_, text, capacity);
}

void EscapingSink::Value(std::string_view value, bool numeric) {
    pending_->append(value);
    numeric_ = numeric_ && numeric;
    held_ = true;
}

void EscapingSink::Flush() {
    if (!held_) return;
    const bool bareJson = !*inJsonString_;
    const size_t mark = out_.size();
    AppendEscaped(escaping_, *pending_, numeric_, out_, bareJson);
    if (out_.size() > capacity) {
        // Near the capacity the value is cut before it is escaped, never its escape.
        out_.resize(mark);
        cut = true;
        const size_t used = Utf8Length(out_);
        if (used < capacity) AppendEscapedWithin(escaping_, *pending_, numeric_, bareJson, capacity - used, out_);
    }
    pending_->clear();
    numeric_ = true;
    held_ = false;
}

void EscapingSink::Finish() {
    Flush();
    cut |= CutInPlace(out_, capacity);
}

void LineTemplate::NoteUnknownField(const std::string& item) {
    constexpr size_t kKept = 64;  // a scheme names a handful; a few more say enough
    if (UnknownFields.size() >= kKept) return;
    for (const std::string& known : UnknownFields)
        if (known == item) return;
    UnknownFields.push_back(item);
}

bool LineTemplate::CheckAsciiPair(const StringList& pair) {
    for (const std::string& part : pair)
        if (!part.empty() && plat::IsCharAlpha(static_cast<unsigned char>(part[0]))) return false;
    return true;
}

void LineTemplate::RenderField(const std::string& pluginPart, const std::string& fieldName,
                           const std::string& unitName, const ListingEntry& prop, int32_t maxRight,
                           PluginTable& table, bool isDirectory) {
    ParsedItem item;
    item.isPlugin = true;
    item.pluginPart = pluginPart;
    item.fieldName = fieldName;
    item.unitName = unitName;
    ReadModifiers(pluginPart, item);
    RenderParsedField(item, prop, maxRight, table, isDirectory);
}

bool LineTemplate::DifferenceValue(const ParsedItem& item, const ListingEntry& prop) {
    const DifferenceField* field = FindDifferenceField(item.fieldName);
    if (!field) {
        Value.clear();
        return false;
    }
    if (prop.Difference)
        Value.assign(prop.Difference->*field->value);
    else
        Value.clear();
    ValueNumeric_ = field->numeric && !Value.empty();
    return true;
}

void LineTemplate::RenderParsedField(const ParsedItem& item, const ListingEntry& prop, int32_t maxRight,
                                 PluginTable& table, bool isDirectory) {
    std::string& v = Value;
    ValueNumeric_ = false;
    if (IsDifferencePlugin(item.pluginName)) {
        // Taken from the comparison, never from a file; the modifiers apply as below.
        if (!DifferenceValue(item, prop)) {
            NoteUnknownField(item.fieldName + (item.unitName == "0" ? "" : "." + item.unitName) + "@" +
                             item.pluginName);
            return;
        }
    } else {
        ContentPlugin* plugin = FindSlot(table, prop.PluginCount, item.pluginName);
        if (!plugin || !plugin->Loaded) {
            Value = kPluginMissing;
            return;
        }
        if (!plugin->FieldsRead) plugin->ReadFields();

        // The path reaches the file, so it goes whole: the system's own limit is the
        // only one. The buffer is reused for every field of every entry.
        std::string& fullName = FullName_;
        fullName.assign(prop.SrcPath);
        fullName += prop.FileName;
        plugin->GetFieldValue(fullName, item.fieldName, &item.unitName, isDirectory, v, item.form);
        if (plugin->LastFieldUnknown) {
            NoteUnknownField(item.fieldName + (item.unitName == "0" ? "" : "." + item.unitName) + "@" +
                             item.pluginName);
            return;
        }
        ValueNumeric_ = plugin->LastValueType == wdx::ft_numeric_32 ||
                        plugin->LastValueType == wdx::ft_numeric_64 ||
                        plugin->LastValueType == wdx::ft_numeric_floating;
    }
    if (!Uncut && CutInPlace(v, kFieldCapacity)) TextCut = true;
    if (item.joinLines && v.find("\r\n") != std::string::npos) v = ReplaceAll(v, "\r\n", " ");
    if (item.alignRight) {
        Value = AlignRight(v, maxRight);
        if (!Uncut && CutInPlace(Value, kAlignedCapacity)) TextCut = true;
        return;
    }
    if (prop.StrReplace != 0 || item.forceReplace) {
        // A code is a 32-bit whole number of which the low 8 bits count.
        auto code = [](const std::string& part, char& c) {
            int64_t n = 0;
            if (!ParseWholeNumber(part, n) || n < INT32_MIN || n > INT32_MAX) return false;
            c = char(n & 0xFF);
            return true;
        };
        const StringList pair = SplitText('|', Cut(prop.StrReplaceValue, kReplacePairCapacity));
        char from = 0;
        char to = 0;
        if (pair.size() == 2 && CheckAsciiPair(pair) && code(pair[0], from) && code(pair[1], to))
            ReplaceCharacter(v, from, to);
        else if (pair.size() == 2)
            v = kBadAsciiPair;
    }
    if (!Uncut && CutInPlace(Value, kFieldCapacity)) TextCut = true;
}

std::string LineTemplate::ExpandCodes(const std::string& text, const std::string& srcPath,
                                  const std::string& fileName, int32_t fileIndex) const {
    std::string out;
    out.reserve(std::min(kResultCapacity, text.size() + 64));
    ExpandCodes(text, srcPath, fileName, fileIndex, out);
    return out;
}

void LineTemplate::ExpandCodes(const std::string& text, const std::string& srcPath, const std::string& fileName,
                           int32_t fileIndex, std::string& out) const {
    out.clear();
    PlainSink sink{out, Room(kResultCapacity)};
    WalkEntryCodes(text, srcPath, fileName, fileIndex, sink);
    sink.Finish();
    TextCut |= sink.cut;
}

void LineTemplate::ExpandCodesEscaped(const std::string& text, const ListingEntry& prop,
                                      EscapingSink& sink) const {
    WalkEntryCodes(text, prop.SrcPath, prop.FileName, prop.FileIndex, sink);
}

void LineTemplate::ExpandCodesRaw(const std::string& text, const ListingEntry& prop, std::string& out) const {
    out.clear();
    RawSink sink{{out, Room(kResultCapacity)}};
    WalkEntryCodes(text, prop.SrcPath, prop.FileName, prop.FileIndex, sink);
    sink.Finish();
    TextCut |= sink.cut;
}

std::string LineTemplate::RenderHeaderText(const std::string& first, const std::string& second) const {
    return RenderLongHeaderText(Template, first, second, kResultCapacity);
}

std::string LineTemplate::RenderLongHeaderText(const std::string& text, const std::string& first,
                                               const std::string& second, size_t capacity) const {
    const std::string_view target(second);
    const std::string_view targetName = target.substr(AfterLast(target, plat::PathDelim()));
    auto expand = [&](char code) -> std::string_view {
        switch (code) {
            case 'P': return first;
            case 'D': return target;
            case 'O': return WithoutExtension(targetName);
            default: return {};
        }
    };
    std::string out;
    if (Escaping.mode == EscapeMode::None) {
        PlainSink sink{out, Room(capacity)};
        WalkCodesInto(text, expand, sink);
        sink.Finish();
        TextCut |= sink.cut;
        return out;
    }
    EscapingSink sink(Escaping, out);
    sink.capacity = Room(capacity);
    WalkCodesInto(text, expand, sink);
    sink.Finish();
    TextCut |= sink.cut;
    return out;
}

std::string LineTemplate::RenderPlainText() const {
    return WalkCodes(Template, [](char) { return std::string_view(); });
}

}  // namespace fs
