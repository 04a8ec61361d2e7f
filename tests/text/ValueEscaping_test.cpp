// The escapers of the listing formats, one table per format.
#include "ValueEscaping.h"

#include <gtest/gtest.h>

namespace {

using fs::EscapeMode;

// One row of an escaper table: why is shown through SCOPED_TRACE when the row fails, in is the
// value handed to the escaper, and out is the text the escaper must append.
struct Case {
    const char* why;
    std::string in;
    std::string out;
};

// Check takes any callable that is given (value, out) and appends to out. That covers lambdas that
// bind a separator and flags, and plain functions such as fs::EscapeJson.
template <typename Escape>
void Check(const std::vector<Case>& cases, Escape escape) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // out starts with a prefix, so a row fails if the escaper clears or overwrites the string
        // instead of appending. The expected text is the prefix plus the row's out: for example,
        // "a,b" must leave "kept:\"a,b\"".
        std::string out = "kept:";
        escape(c.in, out);
        EXPECT_EQ(out, "kept:" + c.out) << "appends to what is there";
    }
}

TEST(ValueEscaping, Csv) {
    // The flags after the separator are both off here. The guarded table below shows that the
    // first one adds the leading-character guard. The number table shows that the second one
    // suppresses the guard again.
    auto plain = [](std::string_view v, std::string& out) { fs::EscapeCsv(v, ',', false, false, out); };
    // Only the chosen separator, a double quote, CR or LF forces quotes. Quotes inside are doubled
    // and line breaks are kept inside the quotes. A leading '=' passes untouched because no guard
    // was asked for.
    Check({{"plain text untouched", "a b.txt", "a b.txt"},
           {"empty", "", ""},
           {"separator quotes", "a,b", "\"a,b\""},
           {"quotes doubled and enclosed", "say \"hi\"", "\"say \"\"hi\"\"\""},
           {"LF quoted, kept", "a\nb", "\"a\nb\""},
           {"CR quoted, kept", "a\rb", "\"a\rb\""},
           {"another separator is text", "a;b\tc", "a;b\tc"},
           {"no guard asked", "=1+1", "=1+1"}},
          plain);
    // The same escaper with ';' as separator: now ';' forces quotes and a comma is ordinary text.
    auto semicolon = [](std::string_view v, std::string& out) { fs::EscapeCsv(v, ';', false, false, out); };
    Check({{"its separator quotes", "a;b", "\"a;b\""}, {"a comma is text", "a,b", "a,b"}}, semicolon);
    // With a tab as separator, a tab inside the value forces quotes and a comma stays plain.
    auto tab = [](std::string_view v, std::string& out) { fs::EscapeCsv(v, '\t', false, false, out); };
    Check({{"tab quotes", "a\tb", "\"a\tb\""}, {"a comma is text", "a,b", "a,b"}}, tab);
    // With the guard on, a value that starts with '=', '+', '-', '@', a tab or CR gets a leading
    // apostrophe. If the value also needs quotes, the apostrophe goes inside them: "\rx" becomes
    // "\"'\rx\"". Only the first character is looked at, so "a=b-c" is unchanged.
    auto guarded = [](std::string_view v, std::string& out) { fs::EscapeCsv(v, ',', true, false, out); };
    Check({{"=", "=SUM(A1)", "'=SUM(A1)"},
           {"+", "+1", "'+1"},
           {"-", "-x", "'-x"},
           {"@", "@a", "'@a"},
           {"tab", "\tx", "'\tx"},
           {"CR: guarded inside the quotes", "\rx", "\"'\rx\""},
           {"guarded and quoted", "=a,b", "\"'=a,b\""},
           {"only at the start", "a=b-c", "a=b-c"}},
          guarded);
    // With both flags on, the value is treated as a number, so a leading '-' is not guarded.
    // Quoting still follows the separator, so "-1,5" under ',' is enclosed.
    auto number = [](std::string_view v, std::string& out) { fs::EscapeCsv(v, ',', true, true, out); };
    Check({{"a number is never guarded", "-12", "-12"},
           {"but a decimal comma still quotes", "-1,5", "\"-1,5\""}},
          number);
}

TEST(ValueEscaping, Json) {
    Check({{"plain", "a b.txt", "a b.txt"},
           {"quote and backslash", "a\"b\\c", "a\\\"b\\\\c"},
           {"short escapes", "\n\r\t\b\f", "\\n\\r\\t\\b\\f"},
           {"other controls as \\u", std::string("\x01\x1f\0x", 4), "\\u0001\\u001f\\u0000x"},
           {"</ never ends a script", "<script></script>", "<script><\\/script>"},
           {"a lone slash stays", "a/b", "a/b"},
           {"<!-- never opens a script's comment", "<!--<script>", "\\u003c!--<script>"},
           {"other < stay", "<!-<a", "<!-<a"},
           {"U+2028 and U+2029", "a\xE2\x80\xA8" "b\xE2\x80\xA9", "a\\u2028b\\u2029"},
           {"other UTF-8 kept", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80"},
           {"an invalid byte is U+FFFD", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
           {"each invalid byte", "\xC3\xC3", "\xEF\xBF\xBD\xEF\xBF\xBD"},
           {"a cut sequence at the end", "a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
           {"an overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
           {"a surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
           {"DEL is text", "\x7f", "\x7f"}},
          fs::EscapeJson);
}

TEST(ValueEscaping, HtmlAndXml) {
    // EscapeHtml turns the five markup characters into entities and CR and LF into numeric
    // references. A tab and other control bytes pass unchanged.
    Check({{"the five", "&<>\"'", "&amp;&lt;&gt;&quot;&#39;"},
           {"script as text", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
           {"line breaks", "a\r\nb", "a&#13;&#10;b"},
           {"tab and other controls as they are", "a\tb\x01", "a\tb\x01"},
           {"UTF-8 kept", "\xC3\xA9", "\xC3\xA9"}},
          fs::EscapeHtml);
    // EscapeXml also writes a tab as a reference. Control bytes that XML does not allow become the
    // replacement character, each byte separately. The std::string with an explicit length of 5
    // keeps the embedded NUL in the value. DEL and valid multi-byte UTF-8 stay as they are.
    Check({{"the five", "&<>\"'", "&amp;&lt;&gt;&quot;&#39;"},
           {"tab, CR, LF as references", "\t\r\n", "&#9;&#13;&#10;"},
           {"forbidden controls replaced", std::string("a\x01\x1f\0b", 5), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
           {"DEL allowed", "\x7f", "\x7f"},
           {"UTF-8 kept", "\xC3\xA9\xF0\x9D\x84\x9E", "\xC3\xA9\xF0\x9D\x84\x9E"},
           {"an invalid byte is U+FFFD", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
           {"a cut sequence, each byte", "a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
           {"U+FFFE and U+FFFF are no characters", "\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"}},
          fs::EscapeXml);
}

// EscapeMarkdown writes each line break as "<br>", with CR LF counted as one break but LF CR as
// two. Backslashes are doubled so that a following escape still works: "Mixed\\**" keeps its
// backslash as text and escapes both stars. '_' is escaped only where it could open or close
// emphasis, not between letters.
TEST(ValueEscaping, Markdown) {
    Check({{"pipe", "a|b", "a\\|b"},
           {"CR LF is one break", "a\r\nb", "a<br>b"},
           {"lone CR and LF", "a\rb\nc", "a<br>b<br>c"},
           {"LF CR is two", "a\n\rb", "a<br><br>b"},
           {"inline markup escaped", "*x* `z` [l](u) ~s~", "\\*x\\* \\`z\\` \\[l\\](u) \\~s\\~"},
           {"a Windows path keeps its backslashes", "Mixed\\**", "Mixed\\\\\\*\\*"},
           {"raw HTML is text", "<img src=x> & y", "&lt;img src=x&gt; &amp; y"},
           {"'_' between letters stays", "Platform_posix.cpp", "Platform_posix.cpp"},
           {"'_' that may emphasise", "_a_ b_ _c", "\\_a\\_ b\\_ \\_c"},
           {"other text untouched", "a+b.txt #1 -x", "a+b.txt #1 -x"}},
          fs::EscapeMarkdown);
}

TEST(ValueEscaping, NamesOfModesAndSeparators) {
    // The names are matched without regard to ASCII case, as "JSON" and "Html" show.
    const std::pair<const char*, EscapeMode> modes[] = {
        {"none", EscapeMode::None}, {"csv", EscapeMode::Csv},   {"JSON", EscapeMode::Json},
        {"Html", EscapeMode::Html}, {"xml", EscapeMode::Xml}, {"markdown", EscapeMode::Markdown}};
    for (const auto& [name, mode] : modes) {
        EscapeMode m = EscapeMode::None;
        EXPECT_TRUE(fs::ParseEscapeMode(name, m)) << name;
        EXPECT_EQ(m, mode) << name;
    }
    // m is preset to Json so that the two failed parses can be shown to leave the output
    // untouched.
    EscapeMode m = EscapeMode::Json;
    EXPECT_FALSE(fs::ParseEscapeMode("yaml", m));
    EXPECT_FALSE(fs::ParseEscapeMode("", m));
    EXPECT_EQ(m, EscapeMode::Json) << "an unknown name changes nothing";
    EXPECT_STREQ(fs::EscapeModeName(EscapeMode::Markdown), "markdown");

    // A separator name is ",", ";", a literal tab, or "tab" in any case. A longer text such as
    // ",;" and an unlisted character such as "|" are rejected.
    const std::pair<const char*, char> separators[] = {{",", ','}, {";", ';'}, {"tab", '\t'}, {"TAB", '\t'}, {"\t", '\t'}};
    for (const auto& [name, sep] : separators) {
        char s = 0;
        EXPECT_TRUE(fs::ParseCsvSeparator(name, s)) << name;
        EXPECT_EQ(s, sep) << name;
    }
    char s = ',';
    EXPECT_FALSE(fs::ParseCsvSeparator("|", s));
    EXPECT_FALSE(fs::ParseCsvSeparator(",;", s));
    EXPECT_STREQ(fs::CsvSeparatorName('\t'), "tab");
}

TEST(ValueEscaping, NoneIsTheValueItself) {
    // The std::string with an explicit length of 9 keeps every byte, including CR, LF and the high
    // byte, so the row shows that a default-constructed ValueEscaping appends the value byte for
    // byte.
    const std::string odd = std::string("a,\"|<\r\n\xFF", 9);
    std::string out;
    fs::AppendEscaped(fs::ValueEscaping{}, odd, false, out);
    EXPECT_EQ(out, odd);
}

// A value the template puts outside a JSON string is a JSON value of its own.
TEST(ValueEscaping, JsonValueOutsideAString) {
    // EscapeJsonValue writes an empty value as null. A value that follows the JSON number grammar
    // is written bare, and anything else is written as a quoted, escaped string. "007" and "2,5"
    // break that grammar, so they become strings.
    Check({{"nothing is null", "", "null"},
           {"an integer as it is", "12345", "12345"},
           {"negative, fraction, exponent", "-1.5E-7", "-1.5E-7"},
           {"zero", "0", "0"},
           {"a decimal comma is text", "2,5", "\"2,5\""},
           {"a leading zero is text", "007", "\"007\""},
           {"a lone minus is text", "-", "\"-\""},
           {"a fixed text as a string", "the wanted plugin is missing", "\"the wanted plugin is missing\""},
           {"escaped inside its quotes", "a\"b", "\"a\\\"b\""}},
          fs::EscapeJsonValue);
}

// A value cut to the room left on a line: whole escapes only, and the format's frame
// (CSV quotes, a JSON string) closed.
TEST(ValueEscaping, CutWithinRoomNeverSplitsAnEscape) {
    using fs::ValueEscaping;
    // One row of a cut: the settings, the value and the room. The room counts characters of
    // escaped output, not bytes: in "characters stay whole", room 2 keeps two two-byte characters,
    // which is four bytes.
    struct Case {
        const char* why;
        ValueEscaping escaping;
        // When true, the value stands outside a JSON string, so the cut must open and close its
        // own quotes within the room: "abcdef" with room 5 gives "\"abc\"".
        bool bareJson;
        std::string value;
        // The room is spent in whole escapes, and the cut stops at the first escape that does not
        // fit. For "a&b" with room 5, "a" takes 1 and "&amp;" would need 5 more, so only "a" is
        // kept and the 'b' after it is dropped too. In CSV, the closing quote counts: "a\"bc" with
        // room 5 gives quote, 'a', the doubled quote and the closing quote.
        size_t room;
        std::string out;
    } cases[] = {
        {"html: the entity that does not fit goes whole", {EscapeMode::Html}, false, "a&b", 5, "a"},
        {"html: room for it", {EscapeMode::Html}, false, "a&b", 6, "a&amp;"},
        {"xml: a reference", {EscapeMode::Xml}, false, "ab\n", 5, "ab"},
        {"json: no lone backslash", {EscapeMode::Json}, false, "ab\"c", 3, "ab"},
        {"json: no half \\u", {EscapeMode::Json}, false, std::string("a\x01", 2), 5, "a"},
        {"json outside a string: the string closed", {EscapeMode::Json}, true, "abcdef", 5, "\"abc\""},
        {"csv: quotes closed", {EscapeMode::Csv}, false, "a,bcdef", 5, "\"a,b\""},
        {"csv: a doubled quote stays doubled", {EscapeMode::Csv}, false, "a\"bc", 5, "\"a\"\"\""},
        {"csv: plain text cut plainly", {EscapeMode::Csv}, false, "abcdef", 3, "abc"},
        {"markdown: no half <br>", {EscapeMode::Markdown}, false, "ab\ncd", 4, "ab"},
        {"markdown: no lone backslash", {EscapeMode::Markdown}, false, "ab|c", 3, "ab"},
        {"characters stay whole", {EscapeMode::Html}, false, "\xC3\xA9\xC3\xA9&", 2, "\xC3\xA9\xC3\xA9"},
        {"what fits is not cut", {EscapeMode::Html}, false, "<>", 8, "&lt;&gt;"},
        {"no room", {EscapeMode::Csv}, false, "a,b", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string out = "kept:";
        // The flag before bareJson is always false in these rows and plays no part in them.
        fs::AppendEscapedWithin(c.escaping, c.value, false, c.bareJson, c.room, out);
        EXPECT_EQ(out, "kept:" + c.out);
    }
}

}  // namespace
