// Delimited-text splitting, environment expansion of paths and path pieces.
#include "TestSupport.h"
#include "Platform.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

using fs::StringList;

namespace {

struct SplitCase {
    char delimiter;
    std::string text;
    StringList expected;
};

TEST(SplitText, FollowsTheDelimitedTextRules) {
    const SplitCase cases[] = {
        {';', "a;;b", {"a", "", "b"}},
        {';', "a;", {"a", ""}},
        {';', ";a", {"", "a"}},
        {';', "", {}},
        {';', "a b;c", {"a", "b", "c"}},
        {';', "\"x;y\";z", {"x;y", "z"}},
        {'@', "Size@Plug", {"Size", "Plug"}},
        {'@', "@Plug", {"", "Plug"}},
        {';', "  \t a ;  b  ", {"a", "b"}},
        {';', "\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {';', "\"open", {"ope"}},           // no closing quote: rest less its last character
        {';', "\"", {""}},
        {'|', "jpg png|gif", {"jpg", "png", "gif"}},
        {';', "a;\t", {"a"}},               // the delimiter is not the last character
        {';', "a; ;b", {"a", "", "b"}},
        {';', std::string("a\0;b", 4), {"a"}},  // a NUL ends the text
    };
    for (const auto& c : cases) {
        StringList got = {"stale"};
        fs::SplitText(c.delimiter, c.text, got);
        EXPECT_EQ(got, c.expected) << "text [" << c.text << "]";
    }
}

TEST(SplitText, KeepsBlanksWhenAsked) {
    const SplitCase cases[] = {
        {';', "a b;c", {"a b", "c"}},
        {'@', " Size @ My Plug ", {" Size ", " My Plug "}},
        {';', "x;\ty", {"x", "y"}},  // other control characters still separate
    };
    for (const auto& c : cases)
        EXPECT_EQ(fs::SplitText(c.delimiter, c.text, false), c.expected) << c.text;
}

TEST(ExpandEnvPath, ExpandsPercentComponents) {
    const char d = plat::PathDelim();
    auto P = [d](std::string s) {
        for (char& c : s)
            if (c == '\\') c = d;
        return s;
    };
    fstest::SetEnv("FS_TEST_ROOT", P("C:\\TC"));
    fstest::SetEnv("FS_TEST_TRAIL", P("C:\\TC\\"));
    fstest::SetEnv("FS_TEST_SHARE", "share");
    fstest::UnsetEnv("FS_TEST_UNDEFINED");
    const std::pair<std::string, std::string> cases[] = {
        {P("C:\\Tools\\my wdx\\my.wdx"), P("C:\\Tools\\my wdx\\my.wdx")},
        {P("%FS_TEST_ROOT%\\Plugins\\wdx\\My Plugin\\x.wdx"), P("C:\\TC\\Plugins\\wdx\\My Plugin\\x.wdx")},
        {P("%FS_TEST_TRAIL%\\x.wdx"), P("C:\\TC\\x.wdx")},
        {P("%FS_TEST_UNDEFINED%\\x.wdx"), "x.wdx"},
        {P("%FS_TEST_ROOT%x\\y"), "y"},                     // text beside the variable
        {P("a\\\\%FS_TEST_SHARE%\\f"), P("a\\share\\f")},  // doubled delimiters collapse
        {P("%FS_TEST_ROOT%\\dir\\"), P("C:\\TC\\dir\\")},
        // Leading delimiters survive: absolute POSIX paths and UNC paths.
        {P("\\home\\%FS_TEST_SHARE%\\x"), P("\\home\\share\\x")},
        {P("\\\\server\\%FS_TEST_SHARE%\\f"), P("\\\\server\\share\\f")},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(fs::ExpandEnvPath(in), out) << in;
}

TEST(PathPieces, FolderNameAndExtension) {
    const char d = plat::PathDelim();
    const std::string dir = std::string("out") + d + "sub.d" + d;
    EXPECT_EQ(fs::ExtractFilePath(dir + "list.txt"), dir);
    EXPECT_EQ(fs::ExtractFileName(dir + "list.txt"), "list.txt");
    EXPECT_EQ(fs::ExtractFileExt(dir + "list.tar.GZ"), ".GZ");
    EXPECT_EQ(fs::ExtractFileExt(dir + "noext"), "");  // the dot of the folder does not count
    EXPECT_EQ(fs::ExtractFilePath("plain"), "");
}

TEST(Text, ReplaceAndCompareIgnoreAsciiCaseOnly) {
    EXPECT_EQ(fs::ReplaceAll("a.WCX and .wcx", ".wcx", ".txt", true), "a.txt and .txt");
    EXPECT_EQ(fs::ReplaceAll("aaa", "aa", "b"), "ba");  // left to right, non-overlapping
    EXPECT_TRUE(fs::SameText("Fieldscribe.INI", "fieldscribe.ini"));
    EXPECT_FALSE(fs::SameText("\xC4", "\xE4"));  // only ASCII letters fold
    EXPECT_EQ(fs::SplitLines("a\r\nb\rc\nd"), (StringList{"a", "b", "c", "d"}));
    EXPECT_EQ(fs::SplitLines("a\n\nb\n"), (StringList{"a", "", "b"}));
}

}  // namespace

namespace {

// Capacities count UTF-8 characters; a byte that starts no character (a Latin-1
// name) is one character and passes through unchanged.
TEST(Utf8Text, CutsCountCharactersAndNeverSplitOne) {
    struct Case {
        std::string text;
        size_t n;
        std::string cut;
    } cases[] = {
        {"abcdef", 3, "abc"},
        {"r\xC3\xA9sum\xC3\xA9", 2, "r\xC3\xA9"},
        {"r\xC3\xA9sum\xC3\xA9", 6, "r\xC3\xA9sum\xC3\xA9"},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 2, "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 1, "\xF0\x9F\x98\x80"},
        {"caf\xE9s", 4, "caf\xE9"},           // Latin-1 byte: one character
        {"\xE6\x97" "abc", 3, "\xE6\x97" "a"},  // cut sequence: two characters
    };
    for (const Case& c : cases) EXPECT_EQ(fs::Cut(c.text, c.n), c.cut) << c.text << " " << c.n;
    EXPECT_EQ(fs::Utf8Length("r\xC3\xA9sum\xC3\xA9.txt"), 10u);
    EXPECT_EQ(fs::Utf8Length("caf\xE9"), 4u);
    EXPECT_EQ(fs::Utf8Length("\xF0\x9F\x98\x80x"), 2u);
    std::string s = "\xE6\x97\xA5\xE6\x9C\xAC";
    fs::CutInPlace(s, 1);
    EXPECT_EQ(s, "\xE6\x97\xA5");
}

TEST(Utf8Text, ByteCutsAppendsAndSubstrings) {
    // A fixed byte buffer of 4: the third character would not fit whole.
    EXPECT_EQ(fs::CutBytes("a\xE6\x97\xA5\xE6\x9C\xAC", 4), "a\xE6\x97\xA5");
    EXPECT_EQ(fs::CutBytes("abc", 10), "abc");
    std::string out = "\xE6\x97\xA5\xE6\x9C\xAC";
    fs::AppendCut(out, "\xE8\xAA\x9E\xE8\xAA\x9E", 3);
    EXPECT_EQ(out, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
    fs::AppendCut(out, "x", 3);
    EXPECT_EQ(out, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
    EXPECT_EQ(fs::Utf8Substr("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 1, 2),
              "\xE6\x9C\xAC\xE8\xAA\x9E");
    EXPECT_EQ(fs::Utf8Substr("ab", 1, 5), "b");
    EXPECT_EQ(fs::TrimBlanks("  My scheme \t"), "My scheme");
}

}  // namespace
