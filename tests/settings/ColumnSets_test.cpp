// Total Commander's custom column sets: titles and columns as read from its
// settings file, and the field tokens built from them.
#include "ColumnSets.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using fs::StringList;
using fs::ColumnSets;
using fstest::TempDir;
using fstest::WriteFile;

namespace {

// A Total Commander settings file as a user's custom columns leave it.
const char kWincmdIni[] =
    "[Configuration]\r\n"
    "Titles=not these\r\n"
    "[CustomFields]\r\n"
    "Titles=Music set|My_Set|Seven|Five|Refs|Under_score|Trailing|NoContents\r\n"
    "Widths1=100,30,40\r\n"
    "Contents1=[=mp3.Artist]\\n[=mp3.Title]\\n[=mp3.Bitrate.kbit/s]\r\n"
    "Contents2=[=Image Info.Width][=Image Info.Height]\\n[=Image Info.Bit depth.bits]\r\n"
    "Contents3=[=p.f1]\\n[=p.f2]\\n[=p.f3]\\n[=p.f4]\\n[=p.f5]\\n[=p.f6]\\n[=p.f7]\r\n"
    "Contents4=[=p.f1]\\N[=p.f2]\\n[=p.f3]\\n[=p.f4]\\n[=p.f5]\r\n"
    "Contents5=[=nodot]\\n[=p.first]\\n[=bare]\\n[=a.b.c.d]\\n[=q.x][=solo]\\n[=tc.\"size\"]\r\n"
    "Contents6=[=my_plug.some_field.k_B]\r\n"
    "Contents7=[=p.a]\\n\r\n";

// Every test starts from kWincmdIni already loaded into custom. A test that rewrites the file must
// call LoadColumnSets again before it checks anything.
class ColumnSetImport : public ::testing::Test {
protected:
    // The file has to exist before LoadColumnSets reads it, so the write comes first.
    void SetUp() override {
        WriteFile(wincmd, kWincmdIni);
        custom.LoadColumnSets(wincmd);
    }
    // Members are initialized in declaration order. dir must stay above wincmd, because wincmd's
    // initializer builds its path from dir.
    TempDir dir;
    std::string wincmd = dir / "wincmd.ini";
    ColumnSets custom;
};

// Only the [CustomFields] section counts. The Titles line under [Configuration] never shows up in
// the result.
TEST_F(ColumnSetImport, TitlesKeepBlanksAndTurnUnderscoresIntoBlanks) {
    EXPECT_EQ(custom.Titles, (StringList{"Music set", "My Set", "Seven", "Five", "Refs",
                                         "Under score", "Trailing", "NoContents"}));
    // Contents[0] holds the Contents1 key. The two characters backslash and n in the file separate
    // the columns.
    EXPECT_EQ(custom.Contents[0],
              (StringList{"[=mp3.Artist]", "[=mp3.Title]", "[=mp3.Bitrate.kbit/s]"}));
    // Two references with no separator between them stay together as one column.
    EXPECT_EQ(custom.Contents[1], (StringList{"[=Image Info.Width][=Image Info.Height]",
                                              "[=Image Info.Bit depth.bits]"}));
    EXPECT_EQ(custom.Contents[3].size(), 5u);  // "\N" splits as "\n" does
    // Underscores become blanks inside column references too, not only in titles.
    EXPECT_EQ(custom.Contents[5], StringList{"[=my plug.some field.k B]"});
    // A trailing separator leaves an empty last column rather than being dropped.
    EXPECT_EQ(custom.Contents[6], (StringList{"[=p.a]", ""}));
    // Contents[7] belongs to NoContents, the eighth title, which has no Contents8 key. Contents[8]
    // lies past every title.
    EXPECT_TRUE(custom.Contents[7].empty());
    EXPECT_TRUE(custom.Contents[8].empty());
}

TEST_F(ColumnSetImport, ColumnsBecomeFieldTokens) {
    const std::string f = "@Mod=first@p.wdx";
    struct Case {
        size_t index;
        StringList expected;
    } cases[] = {
        {0, {"@Mod=Artist@mp3.wdx", "@Mod=Title@mp3.wdx", "@Mod=Bitrate.kbit/s@mp3.wdx", "", "", ""}},
        {1, {"@Mod=Width@Image Info.wdx;@Mod=Height@Image Info.wdx",
             "@Mod=Bit depth.bits@Image Info.wdx", "", "", "", ""}},
        {2, {"@Mod=f1@p.wdx", "@Mod=f2@p.wdx", "@Mod=f3@p.wdx", "@Mod=f4@p.wdx",
             ";@Mod=f5@p.wdx;@Mod=f6@p.wdx;@Mod=f7@p.wdx"}},
        {3, {"@Mod=f1@p.wdx", "@Mod=f2@p.wdx", "@Mod=f3@p.wdx", "@Mod=f4@p.wdx", "@Mod=f5@p.wdx"}},
        // A reference that is not plugin.field[.unit] repeats the last token built.
        {4, {"", f, f, f, ";@Mod=x@q.wdx;@Mod=x@q.wdx;@Mod=!size!@tc.wdx"}},
        {5, {"@Mod=some field.k B@my plug.wdx", "", "", "", "", ""}},
        {6, {"@Mod=a@p.wdx", "@Mod=a@p.wdx", "", "", "", ""}},
        {7, {"", "", "", "", "", ""}},
    };
    // The index is streamed so that a failure names the set it came from.
    for (const auto& c : cases) EXPECT_EQ(custom.GetColumnFields(c.index), c.expected) << c.index;
}

// All three indexes lie beyond the eight sets in the file. None of them fails; each gives six
// empty texts.
TEST_F(ColumnSetImport, IndexesPastTheSetsGiveSixEmptyTexts) {
    for (size_t index : {size_t(8), size_t(31), size_t(1000)})
        EXPECT_EQ(custom.GetColumnFields(index), StringList(6)) << index;
}

// This file uses bare "\n" line ends, where kWincmdIni uses "\r\n". Any set the new file lacks
// must come out empty, so nothing is kept from the earlier load.
TEST_F(ColumnSetImport, LoadingAgainReplacesEverything) {
    WriteFile(wincmd, "[CustomFields]\nTitles=Only\nContents1=[=z.y]\n");
    custom.LoadColumnSets(wincmd);
    EXPECT_EQ(custom.Titles, StringList{"Only"});
    EXPECT_EQ(custom.Contents[0], StringList{"[=z.y]"});
    for (size_t i = 1; i < ColumnSets::kMaxColumnSets; ++i) EXPECT_TRUE(custom.Contents[i].empty()) << i;
    EXPECT_EQ(custom.GetColumnFields(1), StringList(6));
}

// Each file is loaded over the previous state, starting with the full set from SetUp. So every
// check also proves that a failed load clears what an earlier one left.
TEST_F(ColumnSetImport, FilesWithoutColumnSetsGiveNoTitles) {
    std::string binary;
    // 53 and 256 share no factor, so every run of 256 bytes holds each byte value once, zero
    // included. For example, i = 5 gives 265 % 256 = 9.
    for (int i = 0; i < 2000; ++i) binary += char((i * 53) % 256);
    const std::pair<const char*, std::string> files[] = {
        {"no section", "[Configuration]\nTitles=a|b\n"},
        {"empty titles", "[CustomFields]\nTitles=\nContents1=[=p.f]\n"},
        {"binary", binary},
    };
    for (const auto& [what, bytes] : files) {
        WriteFile(wincmd, bytes);
        custom.LoadColumnSets(wincmd);
        EXPECT_TRUE(custom.Titles.empty()) << what;
        EXPECT_TRUE(custom.Contents[0].empty()) << what;
        EXPECT_EQ(custom.GetColumnFields(0), StringList(6)) << what;
    }
    // A file that does not exist also leaves no titles.
    custom.LoadColumnSets(dir / "absent.ini");
    EXPECT_TRUE(custom.Titles.empty());
}

// The file has 33 titles and a Contents key for each. The table keeps every title but holds
// columns only up to index 30.
TEST_F(ColumnSetImport, TitlesPastTheTableKeepTheirNamesButNoColumns) {
    std::string titles, contents;
    for (int i = 1; i <= 33; ++i) {
        // This builds "t1|t2|...|t33": only the first title has no leading "|".
        titles += (i > 1 ? "|t" : "t") + std::to_string(i);
        contents += "Contents" + std::to_string(i) + "=[=p.f" + std::to_string(i) + "]\n";
    }
    WriteFile(wincmd, "[CustomFields]\nTitles=" + titles + "\n" + contents);
    custom.LoadColumnSets(wincmd);
    ASSERT_EQ(custom.Titles.size(), 33u);
    EXPECT_EQ(custom.Titles[32], "t33");
    // Index 30 is the Contents31 key, the last one that still gives a column.
    EXPECT_EQ(custom.GetColumnFields(30),
              (StringList{"@Mod=f31@p.wdx", "", "", "", "", ""}));
    // Contents32 and Contents33 are in the file, yet their titles come back with no columns.
    EXPECT_EQ(custom.GetColumnFields(31), StringList(6));
    EXPECT_EQ(custom.GetColumnFields(32), StringList(6));
}

}  // namespace

namespace {

// Writes the FF FE mark, then each UTF-16 code unit with its low byte first. For example, 0x00C4
// gives 0xC4 then 0x00.
std::string Utf16LeBom(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t u : text) {
        bytes += char(u & 0xFF);
        bytes += char(u >> 8);
    }
    return bytes;
}

// The host writes its settings file in UTF-16 when it needs Unicode, and in UTF-8
// with a byte order mark on request: the column sets come out the same, in UTF-8.
TEST(ColumnSetsEncodings, Utf16AndMarkedUtf8SettingsFiles) {
    // The same settings as utf8 below. Both encodings must load to the same UTF-8 titles and
    // columns.
    const std::u16string text =
        u"[CustomFields]\r\n"
        u"Titles=Musik \u00C4|\u5199\u771F\r\n"
        u"Contents1=[=mp3.Artist]\\n[=mp3.Title]\r\n"
        u"Contents2=[=exif.\u65E5\u4ED8]\r\n";
    const std::string utf8 =
        "[CustomFields]\r\n"
        "Titles=Musik \xC3\x84|\xE5\x86\x99\xE7\x9C\x9F\r\n"
        "Contents1=[=mp3.Artist]\\n[=mp3.Title]\r\n"
        "Contents2=[=exif.\xE6\x97\xA5\xE4\xBB\x98]\r\n";
    // Each encoding gets its own TempDir and a fresh ColumnSets, so nothing carries over from the
    // other pass.
    for (const std::string& bytes : {Utf16LeBom(text), "\xEF\xBB\xBF" + utf8}) {
        TempDir dir;
        const std::string wincmd = dir / "wincmd.ini";
        WriteFile(wincmd, bytes);
        ColumnSets custom;
        custom.LoadColumnSets(wincmd);
        EXPECT_EQ(custom.Titles, (StringList{"Musik \xC3\x84", "\xE5\x86\x99\xE7\x9C\x9F"}));
        EXPECT_EQ(custom.Contents[0], (StringList{"[=mp3.Artist]", "[=mp3.Title]"}));
        // Contents2 is index 1. Its non-ASCII field name passes unchanged into the token.
        EXPECT_EQ(custom.GetColumnFields(1)[0], "@Mod=\xE6\x97\xA5\xE4\xBB\x98@exif.wdx");
    }
}

}  // namespace
