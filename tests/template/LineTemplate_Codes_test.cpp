// The parts of the template engine that need no content plug-in: percent codes of
// the three code sets, ranges, the replacement pair check and the fixed capacities.
#include "LineTemplate.h"
#include "PercentCodes.h"
#include "Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using fs::LineTemplate;

const std::string d(1, plat::PathDelim());

struct CodeCase {
    std::string text;
    std::string fileName;
    int32_t fileIndex;
    std::string expected;
};

TEST(ExpandCodes, EveryEntryCode) {
    // The source folder does not exist, so %p and %n fall back to the long forms.
    const std::string src = d + "no such folder" + d + "src" + d;
    const std::string nested = "docs" + d + "archive.tar.gz";
    const CodeCase cases[] = {
        {"%P", nested, 1, src},
        {"%p", nested, 1, src},
        {"%N", nested, 1, nested},
        {"%n", nested, 1, nested},
        {"%M", nested, 1, "archive.tar.gz"},
        {"%D", nested, 1, "docs" + d},
        {"%O", nested, 1, "archive.tar"},
        {"%E", nested, 1, "gz"},
        {"%D", "a" + d + "b" + d + "c.txt", 1, "a" + d + "b" + d},
        {"%M", "a" + d + "b" + d + "c.txt", 1, "c.txt"},
        {"%M|%D|%O|%E", "readme", 1, "readme||readme|"},
        {"%O|%E", ".profile", 1, "|profile"},
        {"%M|%D|%O|%E", "sub" + d, 1, "|sub" + d + "||"},
        {"%O|%E", "v1.2" + d + "notes", 1, "notes|"},
        {"%I", "x", 7, "7"},
        {"%I", "x", -1, "4294967295"},  // written unsigned
        {"%T%L%%%#% ", "x", 1, "\t\r\n%; "},
        {"a%xb%tc%id%", "x", 1, "abcd"},  // unknown codes and a last lone '%' vanish
        {"%", "x", 1, ""},
        {"100%% [%N];@/IFE/", "x", 1, "100% [x];@/IFE/"},
        // A line break in a name never breaks the line: it shows as its control picture.
        {"%N", "two\nlines.txt", 1, "two\xE2\x90\x8Alines.txt"},
        {"%M|%O|%E", "a" + d + "b\r\n.c\nd", 1, "b\xE2\x90\x8D\xE2\x90\x8A.c\xE2\x90\x8A" "d|b\xE2\x90\x8D\xE2\x90\x8A|c\xE2\x90\x8A" "d"},
        {"[%N]%L", "\r", 1, "[\xE2\x90\x8D]\r\n"},
    };
    LineTemplate line;
    for (const CodeCase& c : cases)
        EXPECT_EQ(line.ExpandCodes(c.text, src, c.fileName, c.fileIndex), c.expected)
            << c.text << " for " << c.fileName;
}

TEST(ExpandCodes, ShortFormsOfExistingEntries) {
    // Where the file system keeps 8.3 names they are used (Wine makes them for long
    // names on its drives, from a hash of the name); elsewhere the long forms.
    const bool windows = plat::PathDelim() == '\\';
    fstest::TempDir dir;
    const std::string longFolder = "a long folder name";
    const std::string src = (dir / longFolder) + d;
    fstest::MakeDir(dir / longFolder);
    fstest::WriteFile(src + "short.txt", "x");
    fstest::WriteFile(src + "a rather long file name.text", "x");
    LineTemplate line;
    EXPECT_EQ(line.ExpandCodes("%n", src, "short.txt", 1), "short.txt");
    EXPECT_EQ(line.ExpandCodes("%n", src, "a rather long file name.text", 1),
              windows ? "A_RA~55W.TEX" : "a rather long file name.text");
    const std::string folder = line.ExpandCodes("%p", src, "a rather long file name.text", 1);
    if (!windows) {
        EXPECT_EQ(folder, src);
        return;
    }
    // Only the folder's last name is known here: the temporary folder's own short
    // name follows from its random name. No long name is left in the path.
    const std::string last = "\\A_LO~DLY\\";
    ASSERT_GE(folder.size(), last.size()) << folder;
    EXPECT_EQ(folder.substr(folder.size() - last.size()), last) << folder;
    EXPECT_EQ(folder.find(' '), std::string::npos) << folder;
}

TEST(ExpandCodes, OutputIsCutAt1024) {
    const std::string name(600, 'f');
    LineTemplate line;
    EXPECT_EQ(line.ExpandCodes("%N%N", "", name, 1), std::string(1024, 'f'));
    EXPECT_EQ(line.ExpandCodes(std::string(1030, 'a'), "", name, 1), std::string(1024, 'a'));
    EXPECT_EQ(line.ExpandCodes(std::string(1023, 'a') + "%L", "", name, 1),
              std::string(1023, 'a') + "\r");
}

TEST(RenderHeaderText, HeaderAndFooterCodes) {
    const std::string src = d + "data" + d;
    const std::string target = d + "out" + d + "list.txt";
    const std::pair<std::string, std::string> cases[] = {
        {"%P%L%O", src + "\r\nlist"},
        {"%D", target},
        {"%T%%% |", "\t% |"},
        {"%N%#%I%M%E%p%x%", ""},  // entry codes are not part of this set
        {"Listing of %P", "Listing of " + src},
    };
    LineTemplate line;
    for (const auto& [tmpl, expected] : cases) {
        line.SetTemplate(tmpl);
        EXPECT_EQ(line.RenderHeaderText(src, target), expected) << tmpl;
    }
    line.SetTemplate("%O");
    EXPECT_EQ(line.RenderHeaderText(src, "list.txt"), "list");
    EXPECT_EQ(line.RenderHeaderText(src, "a.b" + d + "noext"), "noext");
    EXPECT_EQ(line.RenderHeaderText(src, "x" + d + "my.list.txt"), "my.list");
}

TEST(RenderPlainText, SmallestCodeSet) {
    const std::pair<std::string, std::string> cases[] = {
        {"%T", "\t"},
        {" | ", " | "},
        {"%L%%% -", "\r\n% -"},
        {"%P%N%D%O%#%I-", "-"},
        {"end%", "end"},
    };
    LineTemplate line;
    for (const auto& [tmpl, expected] : cases) {
        line.SetTemplate(tmpl);
        EXPECT_EQ(line.RenderPlainText(), expected) << tmpl;
    }
    line.SetTemplate(std::string(2000, 'x'));
    EXPECT_EQ(line.RenderPlainText().size(), 1024u);
}

// The table of codes the checker reads and the three expanders say the same: a code
// of a set writes something for an entry whose every part is there, any other
// character after % writes nothing.
TEST(PercentCodes, TheTableMatchesWhatEachTemplateWrites) {
    const std::string src = d + "no such folder" + d;
    const std::string name = "docs" + d + "report.txt";
    const std::string target = d + "out" + d + "list.txt";
    LineTemplate line;
    for (int c = 0x20; c < 0x7F; ++c) {
        const std::string code = std::string("%") + char(c);
        line.SetTemplate(code);
        const std::string written[] = {line.ExpandCodes(code, src, name, 7),
                                       line.RenderHeaderText(src, target), line.RenderPlainText()};
        const fs::CodeSet sets[] = {fs::CodeSet::Entry, fs::CodeSet::HeaderFooter, fs::CodeSet::Plain};
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(!written[s].empty(), fs::codes::Takes(sets[s], char(c)))
                << code << " in code set " << s << " wrote \"" << written[s] << "\"";
    }
}

TEST(ApplyRange, SelectsFromTheTrimmedValue) {
    // Trimmed 'abcdefghij'; 14 characters before trimming.
    const std::pair<std::string, std::string> cases[] = {
        {"1-5", "abcde"},
        {"-5", "abcde"},
        {"0-5", "abcde"},
        {"7-", "ghij"},
        {"3-", "cdefghij"},  // to the end
        {"-", "abcdefghij"},
        {"3", ""},  // no '-': the end is 0
        {"5-3", ""},
        {"5-5", "e"},
        {"9-20", "ij"},
        {"11-", ""},
        {"12-14", ""},  // past the trimmed text, inside the blanks after it
        {"20-30", ""},
        {" 2 - 4 ", "bcd"},  // blanks around the numbers are dropped
        {"2 4", "bcd"},      // and separate like '-'
        {"+2-3", "bc"},
        {"1-99999999999", "abcdefghij"},
        {"", ""},
        // Parts that are not whole numbers count as 0.
        {"a-b", ""},
        {"x-3", "abc"},
        {"2-y", ""},
    };
    LineTemplate line;
    line.SetValue("  abcdefghij  ");
    for (const auto& [range, expected] : cases)
        EXPECT_EQ(line.ApplyRange(range), expected) << range;

    line.SetValue("   ");
    EXPECT_EQ(line.ApplyRange("1-5"), "");
    line.SetValue("\t\r\n abc\x01 ");  // every code up to 32 is trimmed
    EXPECT_EQ(line.ApplyRange("-"), "abc");
    line.SetValue(std::string(7000, 'v'));
    EXPECT_EQ(line.ApplyRange("1-").size(), 6144u);
}

TEST(CheckAsciiPair, NeitherPartMayStartWithALetter) {
    const std::pair<fs::StringList, bool> cases[] = {
        {{"65", "95"}, true},  {{"A", "_"}, false}, {{"32", "x"}, false},
        {{"", "95"}, true},    {{"_", "-"}, true},
    };
    for (const auto& [pair, expected] : cases)
        EXPECT_EQ(LineTemplate::CheckAsciiPair(pair), expected) << pair[0] << "|" << pair[1];
}

TEST(LineTemplate, TemplateAndValueAreCut) {
    LineTemplate line;
    line.SetTemplate(std::string(2000, 't'));
    EXPECT_EQ(line.Template, std::string(1024, 't'));
    line.SetValue(std::string(7000, 'v'));
    EXPECT_EQ(line.Value, std::string(6144, 'v'));
    line.SetValue("short");
    EXPECT_EQ(line.Value, "short");
}

}  // namespace
