// The [Main] options of Fieldscribe.ini: defaults, cuts, the keys written back and
// the ones left alone, and where the scheme file is.
#include "Settings.h"
#include "Platform.h"
#include "PlatformFaults.h"
#include "Profile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using fs::StringList;
using fs::SettingsFile;
using fstest::ReadFile;
using fstest::TempDir;
using fstest::WriteFile;

namespace {

// Builds a SettingsFile that points at `file` without reading it; each test then reads, writes or
// resolves paths against that name.
SettingsFile SettingsAt(const std::string& file) {
    SettingsFile ini;
    ini.FileName = file;
    return ini;
}

// The state ReadSettings leaves when it finds no usable key: RememberLast and CheckBeforeSave on,
// every other flag off, Language "English.lng" and every other text empty. SCOPED_TRACE tags each
// failure with `what`, so a loop over inputs shows which one broke.
void ExpectDefaults(const SettingsFile& s, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(s.RememberLast);
    EXPECT_TRUE(s.CheckBeforeSave);
    EXPECT_FALSE(s.Run);
    EXPECT_FALSE(s.AssocSchemExt);
    EXPECT_FALSE(s.KnownPlugin);
    EXPECT_FALSE(s.VerifyWdx);
    EXPECT_FALSE(s.MaskEditBox);
    EXPECT_FALSE(s.DisableEditBoxCompletly);
    EXPECT_EQ(s.Language, "English.lng");
    EXPECT_EQ(s.Wdx_lng, "");
    EXPECT_EQ(s.WdxFolder, "");
    EXPECT_EQ(s.LastScheme, "");
    EXPECT_EQ(s.SchemeFile, "");
    EXPECT_EQ(s.TCIni, "");
    EXPECT_EQ(s.UnloadingFile, "");
}

TEST(SettingsRead, FilesWithoutUsableKeysGiveTheDefaults) {
    std::string binary;
    // 3000 bytes cycling through all 256 values (131 is odd, so i * 131 mod 256 reaches each of
    // them), including NULs, CRs and LFs.
    for (int i = 0; i < 3000; ++i) binary += char((i * 131) % 256);
    // The last case gives flags that are not whole numbers: "yes", empty, "true" and "1x" all keep
    // the default, so RememberLast=yes stays true and Run=true stays false.
    const std::pair<const char*, std::string> files[] = {
        {"empty file", ""},
        {"other sections only", "[Other]\nRememberLast=0\nLanguage=German.lng\n"},
        {"empty section", "[Main]\n"},
        {"binary", binary},
        {"flags that are not numbers",
         "[Main]\nRememberLast=yes\nCheckBeforeSave=\nRun=true\nKnownPlugin=1x\n"},
    };
    TempDir dir;
    // Each case overwrites the same file before reading, so no case sees the bytes of the one
    // before it.
    for (const auto& [what, bytes] : files) {
        const std::string file = dir / "Fieldscribe.ini";
        WriteFile(file, bytes);
        SettingsFile s = SettingsAt(file);
        s.ReadSettings();
        ExpectDefaults(s, what);
    }
    // A name with no file behind it must read like an empty file.
    SettingsFile missing = SettingsAt(dir / "absent.ini");
    missing.ReadSettings();
    ExpectDefaults(missing, "missing file");
}

TEST(SettingsRead, ReadsEveryKeyIgnoringCaseAndCutsLongTexts) {
    TempDir dir;
    const std::string file = dir / "Fieldscribe.ini";
    const std::string longPath(300, 'p');
    // CR LF line ends, and section and key names in any case. Run=0x10 is read as hexadecimal 16
    // and AssocSchemExt=-1 as set, so any nonzero number counts as true.
    WriteFile(file,
              "[main]\r\n"
              "rememberlast=0\r\n"
              "CHECKBEFORESAVE=0\r\n"
              "Run=0x10\r\n"
              "AssocSchemExt=-1\r\n"
              "KnownPlugin=1\r\n"
              "VerifyWdx=2\r\n"
              "MaskEditBox=1\r\n"
              "DisableEditBoxCompletly=1\r\n"
              "Wdx_lng=deutsch\r\n"
              "WdxFolder=\"  %COMMANDER_PATH%\\wdx  \"\r\n"
              "LastScheme=" + longPath + "\r\n"
              "Language=French.lng\r\n"
              "SchemeFile=my.ini\r\n"
              "TCIni=wincmd.ini\r\n"
              "UnloadingFile=unload.txt\r\n");
    SettingsFile s = SettingsAt(file);
    s.ReadSettings();
    EXPECT_FALSE(s.RememberLast);
    EXPECT_FALSE(s.CheckBeforeSave);
    EXPECT_TRUE(s.Run);  // hexadecimal 16
    EXPECT_TRUE(s.AssocSchemExt);
    EXPECT_TRUE(s.KnownPlugin);
    EXPECT_TRUE(s.VerifyWdx);
    EXPECT_TRUE(s.MaskEditBox);
    EXPECT_TRUE(s.DisableEditBoxCompletly);
    // Wdx_lng keeps only its first four characters: "deutsch" becomes "deut".
    EXPECT_EQ(s.Wdx_lng, "deut");
    // The enclosing double quotes are removed, while the spaces inside them stay.
    EXPECT_EQ(s.WdxFolder, "  %COMMANDER_PATH%\\wdx  ");
    // The 300-character value is cut to 259.
    EXPECT_EQ(s.LastScheme, std::string(259, 'p'));
    EXPECT_EQ(s.Language, "French.lng");
    EXPECT_EQ(s.SchemeFile, "my.ini");
    EXPECT_EQ(s.TCIni, "wincmd.ini");
    EXPECT_EQ(s.UnloadingFile, "unload.txt");
}

TEST(SettingsRead, StartsFromEmptyTexts) {
    TempDir dir;
    const std::string file = dir / "Fieldscribe.ini";
    WriteFile(file, "[Main]\nLanguage=\n");
    SettingsFile s = SettingsAt(file);
    // Stale values are set first; every text without a key must end up empty, so ReadSettings
    // replaces the old state instead of merging into it.
    s.LastScheme = s.TCIni = s.WdxFolder = s.SchemeFile = s.UnloadingFile = "stale";
    s.Wdx_lng = "st";
    s.ReadSettings();
    EXPECT_EQ(s.LastScheme + s.TCIni + s.WdxFolder + s.SchemeFile + s.UnloadingFile + s.Wdx_lng, "");
    EXPECT_EQ(s.Language, "");  // present but empty is not missing
    // Reading leaves the file name it read from unchanged.
    EXPECT_EQ(s.FileName, file);
}

// Only eleven keys follow [Main], in this fixed order. SchemeFile, UnloadingFile, Wdx_lng and
// DisableEditBoxCompletly are set here but never written. LastScheme is written with its outer
// spaces. RememberLast is never set here and is written as 0, so a SettingsFile that was never
// read holds false there, unlike the true that ReadSettings gives.
TEST(SettingsWrite, WritesElevenKeysInOrderOnAFreshFile) {
    TempDir dir;
    SettingsFile s = SettingsAt(dir / "Fieldscribe.ini");
    s.SetLastScheme("  HTML list  ");
    s.SetLanguage("English.lng");
    s.WdxFolder = "%COMMANDER_PATH%";
    s.SetTCIni("wincmd.ini");
    s.KnownPlugin = true;
    s.CheckBeforeSave = true;
    s.Run = true;
    s.SchemeFile = "never.ini";
    s.UnloadingFile = "never.txt";
    s.Wdx_lng = "neve";
    s.DisableEditBoxCompletly = true;
    s.WriteSettings();
    EXPECT_EQ(fs::SplitLines(ReadFile(s.FileName)),
              (StringList{"[Main]", "LastScheme=  HTML list  ", "Language=English.lng",
                          "WdxFolder=%COMMANDER_PATH%", "TCIni=wincmd.ini", "KnownPlugin=1",
                          "AssocSchemExt=0", "CheckBeforeSave=1", "RememberLast=0", "VerifyWdx=0",
                          "Run=1", "MaskEditBox=0"}));
}

// Keys that are never written keep their exact bytes, including quotes, spaces around '=', a
// four-plus-character Wdx_lng and 0x1. The existing "run" line is rewritten in place under its
// lowercase name. Written keys that were missing are appended in write order at the end of [Main],
// before [PluginList], which stays as it was.
TEST(SettingsWrite, LeavesTheHandKeptKeysExactlyAsTheyWere) {
    TempDir dir;
    const std::string file = dir / "Fieldscribe.ini";
    const std::string before =
        "[Main]\r\n"
        "SchemeFile = 'schemes\\odd name.ini'\r\n"
        "UnloadingFile=\"unload me.txt\"\r\n"
        "Wdx_lng=deutsch\r\n"
        "DisableEditBoxCompletly=0x1\r\n"
        "run=1\r\n"
        "Language=German.lng\r\n"
        "[PluginList]\r\n"
        "a.wdx=c:\\a.wdx\r\n";
    WriteFile(file, before);
    SettingsFile s = SettingsAt(file);
    s.ReadSettings();
    s.Run = false;
    s.WriteSettings();
    const StringList lines = fs::SplitLines(ReadFile(file));
    EXPECT_EQ(lines,
              (StringList{"[Main]", "SchemeFile = 'schemes\\odd name.ini'",
                          "UnloadingFile=\"unload me.txt\"", "Wdx_lng=deutsch",
                          "DisableEditBoxCompletly=0x1", "run=0", "Language=German.lng",
                          "LastScheme=", "WdxFolder=", "TCIni=", "KnownPlugin=0", "AssocSchemExt=0",
                          "CheckBeforeSave=1", "RememberLast=1", "VerifyWdx=0", "MaskEditBox=0",
                          "[PluginList]", "a.wdx=c:\\a.wdx"}));
}

// The flags are set opposite to their read defaults, so a written 0 must read back as false and
// not as a missing key.
TEST(SettingsWrite, WhatIsWrittenReadsBack) {
    TempDir dir;
    SettingsFile w = SettingsAt(dir / "Fieldscribe.ini");
    w.SetLastScheme("Scheme One");
    w.SetLanguage("Italiano.lng");
    w.WdxFolder = "List_Of_Path_In_Ini_File";
    w.SetTCIni(dir / "wincmd.ini");
    w.KnownPlugin = w.AssocSchemExt = w.VerifyWdx = w.MaskEditBox = true;
    w.CheckBeforeSave = w.RememberLast = w.Run = false;
    w.WriteSettings();
    SettingsFile r = SettingsAt(w.FileName);
    r.ReadSettings();
    EXPECT_EQ(r.LastScheme, "Scheme One");
    EXPECT_EQ(r.Language, "Italiano.lng");
    EXPECT_EQ(r.WdxFolder, "List_Of_Path_In_Ini_File");
    EXPECT_EQ(r.TCIni, dir / "wincmd.ini");
    EXPECT_TRUE(r.KnownPlugin && r.AssocSchemExt && r.VerifyWdx && r.MaskEditBox);
    EXPECT_FALSE(r.CheckBeforeSave || r.RememberLast || r.Run);
}

// Reading in a missing folder gives the defaults without throwing; only the write fails.
TEST(SettingsWrite, ARefusedWriteNamesTheFile) {
    TempDir dir;
    SettingsFile s = SettingsAt(dir / "no/such/folder/Fieldscribe.ini");
    s.ReadSettings();
    ExpectDefaults(s, "settings in a missing folder");
    try {
        s.WriteSettings();
        FAIL() << "a write into a missing folder must be refused";
    } catch (const profile::WriteError& e) {
        // The error message must contain the full settings path.
        EXPECT_NE(std::string(e.what()).find(s.FileName), std::string::npos) << e.what();
    }
    // A folder that refuses the new file, and a disk that fills up while writing it:
    // the settings that were there stay, byte for byte.
    SettingsFile kept = SettingsAt(dir / "Fieldscribe.ini");
    WriteFile(kept.FileName, "[Main]\nRun=1\n");
    kept.ReadSettings();
    kept.Run = false;
    // For each fault, whether creation is refused with access denied or the disk fills during the
    // write, the write throws. The fault fires exactly once, and the old file keeps
    // "[Main]\nRun=1\n".
    for (const auto& [step, how] : {std::pair{plat::WriteStep::Create, plat::Refusal::AccessDenied},
                                    std::pair{plat::WriteStep::Write, plat::Refusal::DiskFull}}) {
        plat::RefuseWriteStep refuse(step, how, "Fieldscribe.ini");
        EXPECT_THROW(kept.WriteSettings(), profile::WriteError);
        EXPECT_EQ(refuse.refusals(), 1);
        EXPECT_EQ(ReadFile(kept.FileName), "[Main]\nRun=1\n");
    }
}

// The setters cut at 259 characters (400 x's and the 401-character text both become 259 x's, so
// the 'y' is lost) and leave short text alone. They also write nothing, so no file exists
// afterwards.
TEST(SettingsSetters, CutTo259AndLeaveTheFileAlone) {
    TempDir dir;
    SettingsFile s = SettingsAt(dir / "Fieldscribe.ini");
    const std::string longText(400, 'x');
    s.SetLastScheme(longText);
    s.SetLanguage(longText + "y");
    s.SetTCIni("short");
    EXPECT_EQ(s.LastScheme, std::string(259, 'x'));
    EXPECT_EQ(s.Language, std::string(259, 'x'));
    EXPECT_EQ(s.TCIni, "short");
    EXPECT_FALSE(plat::FileExists(s.FileName));
}

// GetSchemeFile gives "-1" for an empty SchemeFile and otherwise the stored value.
// ResolveSchemeFile gives the settings folder plus "Scheme.ini" when the value is empty, joins a
// relative name onto that folder, and returns an absolute path as it is; "my.ini" with settings in
// dir/cfg gives dir/cfg/my.ini.
TEST(SchemeFilePath, ResolvesAgainstTheSettingsFolder) {
    TempDir dir;
    const std::string settings = dir / "cfg/Fieldscribe.ini";
    const std::string folder = dir / "cfg/";
    const std::string absolute = dir / "elsewhere/schemes.ini";
    struct Case {
        std::string schemeFile, marker, resolved;
    } cases[] = {
        {"", "-1", folder + "Scheme.ini"},
        {"-1", "-1", folder + "Scheme.ini"},  // the marker itself counts as empty
        {"my.ini", "my.ini", folder + "my.ini"},
        {fstest::Join("sub", "s.ini"), fstest::Join("sub", "s.ini"), fstest::Join(folder, "sub/s.ini")},
        {absolute, absolute, absolute},
    };
    // A fresh SettingsFile for each case, so no SchemeFile carries over.
    for (const auto& c : cases) {
        SettingsFile s = SettingsAt(settings);
        s.SchemeFile = c.schemeFile;
        EXPECT_EQ(s.GetSchemeFile(), c.marker) << c.schemeFile;
        EXPECT_EQ(s.ResolveSchemeFile(), c.resolved) << c.schemeFile;
    }
}

TEST(SchemeFilePath, ReadFromTheFileAndNeverCut) {
    // A cut would name another file: the path reaches its file whole.
    TempDir dir;
    const std::string file = dir / "Fieldscribe.ini";
    // The platform's separator as a one-character string, so the expected paths match on each
    // system.
    const std::string d(1, plat::PathDelim());
    // Both expected paths are longer than 259 characters, which the setters would cut: a
    // 300-character relative name joined onto the folder, and an absolute path through a
    // 300-character folder, which comes back unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(300, 'n'), dir.path() + d + std::string(300, 'n')},
        {dir.path() + d + std::string(300, 'a') + d + "Scheme.ini",  // absolute
         dir.path() + d + std::string(300, 'a') + d + "Scheme.ini"},
    };
    for (const auto& [value, expected] : cases) {
        WriteFile(file, "[Main]\nSchemeFile=" + value + "\n");
        SettingsFile s = SettingsAt(file);
        s.ReadSettings();
        EXPECT_EQ(s.ResolveSchemeFile(), expected);
    }
}

}  // namespace
