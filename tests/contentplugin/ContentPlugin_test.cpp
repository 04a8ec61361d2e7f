// One content plug-in through the real loader: loading, fields and units, values
// of every type as text, and the failure paths of broken or partial plug-ins.
#include "Platform.h"
#include "TestSupport.h"
#include "ContentPlugin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>

using fstest::BinFile;
using fstest::WdxName;

namespace {

wdx::ContentDefaultParamStruct Params(const std::string& ini) {
    wdx::ContentDefaultParamStruct p{};
    p.size = sizeof p;
    p.PluginInterfaceVersionLow = 40;
    p.PluginInterfaceVersionHi = 1;
    std::strncpy(p.DefaultIniName, ini.c_str(), sizeof p.DefaultIniName - 1);
    return p;
}

class WdxInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = dir_ / "calls.log";
        fstest::SetEnv("FSTEST_WDX_LOG", log_);
    }
    void TearDown() override { fstest::UnsetEnv("FSTEST_WDX_LOG"); }
    std::string Log() const {
        std::string s;
        plat::ReadWholeFile(log_, s);
        return s;
    }
    // Loads a variant and reads its fields.
    void Open(fs::ContentPlugin& w, const std::string& variant) {
        ASSERT_TRUE(w.Load(variant, BinFile(WdxName(variant)), Params("contplug.ini")));
        w.Loaded = true;
        w.ReadFields();
    }
    fstest::TempDir dir_;
    std::string log_;
};

TEST_F(WdxInfoTest, LoadHandsOverTheDefaultParameters) {
    fs::ContentPlugin w;
    ASSERT_TRUE(w.Load("TestPlugin.wdx", BinFile(WdxName("testplugin")), Params("C:\\tc\\contplug.ini")));
    EXPECT_EQ(w.PluginName, "TestPlugin.wdx");
    EXPECT_FALSE(w.FieldsRead);
    EXPECT_EQ(Log(), "SetDefaultParams testplugin size=272 lo=40 hi=1 ini=C:\\tc\\contplug.ini\n");

    fs::ContentPlugin quiet;
    ASSERT_TRUE(quiet.Load("q", BinFile(WdxName("testplugin_nodefaults")), Params("x")));
    EXPECT_EQ(Log().find("nodefaults"), std::string::npos);
}

TEST_F(WdxInfoTest, FieldsAndUnits) {
    fs::ContentPlugin w;
    Open(w, "testplugin");
    ASSERT_TRUE(w.FieldsRead);
    EXPECT_EQ(w.LastField, 27);
    ASSERT_EQ(w.FieldNames.size(), 28u);
    EXPECT_EQ(w.FieldNames[0], "Name");
    EXPECT_EQ(w.UnitList(w.FindField("Units")), (fs::StringList{"bytes", "k bytes", "M bytes"}));
    EXPECT_EQ(w.UnitList(w.FindField("Image_Width")), (fs::StringList{"k B", "M B", "plain"}));
    EXPECT_TRUE(w.UnitList(w.FindField("Choice")).empty());  // choices are not units
    EXPECT_TRUE(w.UnitList(w.FindField("Name")).empty());

    const std::pair<std::string, int> fields[] = {
        {"name", 0}, {"LENGTH", 2}, {"dup", 21}, {"DUP", 21}, {"no such field", 0}, {"", 0}};
    for (const auto& [name, index] : fields) EXPECT_EQ(w.FindField(name), index) << name;
    EXPECT_EQ(w.FindUnit("K BYTES", w.FindField("Units")), 1);
    EXPECT_EQ(w.FindUnit("M_bytes", w.FindField("Units")), 0);  // the listed form has a blank
    EXPECT_EQ(w.FindUnit("anything", w.FindField("Name")), 0);
}

TEST_F(WdxInfoTest, ValuesOfEveryTypeAsText) {
    fs::ContentPlugin w;
    Open(w, "testplugin");
    const std::string file = fstest::Join("data", "abcdefghij");  // base name of 10 characters
    using fstest::InLocale;

    struct Case {
        std::string field;
        const char* unit;
        std::string expected;
    } cases[] = {
        {"Name", nullptr, "abcdefghij"},
        {"Length", nullptr, "10"},
        {"Length", "double", "20"},
        {"Big", nullptr, "5000000010"},
        {"Float", nullptr, InLocale("2.5", "2,5")},
        {"Date", nullptr, InLocale("10/03/2009", "10.03.2009")},
        {"OldDate", nullptr, InLocale("02/01/0987", "02.01.0987")},
        {"Time", nullptr, "07:04:09"},
        {"Bool", nullptr, "FALSE"},
        {"Choice", nullptr, "green"},
        {"Text", nullptr, "full text of abcdefghij"},
        // 2009-03-05 07:04:09 UTC; ctest runs this suite in the time zone UTC.
        {"Stamp", nullptr, InLocale("05/03/2009 07:04:09", "05.03.2009 07:04:09")},
        {"NoSuch", nullptr, ""},
        {"FileErr", nullptr, ""},
        {"Empty", nullptr, ""},
        {"Multi", nullptr, "line1\r\nline2"},
        {"Spaces", nullptr, "  padded  "},
        {"Unknown", nullptr, ""},  // a type code nobody knows gives no text
        {"Unterminated", nullptr, std::string(1023, 'x')},
        {"Units", "k bytes", "1"},
        {"Units", "0", "0"},
        {"Units", nullptr, "0"},
        {"Units", "nonsense", ""},  // no such unit: nothing, never another unit's value
        {"Negative", nullptr, "-42"},
        {"Zero", nullptr, "0"},
        {"Tiny", nullptr, InLocale("1.5E-7", "1,5E-7")},
        {"Huge", nullptr, InLocale("1.25E20", "1,25E20")},
        {"not a field", nullptr, ""},  // no such field: nothing, never field 0's value
        {"", nullptr, "abcdefghij"},  // no field named: field 0
    };
    for (const auto& c : cases) {
        std::string unit = c.unit ? c.unit : "";
        EXPECT_EQ(w.GetFieldValue(file, c.field, c.unit ? &unit : nullptr, false), c.expected)
            << c.field;
    }
    EXPECT_EQ(w.GetFieldValue("abc", "Bool", nullptr, false), "TRUE");  // 5 reads as true
}

// The machine-readable forms are the same in every locale (this suite runs in the C
// and the German one): ISO 8601 dates and times, a '.' in floating numbers.
TEST_F(WdxInfoTest, MachineReadableFormsIgnoreTheLocale) {
    fs::ContentPlugin w;
    Open(w, "testplugin");
    const std::string file = fstest::Join("data", "abcdefghij");
    using fs::ValueForm;
    struct Case {
        std::string field;
        ValueForm form;
        std::string expected;
    } cases[] = {
        {"Stamp", ValueForm::IsoUtc, "2009-03-05 07:04:09"},
        {"Stamp", ValueForm::IsoLocal, "2009-03-05 07:04:09"},  // the suite runs in UTC
        {"Date", ValueForm::IsoLocal, "2009-03-10"},
        {"OldDate", ValueForm::IsoUtc, "0987-01-02"},
        {"Time", ValueForm::IsoLocal, "07:04:09"},
        {"Float", ValueForm::IsoLocal, "2.5"},
        {"Huge", ValueForm::IsoUtc, "1.25E20"},
        {"Big", ValueForm::IsoLocal, "5000000010"},
        {"Bool", ValueForm::IsoLocal, "FALSE"},
        {"Name", ValueForm::IsoUtc, "abcdefghij"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(w.GetFieldValue(file, c.field, nullptr, false, c.form), c.expected) << c.field;
    if (plat::PathDelim() != '/') return;  // Windows takes its zone from the system, not TZ
    // In a zone half an hour off any whole hour, local and UTC part.
    fstest::SetEnv("TZ", "<+0530>-5:30");
    tzset();
    EXPECT_EQ(w.GetFieldValue(file, "Stamp", nullptr, false, ValueForm::IsoLocal), "2009-03-05 12:34:09");
    EXPECT_EQ(w.GetFieldValue(file, "Stamp", nullptr, false, ValueForm::IsoUtc), "2009-03-05 07:04:09");
    fstest::SetEnv("TZ", "UTC");
    tzset();
}

// UTC is computed, not asked of the system: it holds across leap days, the turn of
// the centuries and the earliest file time.
TEST(FileTimeToUtc, CalendarFields) {
    const std::pair<uint64_t, std::string> cases[] = {
        {0, "1601-01-01 00:00:00"},
        {(951782400ULL + 11644473600ULL) * 10000000ULL, "2000-02-29 00:00:00"},
        {(4107542399ULL + 11644473600ULL) * 10000000ULL + 9999999, "2100-02-28 23:59:59"},
        {(1236236649ULL + 11644473600ULL) * 10000000ULL, "2009-03-05 07:04:09"},
        {11644473600ULL * 10000000ULL - 10000000ULL, "1969-12-31 23:59:59"},
    };
    for (const auto& [fileTime, expected] : cases) {
        plat::LocalDateTime t{};
        ASSERT_TRUE(fs::FileTimeToUtc(fileTime, t));
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                      t.minute, t.second);
        EXPECT_EQ(text, expected) << fileTime;
    }
}

// Plug-ins that read UTF-16 tags out of files may hand the tag's byte order mark on in
// front of a wide text; the mark is no part of the value.
TEST_F(WdxInfoTest, AWideTextComesWithoutItsByteOrderMark) {
    fs::ContentPlugin w;
    Open(w, "testplugin_wide");
    const std::string name = "r\xC3\xA9sum\xC3\xA9.txt";  // résumé.txt
    const std::string file = fstest::Join("data", name);
    const std::pair<std::string, std::string> cases[] = {
        {"WMarked", name},                    // ft_stringw
        {"WMarkedText", "text of " + name},   // ft_fulltextw
        {"WName", name},                      // and a text without a mark loses nothing
    };
    for (const auto& [field, expected] : cases)
        EXPECT_EQ(w.GetFieldValue(file, field, nullptr, false), expected) << field;
}

TEST(FormatFloat, FifteenSignificantDigitsThenTheNotation) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {2.5, "2,5"},
        {-2.5, "-2,5"},
        {0.1 + 0.2, "0,3"},
        {100.0, "100"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.9, "1E15"},  // rounds to 16 integer digits: exponent
        {1e15, "1E15"},
        {123456789012345678.0, "1,23456789012346E17"},
        {1.23456789012345e-5, "0,0000123456789012345"},
        {0.00001, "0,00001"},
        {9.99999999999999e-6, "9,99999999999999E-6"},
        {0.0000099999999999999999, "0,00001"},  // rounds up into fixed range
        {1.5e-7, "1,5E-7"},
        {-1.25e20, "-1,25E20"},
        {1.0 / 3.0, "0,333333333333333"},
        {2.0 / 3.0 * 1e5, "66666,6666666667"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(fs::FormatFloat(value, ','), expected) << value;
    EXPECT_EQ(fs::FormatFloat(0.5, '.'), "0.5");
}

TEST_F(WdxInfoTest, FolderLosesItsTrailingDelimiter) {
    fs::ContentPlugin w;
    Open(w, "testplugin");
    const std::string folder = fstest::Join("data", "photos") + plat::PathDelim();
    EXPECT_EQ(w.GetFieldValue(folder, "Echo", nullptr, true), fstest::Join("data", "photos"));
    EXPECT_EQ(w.GetFieldValue(folder, "Echo", nullptr, false), folder);
}

TEST_F(WdxInfoTest, PluginMayWriteIntoTheNameItIsHanded) {
    // The plug-in fills 260 bytes of the name buffer after answering; short names,
    // folders and names longer than that buffer must all survive it.
    fs::ContentPlugin w;
    Open(w, "testplugin_scribble");
    const std::string folder = fstest::Join("data", "photos") + plat::PathDelim();
    const std::string longName = fstest::Join("data", std::string(300, 'n'));
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(w.GetFieldValue("a.txt", "Echo", nullptr, false), "a.txt");
        EXPECT_EQ(w.GetFieldValue(folder, "Echo", nullptr, true), fstest::Join("data", "photos"));
        EXPECT_EQ(w.GetFieldValue(longName, "Echo", nullptr, false), longName);
        EXPECT_EQ(w.GetFieldValue("", "Echo", nullptr, false), "");
    }
}

TEST_F(WdxInfoTest, TheSixtyFourBitBuildLoadsTheSixtyFourBitHalfOfAPair) {
    // pair.wdx is no library at all (a 32-bit build in a 64-bit host is as good as
    // none); pair.wdx64 beside it is the real plug-in.
    const bool win64 = WdxName("x") == "x.wdx64";
    fstest::WriteFile(dir_ / "pair.wdx", fstest::ReadFile(BinFile("notalibrary.wdx")));
    fstest::WriteFile(dir_ / "pair.wdx64", fstest::ReadFile(BinFile(WdxName("testplugin_single"))));
    fs::ContentPlugin w;
    EXPECT_EQ(w.Load("pair.wdx", dir_ / "pair.wdx", Params("x")), win64);
    EXPECT_EQ(w.LibraryPath, dir_ / "pair.wdx");  // the catalogued path stays as it is
    if (win64) {
        w.Loaded = true;
        w.ReadFields();
        EXPECT_EQ(w.GetFieldValue("x.txt", "Only", nullptr, false), "x.txt");
    }
    // Without its 64-bit half the catalogued file is loaded as it stands.
    fstest::WriteFile(dir_ / "alone.wdx", fstest::ReadFile(BinFile(WdxName("testplugin_single"))));
    fs::ContentPlugin alone;
    EXPECT_TRUE(alone.Load("alone.wdx", dir_ / "alone.wdx", Params("x")));
}

// A plug-in of one field answers that field only: a typo must not write its value
// where another field was meant.
TEST_F(WdxInfoTest, SingleFieldPluginAnswersItsFieldOnly) {
    fs::ContentPlugin w;
    Open(w, "testplugin_single");
    ASSERT_EQ(w.FieldNames.size(), 1u);
    EXPECT_EQ(w.GetFieldValue("x.txt", w.FieldNames[0], nullptr, false), "x.txt");
    EXPECT_EQ(w.GetFieldValue("x.txt", "Size", nullptr, false), "");
    EXPECT_TRUE(w.LastFieldUnknown);
}

TEST_F(WdxInfoTest, EnumerationStopsAtTheEndOfTheTable) {
    fs::ContentPlugin w;
    Open(w, "testplugin_many");
    EXPECT_EQ(w.LastField, fs::ContentPlugin::kMaxFields - 1);
    ASSERT_EQ(w.FieldNames.size(), size_t(fs::ContentPlugin::kMaxFields));
    EXPECT_EQ(w.FieldNames.back(), "F256");
    EXPECT_EQ(w.GetFieldValue("f", "F256", nullptr, false), "v256");
}

TEST_F(WdxInfoTest, LibrariesThatCannotServe) {
    fs::ContentPlugin missing;
    EXPECT_FALSE(missing.Load("m", BinFile("no_such_plugin.wdx"), Params("x")));
    fs::ContentPlugin text;
    EXPECT_FALSE(text.Load("t", BinFile("notalibrary.wdx"), Params("x")));
    text.ReadFields();
    EXPECT_EQ(text.FieldNames, fs::StringList{""});
    EXPECT_FALSE(text.FieldsRead);
    text.Unload(true);

    // Without a field list the library is released at once and never touched again.
    fs::ContentPlugin nofields;
    ASSERT_TRUE(nofields.Load("n", BinFile(WdxName("testplugin_nofields")), Params("x")));
    nofields.ReadFields();
    EXPECT_EQ(nofields.FieldNames, fs::StringList{""});
    EXPECT_FALSE(nofields.FieldsRead);
    EXPECT_EQ(nofields.Module, nullptr);
    std::string unit = "bytes";
    EXPECT_EQ(nofields.GetFieldValue("f", "Name", &unit, false), " ");
    nofields.ReadFields();
    nofields.Unload(true);
    EXPECT_EQ(Log().find("Unloading testplugin_nofields"), std::string::npos);

    fs::ContentPlugin novalue;
    Open(novalue, "testplugin_novalue");
    EXPECT_EQ(novalue.GetFieldValue("f", "Name", nullptr, false), " ");
}

TEST_F(WdxInfoTest, UnloadCallsTheHookOnlyWhenAsked) {
    fs::ContentPlugin quiet, told;
    Open(quiet, "testplugin");
    quiet.Unload(false);
    EXPECT_EQ(Log().find("Unloading"), std::string::npos);
    Open(told, "testplugin");
    told.Unload(true);
    EXPECT_NE(Log().find("Unloading testplugin\n"), std::string::npos);
    told.Unload(true);  // already released: nothing happens
}

}  // namespace
