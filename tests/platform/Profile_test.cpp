// The INI layer: reads answer as the profile functions do, writes replace in place,
// append where they must, and never leave a half-written file.
#include "PlatformFaults.h"
#include "Profile.h"
#include "TestSupport.h"
#include "TextUtil.h"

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

// What a value written with WriteString reads back as, with and without a file: the
// editor's preview runs a scheme from values it has not written.
TEST(ProfileRead, ReadBackGivesWhatAFileWouldGiveBack) {
    TempDir dir;
    const std::string ini = dir / "b.ini";
    const std::string values[] = {"plain", "\"quoted\"", "  \"padded\"  ", "'single'", "\"open",
                                  "\"a\" and \"b\"", "", "\"\"", std::string(2100, 'v')};
    for (const std::string& v : values) {
        profile::WriteString(ini, "S", "k", v);
        EXPECT_EQ(profile::ReadBack(v), profile::ReadString(ini, "S", "k", "<missing>")) << v;
    }
    EXPECT_EQ(profile::ReadBack("\"%N\""), "%N");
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
    // The 2047 of a read counts characters and never splits one.
    std::string wide;
    for (int i = 0; i < 3000; ++i) wide += "\xE6\x97\xA5";
    WriteFile(ini, "\xEF\xBB\xBF[S]\nK=" + wide + "\n");
    EXPECT_EQ(profile::ReadString(ini, "S", "K", ""), wide.substr(0, 3 * 2047));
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

namespace {

std::string Utf16Le(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t u : text) {
        bytes += char(u & 0xFF);
        bytes += char(u >> 8);
    }
    return bytes;
}

// Each encoding a settings file may come in is read, edited and written back in the
// same encoding, byte for byte.
TEST(ProfileEncoding, EditsKeepTheFileEncoding) {
    struct Case {
        const char* label;
        std::string before;
        std::string after;
    } cases[] = {
        {"UTF-8 with BOM",
         "\xEF\xBB\xBF[Main]\r\nName=\xE6\x97\xA5\xE6\x9C\xAC\r\n",
         "\xEF\xBB\xBF[Main]\r\nName=\xE6\x97\xA5\xE6\x9C\xAC\r\nNew=\xE2\x98\x83\r\n"},
        {"UTF-16 LE with BOM", Utf16Le(u"[Main]\r\nName=\u65E5\u672C\r\n"),
         Utf16Le(u"[Main]\r\nName=\u65E5\u672C\r\nNew=\u2603\r\n")},
#ifndef _WIN32
        // Linux: no mark means UTF-8 as it is.
        {"plain", "[Main]\nName=\xE6\x97\xA5\xE6\x9C\xAC\n",
         "[Main]\nName=\xE6\x97\xA5\xE6\x9C\xAC\nNew=\xE2\x98\x83\n"},
#endif
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string ini = dir / "enc.ini";
        WriteFile(ini, c.before);
        EXPECT_EQ(profile::ReadString(ini, "Main", "Name", ""), "\xE6\x97\xA5\xE6\x9C\xAC")
            << c.label;
        EXPECT_EQ(profile::ReadSections(ini), (fs::StringList{"Main"})) << c.label;
        profile::WriteString(ini, "Main", "New", "\xE2\x98\x83");
        EXPECT_EQ(ReadFile(ini), c.after) << c.label;
    }
}

// A file with a byte order mark keeps its first section: a second [Main] is never
// appended and the user's own settings answer.
TEST(ProfileEncoding, MarkedFileKeepsItsFirstSection) {
    TempDir dir;
    const std::string ini = dir / "bom.ini";
    WriteFile(ini, "\xEF\xBB\xBF[Main]\nRun=1\n");
    EXPECT_EQ(profile::ReadInteger(ini, "Main", "Run", 0), 1);
    profile::WriteString(ini, "Main", "Run", "0");
    EXPECT_EQ(ReadFile(ini), "\xEF\xBB\xBF[Main]\nRun=0\n");
}

#ifdef _WIN32
// A character the ANSI code page cannot hold turns the file into UTF-8 with a byte
// order mark; a value that fits leaves it in the code page (Wine: 1252).
TEST(ProfileEncoding, AnsiFileBecomesUtf8WhenACharacterDoesNotFit) {
    TempDir dir;
    const std::string ini = dir / "ansi.ini";
    WriteFile(ini, "[Main]\r\nName=caf\xE9\r\n");
    EXPECT_EQ(profile::ReadString(ini, "Main", "Name", ""), "caf\xC3\xA9");
    profile::WriteString(ini, "Main", "Other", "na\xC3\xAFve");
    EXPECT_EQ(ReadFile(ini), "[Main]\r\nName=caf\xE9\r\nOther=na\xEFve\r\n");
    profile::WriteString(ini, "Main", "Other", "\xE6\x97\xA5");
    EXPECT_EQ(ReadFile(ini), "\xEF\xBB\xBF[Main]\r\nName=caf\xC3\xA9\r\nOther=\xE6\x97\xA5\r\n");
}
#endif

// What the layer writes it reads back under the same name: a section name runs to
// the last ']' of its line, and a name with blanks around it is the trimmed name.
TEST(ProfileNames, WrittenSectionsReadBackUnderTheirNames) {
    struct Case {
        std::string written, read;
    } cases[] = {
        {"Photos [EXIF]", "Photos [EXIF]"},
        {"a]b", "a]b"},
        {"My scheme ", "My scheme"},
        {"[x]", "[x]"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string ini = dir / "names.ini";
        profile::WriteString(ini, c.written, "before", "%N");
        profile::WriteString(ini, c.written, "after", "!");
        EXPECT_EQ(profile::ReadSections(ini), (fs::StringList{c.read})) << c.written;
        EXPECT_EQ(profile::ReadString(ini, c.read, "before", ""), "%N") << c.written;
        EXPECT_EQ(profile::ReadString(ini, c.written, "after", ""), "!") << c.written;
        EXPECT_EQ(profile::ReadSectionKeys(ini, c.read), (fs::StringList{"before", "after"}));
    }
}

// A missing key goes right after the section's last key, ahead of the blank line
// and the comment that introduce the next section.
TEST(ProfileWrite, NewKeyStaysAboveTheNextSectionsComment) {
    TempDir dir;
    const std::string ini = dir / "c.ini";
    WriteFile(ini, "[Main]\nRun=0\n\n; schemes follow\n[Other]\nk=v\n");
    profile::WriteString(ini, "Main", "Language", "English.lng");
    EXPECT_EQ(ReadFile(ini),
              "[Main]\nRun=0\nLanguage=English.lng\n\n; schemes follow\n[Other]\nk=v\n");
    // A section without keys: the key comes right after its head.
    WriteFile(ini, "[Empty]\n\n; about B\n[B]\n");
    profile::WriteString(ini, "Empty", "k", "1");
    EXPECT_EQ(ReadFile(ini), "[Empty]\nk=1\n\n; about B\n[B]\n");
}

// One document is one read: edits on it reach the disk only when saved, and the next
// document sees the file as it is then.
TEST(ProfileDocument, OneReadPerOperation) {
    TempDir dir;
    const std::string ini = dir / "d.ini";
    WriteFile(ini, "[S]\na=1\n");
    profile::Document doc(ini);
    WriteFile(ini, "[S]\na=2\n");
    EXPECT_EQ(doc.ReadString("S", "a", ""), "1");  // as read when the operation began
    doc.WriteString("S", "b", "x");
    EXPECT_EQ(ReadFile(ini), "[S]\na=2\n");
    doc.Save();
    EXPECT_EQ(ReadFile(ini), "[S]\na=1\nb=x\n");
    EXPECT_EQ(profile::Document(ini).ReadString("S", "b", ""), "x");
}

// Language files are UTF-8 when they say so or when they are valid UTF-8.
TEST(ProfileDocument, LanguageFilesRecogniseUtf8WithoutAMark) {
    TempDir dir;
    const std::string lng = dir / "x.lng";
    WriteFile(lng, "[Button]\nButton1=\xC3\x9C" "bernehmen\n");
    const profile::Document doc(lng, profile::Document::NoMark::Utf8IfValid);
    EXPECT_EQ(doc.ReadString("Button", "Button1", ""), "\xC3\x9C" "bernehmen");
    EXPECT_EQ(doc.Encoding(), plat::TextEncoding::Utf8);
}

}  // namespace
