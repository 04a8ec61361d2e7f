// The INI layer: reads answer as the profile functions do, writes replace in place,
// append where they must, and never leave a half-written file.
#include "PlatformFaults.h"
#include "Profile.h"
#include "TestSupport.h"
#include "someStuff.h"

#include <gtest/gtest.h>

#include <utility>

using fstest::ReadFile;
using fstest::TempDir;
using fstest::WriteFile;

namespace {

TEST(ProfileRead, AnswersLikeTheProfileFunctions) {
    TempDir dir;
    const std::string ini = dir / "a.ini";
    WriteFile(ini,
              "orphan=outside\r\n"
              "[Main]\r\n"
              "  Plain =  value with blanks  \r\n"
              "Quoted=\"  kept  \"\r\n"
              "Single='x'\r\n"
              "Mixed=\"x'\r\n"
              "Empty=\r\n"
              "; comment=not a key\r\n"
              "dup=first\r\n"
              "DUP=second\r\n"
              "NoEquals\r\n"
              "[main]\r\n"
              "Plain=from the duplicate section\r\n"
              "Late=only here\r\n"
              "[Other]\r\n"
              "Plain=other");
    struct Case {
        std::string section, key, def, expected;
    } cases[] = {
        {"MAIN", "plain", "d", "value with blanks"},
        {"Main", "Quoted", "d", "  kept  "},
        {"Main", "Single", "d", "x"},
        {"Main", "Mixed", "d", "\"x'"},
        {"Main", "Empty", "d", ""},
        {"Main", "dup", "d", "first"},  // first match wins
        {"Main", "Late", "d", "d"},     // the duplicate section is never read
        {"Main", "Missing", "dflt", "dflt"},
        {"Nowhere", "Plain", "dflt", "dflt"},
        {"Other", "Plain", "d", "other"},  // last line without a line break
        {"", "orphan", "d", "d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(profile::ReadString(ini, c.section, c.key, c.def), c.expected)
            << c.section << "/" << c.key;
    EXPECT_EQ(profile::ReadSections(ini), (fs::StringList{"Main", "Other"}));
    EXPECT_EQ(profile::ReadSectionKeys(ini, "main"),
              (fs::StringList{"Plain", "Quoted", "Single", "Mixed", "Empty", "dup", "DUP", "NoEquals"}));
}

TEST(ProfileRead, IntegersDecimalHexOrDefault) {
    const std::pair<std::string, int> cases[] = {
        {"12", 12}, {"-7", -7}, {"0x1F", 31}, {"0X10", 16}, {"$ff", 255},
        {"0xFFFFFFFF", -1}, {"abc", 99}, {"", 99}, {"12abc", 99}, {"99999999999", 99}, {" 5 ", 5},
    };
    TempDir dir;
    const std::string ini = dir / "n.ini";
    for (const auto& [text, expected] : cases) {
        WriteFile(ini, "[S]\nN=" + text + "\n");
        EXPECT_EQ(profile::ReadInteger(ini, "S", "N", 99), expected) << text;
    }
}

TEST(ProfileRead, SurvivesFilesThatAreNotText) {
    TempDir dir;
    const std::string ini = dir / "b.ini";
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary += char(i * 7 % 256);
    binary += "\n[S]\nK=" + std::string(5000, 'v') + "\nZ=a" + std::string(1, '\0') + "b\n";
    WriteFile(ini, binary);
    EXPECT_EQ(profile::ReadString(ini, "S", "K", ""), std::string(2047, 'v'));
    EXPECT_EQ(profile::ReadString(ini, "S", "Z", ""), "a");
    EXPECT_EQ(profile::ReadString(dir / "missing.ini", "S", "K", "d"), "d");
    EXPECT_TRUE(profile::ReadSections(dir / "missing.ini").empty());
    WriteFile(ini, "");
    EXPECT_TRUE(profile::ReadSectionKeys(ini, "S").empty());
}

TEST(ProfileWrite, ReplacesInPlaceAppendsKeysAndSections) {
    TempDir dir;
    const std::string ini = dir / "w.ini";
    WriteFile(ini, "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    profile::WriteString(ini, "a", "X", "one");    // existing key keeps its spelling
    profile::WriteString(ini, "A", "new", "4");    // appended after the last key of A
    profile::WriteString(ini, "C", "k", "\"q\"");  // new section at the end
    EXPECT_EQ(ReadFile(ini),
              "[A]\r\nx=one\r\ny=2\r\nnew=4\r\n\r\n[B]\r\nz=3\r\n\r\n[C]\r\nk=\"q\"\r\n");
    EXPECT_EQ(profile::ReadString(ini, "C", "k", ""), "q");
    profile::EraseSection(ini, "b");
    EXPECT_EQ(profile::ReadSections(ini), (fs::StringList{"A", "C"}));
    EXPECT_FALSE(profile::SectionExists(ini, "B"));
    profile::EraseSection(ini, "never there");  // nothing to do, no error
}

TEST(ProfileWrite, CreatesAMissingFile) {
    TempDir dir;
    const std::string ini = dir / "new.ini";
    profile::WriteInteger(ini, "Main", "Run", 0);
    EXPECT_EQ(profile::ReadInteger(ini, "Main", "Run", 5), 0);
    EXPECT_EQ(profile::ReadSections(ini), (fs::StringList{"Main"}));
}

TEST(ProfileWrite, RefusedWriteNamesTheFileAndKeepsTheOldContents) {
    TempDir dir;
    const std::string missingFolder = dir / "no/such/folder/x.ini";
    try {
        profile::WriteString(missingFolder, "S", "K", "V");
        FAIL() << "a write into a missing folder must be refused";
    } catch (const profile::WriteError& e) {
        EXPECT_NE(std::string(e.what()).find(missingFolder), std::string::npos) << e.what();
    }
    // A folder that refuses new files (refused through the platform's seam, so root is
    // refused too) and a full disk: the old settings stay as they were.
    const std::string ini = dir / "s.ini";
    WriteFile(ini, "[S]\nK=old\n");
    for (const auto& [step, how] : {std::pair{plat::WriteStep::Create, plat::Refusal::AccessDenied},
                                    std::pair{plat::WriteStep::Write, plat::Refusal::DiskFull}}) {
        plat::RefuseWriteStep refuse(step, how, "s.ini");
        try {
            profile::WriteString(ini, "S", "K", "new");
            FAIL() << "a refused write must be an error";
        } catch (const profile::WriteError& e) {
            EXPECT_NE(std::string(e.what()).find(ini), std::string::npos) << e.what();
        }
        EXPECT_EQ(refuse.refusals(), 1);
        EXPECT_EQ(ReadFile(ini), "[S]\nK=old\n");
    }
}

}  // namespace

namespace {

TEST(ProfileWrite, UnchangedValueLeavesTheFileAlone) {
    fstest::TempDir dir;
    const std::string ini = dir / "same.ini";
    fstest::WriteFile(ini, "[Main]\nRun=0\n");
    fstest::SetReadOnly(ini, true);
    // Nothing to change: no write, so a file that refuses writes is no error.
    EXPECT_NO_THROW(profile::WriteString(ini, "main", "RUN", "0"));
    EXPECT_THROW(profile::WriteString(ini, "Main", "Run", "1"), profile::WriteError);
    fstest::SetReadOnly(ini, false);
    EXPECT_EQ(fstest::ReadFile(ini), "[Main]\nRun=0\n");
}

}  // namespace
