// Delimited-text splitting, environment expansion of paths and path pieces.
#include "TestSupport.h"
#include "Platform.h"
#include "someStuff.h"

#include <gtest/gtest.h>

using fs::StringList;

namespace {

// One splitting row: the delimiter, the input text and the pieces expected from it.
struct SplitCase {
    char delimiter;
    std::string text;
    StringList expected;
};

TEST(SplitText, FollowsTheDelimitedTextRules) {
    // The rows show that blanks separate pieces as well as the delimiter, and that two delimiters
    // around a blank still give one empty piece. A quoted part keeps delimiters, and a doubled
    // quote inside it yields one quote. Empty text gives no pieces at all. An unclosed quote takes
    // the rest of the text less its last character: "\"open" gives "ope".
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
        // got starts with a stale entry, so the row fails unless SplitText replaces the list
        // instead of appending to it.
        StringList got = {"stale"};
        fs::SplitText(c.delimiter, c.text, got);
        EXPECT_EQ(got, c.expected) << "text [" << c.text << "]";
    }
}

TEST(SplitText, KeepsBlanksWhenAsked) {
    // With the last argument false, spaces stay inside the pieces, even at their edges. A tab
    // still separates, as "x;\ty" shows.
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
    // P rewrites each backslash to the platform's delimiter, so the same rows hold where paths use
    // '/'.
    auto P = [d](std::string s) {
        for (char& c : s)
            if (c == '\\') c = d;
        return s;
    };
    fstest::SetEnv("FS_TEST_ROOT", P("C:\\TC"));
    fstest::SetEnv("FS_TEST_TRAIL", P("C:\\TC\\"));
    fstest::SetEnv("FS_TEST_SHARE", "share");
    // The variable is removed so that its row can show that a component naming an undefined
    // variable is dropped from the path.
    fstest::UnsetEnv("FS_TEST_UNDEFINED");
    // A component that joins a variable with other text is dropped whole: "%FS_TEST_ROOT%x\\y"
    // gives just "y". A trailing delimiter in a variable's value does not double the delimiter
    // that follows it.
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
    // The folder name "sub.d" holds a dot, so ExtractFileExt must look only past the last
    // delimiter; "noext" below gives "".
    const std::string dir = std::string("out") + d + "sub.d" + d;
    EXPECT_EQ(fs::ExtractFilePath(dir + "list.txt"), dir);
    EXPECT_EQ(fs::ExtractFileName(dir + "list.txt"), "list.txt");
    EXPECT_EQ(fs::ExtractFileExt(dir + "list.tar.GZ"), ".GZ");
    EXPECT_EQ(fs::ExtractFileExt(dir + "noext"), "");  // the dot of the folder does not count
    EXPECT_EQ(fs::ExtractFilePath("plain"), "");
}

TEST(Text, ReplaceAndCompareIgnoreAsciiCaseOnly) {
    // The fourth argument true makes the search ignore ASCII case, so ".WCX" is replaced too.
    EXPECT_EQ(fs::ReplaceAll("a.WCX and .wcx", ".wcx", ".txt", true), "a.txt and .txt");
    EXPECT_EQ(fs::ReplaceAll("aaa", "aa", "b"), "ba");  // left to right, non-overlapping
    EXPECT_TRUE(fs::SameText("Fieldscribe.INI", "fieldscribe.ini"));
    EXPECT_FALSE(fs::SameText("\xC4", "\xE4"));  // only ASCII letters fold
    EXPECT_EQ(fs::SplitLines("a\r\nb\rc\nd"), (StringList{"a", "b", "c", "d"}));
    EXPECT_EQ(fs::SplitLines("a\n\nb\n"), (StringList{"a", "", "b"}));
}

}  // namespace
