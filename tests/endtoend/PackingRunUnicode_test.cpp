// Names in any script through the host's entry points, and the listing's bytes in
// each [Main] ListingEncoding. On Windows (under Wine) the host's wide route
// (PackFilesW) and its ANSI route (PackFiles, ANSI code page 1252 here); on Linux the
// ANSI route, which carries UTF-8 and any other bytes a name holds.
#include "HostHarness.h"
#include "Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using fstest::PluginHost;
using fstest::ReadFile;
using fstest::WriteFile;

namespace {

const bool kWindows = plat::PathDelim() == '\\';
const std::string D(1, plat::PathDelim());

const std::string kBom = "\xEF\xBB\xBF";
// UTF-16 LE with BOM, from a literal.
std::string Utf16Bytes(const std::u16string& text) {
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out += char(c & 0xFF);
        out += char(c >> 8);
    }
    return out;
}

// Latin, Greek, CJK with a BMP symbol, and a character outside the BMP (U+1D11E).
const std::vector<std::string> kNames = {"résumé.txt", "Ελληνικά.txt", "日本 ☃.txt", "𝄞 clef.txt"};
const std::string kListing = "résumé.txt\r\nΕλληνικά.txt\r\n日本 ☃.txt\r\n𝄞 clef.txt\r\n";
const std::u16string kListing16 = u"résumé.txt\r\nΕλληνικά.txt\r\n日本 ☃.txt\r\n𝄞 clef.txt\r\n";

class UnicodeNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host_.loaded()) << "cannot load " << fstest::BinFile(fstest::WcxName());
        fstest::ShownMessages().clear();
        fstest::ScriptedAnswers().clear();
        fstest::MakeDir(dir_ / "tc");
        fstest::MakeDir(dir_ / "src");
        fstest::MakeDir(dir_ / "out");
        for (const std::string& n : kNames) WriteFile(dir_ / ("src/" + n), "x");
        UseEncoding("");
        host_.SetDefaultParams(dir_ / "tc/wcx_plugins.ini");
        host_.SetProcessDataProc(nullptr, nullptr);
        if (host_.SetProcessDataProcW) host_.SetProcessDataProcW(nullptr, nullptr);
    }

    // The settings with `ListingEncoding=value` (no key for an empty value) and a scheme
    // for the extension .lst writing each name, with `extra` keys.
    void UseEncoding(const std::string& value, const std::string& extra = "") {
        WriteFile(dir_ / "tc/Fieldscribe.ini",
                  "[Main]\n" + (value.empty() ? "" : "ListingEncoding=" + value + "\n") +
                      "RememberLast=0\nAssocSchemExt=1\nKnownPlugin=1\nRun=0\n"
                      "[PluginList]\ntestplugin.wdx=" +
                      fstest::BinFile(fstest::WdxName("testplugin")) + "\n");
        WriteFile(dir_ / "tc/Scheme.ini",
                  "[Names]\nExtension=.lst\nUse=c\nName=" + (extra.empty() ? "%N" : extra) + "\n" +
                      (extra.empty() ? "" : "SaveErrorLog=1\n"));
    }
    std::string Src() const { return dir_ / "src" + D; }
    // The path of an output file, which does not exist yet (no overwrite question).
    std::string Out(const std::string& name) const {
        const std::string path = dir_ / ("out/" + name);
        std::error_code ec;
        std::filesystem::remove(std::filesystem::u8path(path), ec);
        std::filesystem::remove(std::filesystem::u8path(path + "_ERROR.LOG"), ec);
        return path;
    }
    std::string Packed(const std::string& name) {
        const std::string target = dir_ / ("out/" + name);
        std::string bytes;
        if (!plat::ReadWholeFile(target, bytes)) ADD_FAILURE() << "no listing " << target;
        return bytes;
    }

    fstest::TempDir dir_;
    PluginHost host_;
};

struct EncodingCase {
    const char* setting;
    std::string expected;
};

TEST_F(UnicodeNames, WideRouteWritesEveryEncoding) {
    if (!kWindows) {
        // A Linux host would prefer wide entry points and pass names it cannot convert
        // (bytes that are not UTF-8) mangled: the plug-in has none there.
        EXPECT_EQ(host_.PackFilesW, nullptr);
        EXPECT_EQ(host_.SetProcessDataProcW, nullptr);
        return;
    }
    ASSERT_NE(host_.PackFilesW, nullptr);
    const EncodingCase cases[] = {
        {"", kBom + kListing},  // auto: these names do not fit code page 1252
        {"auto", kBom + kListing},
        {"no such encoding", kBom + kListing},
        {"utf8", kListing},
        {"UTF8BOM", kBom + kListing},
        {"utf16", Utf16Bytes(kListing16)},
        // Asked for by name: what the code page lacks becomes '?'.
        {"ansi", "r\xE9sum\xE9.txt\r\n????????.txt\r\n?? ?.txt\r\n?? clef.txt\r\n"},
    };
    for (const auto& c : cases) {
        UseEncoding(c.setting);
        // The target's own name is outside the code page too.
        EXPECT_EQ(host_.PackW(Out("目録.lst"), Src(), kNames), 0) << c.setting;
        EXPECT_EQ(Packed("目録.lst"), c.expected) << c.setting;
        EXPECT_TRUE(fstest::ShownMessages().empty()) << c.setting;
    }
}

TEST_F(UnicodeNames, AutoStaysInTheCodePageWhenEveryCharacterFits) {
    if (!kWindows) {
        // Linux: UTF-8 without BOM, whatever the names.
        EXPECT_EQ(host_.Pack(Out("list.lst"), Src(), {"résumé.txt", "a.txt"}), 0);
        EXPECT_EQ(Packed("list.lst"), "résumé.txt\r\na.txt\r\n");
        return;
    }
    // Through the wide route and through the ANSI route (code page bytes in, the
    // same bytes out, as before wide names existed).
    EXPECT_EQ(host_.PackW(Out("wide.lst"), Src(), {"résumé.txt", "a.txt"}), 0);
    EXPECT_EQ(Packed("wide.lst"), "r\xE9sum\xE9.txt\r\na.txt\r\n");
    EXPECT_EQ(host_.Pack(Out("ansi.lst"), Src(), {"r\xE9sum\xE9.txt", "a.txt"}), 0);
    EXPECT_EQ(Packed("ansi.lst"), "r\xE9sum\xE9.txt\r\na.txt\r\n");
    // The target's name in the code page too (not a UTF-8 name, so not made by Out).
    EXPECT_EQ(host_.Pack(dir_ / "out/caf\xE9.lst", Src(), {"a.txt"}), 0);
    EXPECT_EQ(Packed("café.lst"), "a.txt\r\n");
}

TEST_F(UnicodeNames, AnsiRouteOnLinuxCarriesUtf8AndOtherBytes) {
    if (kWindows) {
        // Covered with the code page above; here the ANSI route cannot carry CJK.
        EXPECT_NE(host_.PackFilesW, nullptr);
        return;
    }
    const EncodingCase cases[] = {
        {"", kListing},
        {"ansi", kListing},
        {"utf8", kListing},
        {"utf8bom", kBom + kListing},
        {"utf16", Utf16Bytes(kListing16)},
    };
    for (const auto& c : cases) {
        UseEncoding(c.setting);
        EXPECT_EQ(host_.Pack(Out("目録.lst"), Src(), kNames), 0) << c.setting;
        EXPECT_EQ(Packed("目録.lst"), c.expected) << c.setting;
    }
    // An old name in Latin-1 is not UTF-8: its bytes pass through unchanged.
    WriteFile(dir_ / "src/caf\xE9.txt", "x");
    UseEncoding("");
    EXPECT_EQ(host_.Pack(Out("latin1.lst"), Src(), {"caf\xE9.txt"}), 0);
    EXPECT_EQ(Packed("latin1.lst"), "caf\xE9.txt\r\n");
}

TEST_F(UnicodeNames, ErrorLogFollowsTheListing) {
    const std::vector<std::string> names = {"a.txt", "日本 ☃.txt"};
    WriteFile(dir_ / "src/a.txt", "x");
    const EncodingCase cases[] = {
        {"utf16", Utf16Bytes(u"a.txt\r\n日本 ☃.txt\r\n")},
        {"utf8bom", kBom + "a.txt\r\n日本 ☃.txt\r\n"},
        {"", kWindows ? kBom + "a.txt\r\n日本 ☃.txt\r\n" : "a.txt\r\n日本 ☃.txt\r\n"},
    };
    for (const auto& c : cases) {
        // The field is empty for every file, so every entry is an error.
        UseEncoding(c.setting, "@Mod=Empty@testplugin.wdx;%N");
        const int result = kWindows ? host_.PackW(Out("log.lst"), Src(), names)
                                    : host_.Pack(Out("log.lst"), Src(), names);
        EXPECT_EQ(result, 0) << c.setting;
        EXPECT_EQ(Packed("log.lst"), c.expected) << c.setting;
        EXPECT_EQ(Packed("log.lst_ERROR.LOG"), c.expected) << c.setting;
    }
    // A listing that fits the code page takes its log along, although the log alone
    // would too: both are decided together.
    UseEncoding("", "@Mod=Empty@testplugin.wdx;%N");
    EXPECT_EQ(host_.Pack(Out("ascii.lst"), Src(), {"a.txt"}), 0);
    EXPECT_EQ(Packed("ascii.lst"), "a.txt\r\n");
    EXPECT_EQ(Packed("ascii.lst_ERROR.LOG"), "a.txt\r\n");
}

// The host's progress callbacks get the names in their own form.
std::vector<std::u16string> g_wideSeen;
std::vector<std::string> g_ansiSeen;
int FS_STDCALL WideProgress(wcx::WideChar* name, int) {
    g_wideSeen.emplace_back(name);
    return 1;
}
int FS_STDCALL AnsiProgress(char* name, int) {
    g_ansiSeen.emplace_back(name);
    return 1;
}

TEST_F(UnicodeNames, ProgressNamesInTheCallbacksForm) {
    g_ansiSeen.clear();
    host_.SetProcessDataProc(nullptr, &AnsiProgress);
    EXPECT_EQ(host_.Pack(Out("a.lst"), Src(), {kWindows ? "r\xE9sum\xE9.txt" : "résumé.txt"}), 0);
    if (!kWindows) {
        EXPECT_EQ(g_ansiSeen, (std::vector<std::string>{Src() + "résumé.txt"}));
        return;
    }
    ASSERT_EQ(g_ansiSeen.size(), 1u);
    EXPECT_EQ(g_ansiSeen[0].substr(g_ansiSeen[0].size() - 10), "r\xE9sum\xE9.txt");
    // With a wide callback given, it gets every name, whatever the entry point.
    g_wideSeen.clear();
    host_.SetProcessDataProcW(nullptr, &WideProgress);
    EXPECT_EQ(host_.PackW(Out("w.lst"), Src(), {"日本 ☃.txt", "𝄞 clef.txt"}), 0);
    ASSERT_EQ(g_wideSeen.size(), 2u);
    EXPECT_EQ(g_wideSeen[0].substr(g_wideSeen[0].size() - 8), u"日本 ☃.txt");
    EXPECT_EQ(g_wideSeen[1].substr(g_wideSeen[1].size() - 11), u"𝄞 clef.txt");
}

TEST_F(UnicodeNames, PathsLongerThanMaxPath) {
    // A folder chain of 300 characters and more below the temporary folder.
    std::string deep = dir_ / "out";
    for (int i = 0; i < 6; ++i) deep += D + std::string(50, char('a' + i));
    fstest::MakeDir(deep);
    const std::string target = deep + D + "日本 list.lst";
    ASSERT_GT(target.size(), 300u);
    const int result = kWindows ? host_.PackW(target, Src(), {"résumé.txt"})
                                : host_.Pack(target, Src(), {"résumé.txt"});
    EXPECT_EQ(result, 0);
    std::string bytes;
    ASSERT_TRUE(plat::ReadWholeFile(target, bytes));
    EXPECT_EQ(bytes, kWindows ? "r\xE9sum\xE9.txt\r\n" : "résumé.txt\r\n");
    // The target exists now: the overwrite question finds it, and a No keeps it.
    fstest::ScriptedAnswers() = {plat::IdNo};
    EXPECT_EQ(kWindows ? host_.PackW(target, Src(), {"a.txt"}) : host_.Pack(target, Src(), {"a.txt"}),
              21);
    ASSERT_EQ(fstest::ShownMessages().size(), 1u);
    EXPECT_EQ(fstest::ShownMessages()[0].text, target + "\nFile exists, overwrite?");
}

TEST_F(UnicodeNames, WideProFormaEntryPoints) {
    if (!kWindows) {
        EXPECT_EQ(host_.OpenArchiveW, nullptr);
        return;
    }
    std::u16string name = u"日本.lst";
    wcx::tOpenArchiveDataW data{};
    data.ArcName = &name[0];
    data.OpenMode = 1;
    EXPECT_EQ(host_.OpenArchiveW(&data), nullptr);
    EXPECT_EQ(data.OpenResult, 14);
    EXPECT_EQ(data.ArcName, &name[0]);
    EXPECT_EQ(data.OpenMode, 1);
    EXPECT_EQ(host_.ProcessFileW(nullptr, 0, nullptr, nullptr), 13);
    EXPECT_EQ(host_.DeleteFilesW(&name[0], &name[0]), 24);
    host_.SetChangeVolProcW(nullptr, nullptr);
}

}  // namespace
