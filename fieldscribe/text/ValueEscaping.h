// Escaping of the values a template puts into a listing, so that a listing meant for
// another program (a spreadsheet, a JSON reader, a web page) stays well-formed
// whatever bytes a name holds. Literal template text is never escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fs {

enum class EscapeMode : uint8_t { None, Csv, Json, Html, Xml, Markdown };

// A scheme's escaping: the mode and the options of csv.
struct ValueEscaping {
    EscapeMode mode = EscapeMode::None;
    char csvSeparator = ',';
    bool csvGuard = false;  // a leading ' before a text value a spreadsheet would compute
};

// The stored names of the modes ("none", "csv", ...), matched ignoring ASCII case.
// An unknown name gives false and leaves `mode` alone.
bool ParseEscapeMode(std::string_view name, EscapeMode& mode);
const char* EscapeModeName(EscapeMode mode);
// "," ";" and "tab" (or a tab character); anything else gives false.
bool ParseCsvSeparator(std::string_view name, char& separator);
const char* CsvSeparatorName(char separator);

// One function per format; each appends the escaped value to `out`.
// csv (RFC 4180): a value holding the separator, '"', CR or LF is enclosed in quotes
// and its quotes doubled. With the guard, a text value starting with = + - @ tab or
// CR gets a leading ' (a number is never guarded).
void EscapeCsv(std::string_view value, char separator, bool guard, bool numeric, std::string& out);
// json: the body of a JSON string. Also "</" as "<\/", the '<' of "<!--" as \u003c and
// U+2028/U+2029 as \u escapes, so the text is safe inside an HTML script; each byte that is not part of valid
// UTF-8 becomes U+FFFD.
void EscapeJson(std::string_view value, std::string& out);
// html: & < > " ' as entities; CR and LF as &#13; and &#10; (the listing's lines
// stay the scheme's).
void EscapeHtml(std::string_view value, std::string& out);
// xml: as html, and tab as &#9;; the control characters XML forbids (U+0000-U+001F
// but tab, LF, CR), U+FFFE, U+FFFF and each byte that is not part of valid UTF-8
// become U+FFFD.
void EscapeXml(std::string_view value, std::string& out);
// markdown (a GFM table cell): '|' as "\|"; the backslash and the inline markup
// characters * _ ` [ ] ~ with a backslash before them; < > & as entities; CR LF, a
// lone CR and a lone LF each as "<br>". A '_' between two ASCII letters or digits
// cannot emphasise and stays as it is.
void EscapeMarkdown(std::string_view value, std::string& out);

// json, for a value the template puts outside a string: a JSON value of its own, so
// the line stays JSON whatever the value is. A JSON number as it is, nothing as null,
// any other text as a string.
void EscapeJsonValue(std::string_view value, std::string& out);

// The value escaped for the scheme's mode; `numeric` marks a number from a plug-in,
// `bareJson` a json value outside the template's strings.
void AppendEscaped(const ValueEscaping& escaping, std::string_view value, bool numeric,
                   std::string& out, bool bareJson = false);
// The same within `room` characters: when the whole escaped value does not fit, the
// escaped form of its longest prefix (of whole characters) that does. A cut thus never
// leaves half an escape: no "&am", no lone backslash, no unclosed CSV quote.
void AppendEscapedWithin(const ValueEscaping& escaping, std::string_view value, bool numeric,
                         bool bareJson, size_t room, std::string& out);

}  // namespace fs
