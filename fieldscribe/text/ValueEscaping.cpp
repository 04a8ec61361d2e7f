// ValueEscaping: one escaper per listing format.
#include "ValueEscaping.h"

#include "TextUtil.h"

namespace fs {

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The length of the valid UTF-8 sequence at `i`, 0 when the byte there starts none
// (overlong forms, surrogates and values past U+10FFFF are not valid).
size_t ValidSequence(std::string_view s, size_t i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return 1;
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    // Lead bytes C0, C1 and F5 to FF start nothing. E0 narrows the second byte to A0..BF (no
    // overlong 3-byte form), ED to 80..9F (no surrogates), F0 to 90..BF (no overlong 4-byte form)
    // and F4 to 80..8F (nothing past U+10FFFF).
    if (b >= 0xC2 && b <= 0xDF) n = 2;
    else if (b == 0xE0) { n = 3; lo = 0xA0; }
    else if (b == 0xED) { n = 3; hi = 0x9F; }
    else if (b >= 0xE1 && b <= 0xEF) n = 3;
    else if (b == 0xF0) { n = 4; lo = 0x90; }
    else if (b == 0xF4) { n = 4; hi = 0x8F; }
    else if (b >= 0xF1 && b <= 0xF3) n = 4;
    else return 0;
    // A sequence cut off by the end of the text is invalid.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char c = static_cast<unsigned char>(s[i + k]);
        // Only the second byte has the narrowed range. Later continuation bytes take the full
        // 80..BF.
        if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return 0;
    }
    return n;
}

void AppendHex4(unsigned code, std::string& out) {
    static const char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
}

// html and xml share the entities; xml also replaces what it forbids, and bytes
// that are not UTF-8, which no XML parser takes.
void EscapeMarkup(std::string_view value, bool xml, std::string& out) {
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (xml && static_cast<unsigned char>(c) >= 0x80) {
            const size_t n = ValidSequence(value, i);
            // EF BF BE and EF BF BF encode U+FFFE and U+FFFF, which XML does not allow.
            const bool nonCharacter = n == 3 && c == '\xEF' && value[i + 1] == '\xBF' &&
                                      (value[i + 2] == '\xBE' || value[i + 2] == '\xBF');
            if (n == 0 || nonCharacter) {
                out += kReplacement;
                // An invalid byte is replaced alone, and the loop's ++i moves on by one. A
                // non-character is replaced by one U+FFFD for its whole sequence.
                i += n == 0 ? 0 : n - 1;
            } else {
                out.append(value, i, n);
                i += n - 1;
            }
            continue;
        }
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            case '\r': out += "&#13;"; break;
            case '\n': out += "&#10;"; break;
            // html keeps a tab as it is, while xml writes it as a character reference.
            case '\t': out += xml ? "&#9;" : "\t"; break;
            default:
                // Other control bytes below 0x20, NUL among them, are not XML characters, so xml
                // replaces them and html passes them through.
                if (xml && static_cast<unsigned char>(c) < 0x20)
                    out += kReplacement;
                else
                    out += c;
        }
    }
}

}  // namespace

// Names are compared, ASCII case ignored, with EscapeModeName, so every name accepted is a name it
// writes. An unknown name leaves `mode` unchanged and returns false.
bool ParseEscapeMode(std::string_view name, EscapeMode& mode) {
    static const EscapeMode kAll[] = {EscapeMode::None, EscapeMode::Csv,  EscapeMode::Json,
                                      EscapeMode::Html, EscapeMode::Xml, EscapeMode::Markdown};
    for (const EscapeMode m : kAll)
        if (SameText(name, EscapeModeName(m))) {
            mode = m;
            return true;
        }
    return false;
}

const char* EscapeModeName(EscapeMode mode) {
    switch (mode) {
        case EscapeMode::Csv: return "csv";
        case EscapeMode::Json: return "json";
        case EscapeMode::Html: return "html";
        case EscapeMode::Xml: return "xml";
        case EscapeMode::Markdown: return "markdown";
        case EscapeMode::None: break;
    }
    return "none";
}

// Accepts the three separators written as themselves, or "tab" in any ASCII case.
bool ParseCsvSeparator(std::string_view name, char& separator) {
    if (name == "," || name == ";" || name == "\t") {
        separator = name[0];
        return true;
    }
    if (SameText(name, "tab")) {
        separator = '\t';
        return true;
    }
    return false;
}

const char* CsvSeparatorName(char separator) {
    // Any separator other than ';' or tab is named ",".
    if (separator == ';') return ";";
    if (separator == '\t') return "tab";
    return ",";
}

void EscapeCsv(std::string_view value, char separator, bool guard, bool numeric, std::string& out) {
    // With the guard on, a text starting with one of these gets a leading apostrophe, so a
    // spreadsheet does not take it as a formula. A numeric value keeps "-5" as it is.
    const bool guarded = guard && !numeric && !value.empty() &&
                         std::string_view("=+-@\t\r").find(value[0]) != std::string_view::npos;
    bool quoted = false;
    for (const char c : value)
        if (c == separator || c == '"' || c == '\r' || c == '\n') {
            quoted = true;
            break;
        }
    if (quoted) out += '"';
    // The apostrophe goes inside the quotes: "=a,b" with ',' becomes "\"'=a,b\"".
    if (guarded) out += '\'';
    // The text between quotes goes in whole; each quote is doubled.
    size_t from = 0;
    // Each slice up to and including a quote is appended, then one more quote follows. `say "hi"`
    // becomes `"say ""hi"""`, quoted because it holds a quote.
    for (size_t q = value.find('"'); q != std::string_view::npos; q = value.find('"', q + 1)) {
        out.append(value, from, q + 1 - from);
        out += '"';
        from = q + 1;
    }
    out.append(value, from, std::string_view::npos);
    if (quoted) out += '"';
}

// Writes the content of a JSON string without its surrounding quotes. The caller, or
// EscapeJsonValue, supplies them.
void EscapeJson(std::string_view value, std::string& out) {
    for (size_t i = 0; i < value.size();) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c >= 0x80) {
            const size_t n = ValidSequence(value, i);
            // A byte that starts no valid sequence is replaced alone, and the next byte is tried
            // afresh.
            if (n == 0) {
                out += kReplacement;
                ++i;
                continue;
            }
            // U+2028 and U+2029 end a line in JavaScript.
            if (n == 3 && c == 0xE2 && value[i + 1] == '\x80' &&
                (value[i + 2] == '\xA8' || value[i + 2] == '\xA9')) {
                AppendHex4(value[i + 2] == '\xA8' ? 0x2028 : 0x2029, out);
            } else {
                out.append(value, i, n);
            }
            i += n;
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '<':
                // "<!--" would make a following "<script" hide the end of the script
                // the text stands in.
                out += value.substr(i + 1, 3) == "!--" ? "\\u003c" : "<";
                break;
            case '/':
                // "</" would end an HTML script the text stands in.
                out += (i > 0 && value[i - 1] == '<') ? "\\/" : "/";
                break;
            default:
                if (c < 0x20)
                    AppendHex4(c, out);
                else
                    out += char(c);
        }
        ++i;
    }
}

void EscapeHtml(std::string_view value, std::string& out) { EscapeMarkup(value, false, out); }
void EscapeXml(std::string_view value, std::string& out) { EscapeMarkup(value, true, out); }

namespace {
bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
}  // namespace

void EscapeMarkdown(std::string_view value, std::string& out) {
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        switch (c) {
            // Inline markup inside a table cell: emphasis, code, links and images,
            // strikethrough, and the backslash that escapes the next of them (a Windows
            // path's "\*" would otherwise lose its backslash and start emphasis).
            case '\\': case '*': case '`': case '[': case ']': case '~':
                out += '\\';
                out += c;
                continue;
            // Between two letters or digits '_' never emphasises: names such as
            // "Platform_posix.cpp" keep their plain form.
            case '_':
                // An underscore at either end of the value, or next to anything but an ASCII
                // letter or digit, gets a backslash: "_x" becomes "\_x", while "a_b" stays.
                if (i == 0 || i + 1 == value.size() || !IsAsciiAlnum(value[i - 1]) || !IsAsciiAlnum(value[i + 1]))
                    out += '\\';
                out += c;
                continue;
            // Raw HTML and entities: a name is text, never a tag.
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            case '&': out += "&amp;"; continue;
            default: break;
        }
        // A '|' would end the table cell. Line breaks become "<br>", and CR LF gives a single one.
        if (c == '|') {
            out += "\\|";
        } else if (c == '\r' || c == '\n') {
            out += "<br>";
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
}

namespace {

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(std::string_view s) {
    size_t i = 0;
    auto digits = [&] {
        const size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i - from;
    };
    if (i < s.size() && s[i] == '-') ++i;
    // A leading '0' is taken alone, so "01" stops at '1' and fails the final test. "-", "1.", "1e"
    // and "+1" all fail too.
    if (i < s.size() && s[i] == '0')
        ++i;
    else if (digits() == 0)
        return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (digits() == 0) return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == s.size();
}

}  // namespace

void EscapeJsonValue(std::string_view value, std::string& out) {
    // An empty value becomes null, text in JSON number form goes out bare, and everything else is
    // quoted. "42" gives 42, while "0x1" gives "\"0x1\"".
    if (value.empty()) {
        out += "null";
        return;
    }
    if (IsJsonNumber(value)) {
        out.append(value);
        return;
    }
    out += '"';
    EscapeJson(value, out);
    out += '"';
}

void AppendEscapedWithin(const ValueEscaping& escaping, std::string_view value, bool numeric,
                         bool bareJson, size_t room, std::string& out) {
    const size_t mark = out.size();
    AppendEscaped(escaping, value, numeric, out, bareJson);
    // `room` counts characters of the escaped output, not of the value. The full value is tried
    // first and kept when it fits.
    if (Utf8Length(std::string_view(out).substr(mark)) <= room) return;
    // The escaped length grows with the prefix: the longest prefix that fits is found
    // by halving. Only a value that overflows its line pays for it.
    size_t fits = 0, tooLong = Utf8Length(value);
    while (tooLong - fits > 1) {
        const size_t middle = fits + (tooLong - fits) / 2;
        out.resize(mark);
        AppendEscaped(escaping, value.substr(0, Utf8Offset(value, middle)), numeric, out, bareJson);
        (Utf8Length(std::string_view(out).substr(mark)) <= room ? fits : tooLong) = middle;
    }
    out.resize(mark);
    AppendEscaped(escaping, value.substr(0, Utf8Offset(value, fits)), numeric, out, bareJson);
    // Even the empty prefix can escape to more than `room`: bare JSON writes "null" for it. In
    // that case nothing of the value is written.
    if (Utf8Length(std::string_view(out).substr(mark)) > room) out.resize(mark);
}

void AppendEscaped(const ValueEscaping& escaping, std::string_view value, bool numeric,
                   std::string& out, bool bareJson) {
    // `bareJson` changes only the json format: the value then goes out as a whole JSON value
    // rather than as string content.
    if (bareJson && escaping.mode == EscapeMode::Json) {
        EscapeJsonValue(value, out);
        return;
    }
    switch (escaping.mode) {
        case EscapeMode::None: out.append(value); return;
        // `numeric` matters only to csv, where it turns off the formula guard.
        case EscapeMode::Csv: EscapeCsv(value, escaping.csvSeparator, escaping.csvGuard, numeric, out); return;
        case EscapeMode::Json: EscapeJson(value, out); return;
        case EscapeMode::Html: EscapeHtml(value, out); return;
        case EscapeMode::Xml: EscapeXml(value, out); return;
        case EscapeMode::Markdown: EscapeMarkdown(value, out); return;
    }
}

}  // namespace fs
