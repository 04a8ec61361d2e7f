// The packer plug-in loaded as a host loads it: start-up, pro-forma entry points and
// whole packing runs on real files, with scripted answers to its questions.
#include "HostHarness.h"
#include "Platform.h"
#include "Profile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <system_error>
#include <map>

using fstest::PluginHost;
using fstest::ReadFile;
using fstest::WriteFile;

namespace {

// Drives the packer plug-in through its host entry points and checks the files and messages it
// produces. The fixture builds a throw-away host folder with plug-in settings, a scheme file and a
// small source tree, then loads the settings through SetDefaultParams. Each test rewrites the
// settings and schemes it needs, scripts the answers to any message box, calls Pack and compares
// the written listing, the shown messages and the returned code. D is the platform's path
// delimiter as a one-character string, so expected names can be built the same way on every
// platform.
const std::string D(1, plat::PathDelim());

// A host folder with its settings, a scheme file and a small source tree:
//   src/a.txt  src/b.jpg  src/sub/  src/sub/c.txt  src/sub/deeper/  src/sub/deeper/d.txt
class PackingRun : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp stops the test before its body runs, so no test runs against a
        // plug-in that failed to load.
        ASSERT_TRUE(host_.loaded()) << "cannot load " << fstest::BinFile(fstest::WcxName());
        // Messages and scripted answers are global to the harness, so both are emptied here;
        // otherwise one test's leftovers would show up in, or answer for, the next.
        fstest::ShownMessages().clear();
        fstest::ScriptedAnswers().clear();
        fstest::MakeDir(dir_ / "tc");
        fstest::MakeDir(dir_ / "src/sub/deeper");
        fstest::MakeDir(dir_ / "out");
        // Every source file holds one byte; the plug-in field tests below still read a Length of 5
        // from the test plug-in.
        for (const char* f : {"src/a.txt", "src/b.jpg", "src/sub/c.txt", "src/sub/deeper/d.txt"})
            WriteFile(dir_ / f, "x");
        log_ = dir_ / "plugin.log";
        // The environment variable tells the test content plug-in where to log, which the loading
        // and unloading test reads back through Log().
        fstest::SetEnv("FSTEST_WDX_LOG", log_);
        // Settings must exist before SetDefaultParams, because start-up reads them and may rewrite
        // them.
        WriteSettings("");
        host_.SetDefaultParams(DefaultIni());
        // Clears the progress callback, so a run has none unless a test installs its own.
        host_.SetProcessDataProc(nullptr, nullptr);
    }
    void TearDown() override { fstest::UnsetEnv("FSTEST_WDX_LOG"); }

    std::string DefaultIni() const { return dir_ / "tc/wcx_plugins.ini"; }
    std::string Settings() const { return dir_ / "tc/Fieldscribe.ini"; }
    std::string Schemes() const { return dir_ / "tc/Scheme.ini"; }
    // The trailing delimiter matters: the progress test expects reported names to be Src() plus
    // the relative name with nothing in between.
    std::string Src() const { return dir_ / "src" + D; }
    std::string Out(const std::string& name) const { return dir_ / ("out/" + name); }
    // Returns an empty string if the log has not been written yet, since the result of
    // ReadWholeFile is ignored.
    std::string Log() const {
        std::string s;
        plat::ReadWholeFile(log_, s);
        return s;
    }

    // [Main] flags chosen so that the target's extension picks the scheme.
    void WriteSettings(const std::string& extraMain) {
        // The first of duplicate keys wins, so the extra keys go first.
        WriteFile(Settings(), "[Main]\n" + extraMain + "RememberLast=0\nAssocSchemExt=1\nKnownPlugin=1\nRun=0\n" +
                                  "[PluginList]\ntestplugin.wdx=" +
                                  fstest::BinFile(fstest::WdxName("testplugin")) + "\n");
    }
    // One scheme section; keys as a user would write them by hand.
    static std::string Section(const std::string& name, const std::map<std::string, std::string>& keys) {
        // Key order in the section follows the std::map, so keys come out sorted, not in the order
        // the caller wrote them.
        std::string s = "[" + name + "]\n";
        // Each value is wrapped in double quotes, so values with leading or trailing spaces, like
        // " | ", keep them.
        for (const auto& [k, v] : keys) s += k + "=\"" + v + "\"\n";
        return s;
    }
    void WriteSchemes(const std::string& text) { WriteFile(Schemes(), text); }

    const std::vector<std::string> all_ = {"a.txt",        "b.jpg", "sub" + D, "sub" + D + "c.txt",
                                           "sub" + D + "deeper" + D, "sub" + D + "deeper" + D + "d.txt"};
    fstest::TempDir dir_;
    PluginHost host_;
    std::string log_;
};

// Packer capabilities are checked as one fixed number, and each archive-reading entry point is
// checked for the fixed code it returns with null or dummy arguments.
TEST_F(PackingRun, ProFormaEntryPoints) {
    EXPECT_EQ(host_.GetPackerCaps(), 279);
    char name[] = "x.lst";
    wcx::tOpenArchiveData data{};
    data.ArcName = name;
    data.OpenMode = 1;
    data.CmtBufSize = 77;
    // OpenArchive returns no handle and reports its refusal only through OpenResult.
    EXPECT_EQ(host_.OpenArchive(&data), nullptr);
    EXPECT_EQ(data.OpenResult, 14);
    // The fields the host filled in are checked unchanged, so the refusal writes OpenResult alone.
    EXPECT_EQ(data.ArcName, name);
    EXPECT_EQ(data.OpenMode, 1);
    EXPECT_EQ(data.CmtBufSize, 77);
    EXPECT_EQ(host_.ReadHeader(nullptr, nullptr), 13);
    EXPECT_EQ(host_.ProcessFile(nullptr, 0, nullptr, nullptr), 13);
    EXPECT_EQ(host_.CloseArchive(nullptr), 0);
    EXPECT_EQ(host_.DeleteFiles(name, name), 24);
}

TEST_F(PackingRun, StartUpCreatesSettingsAndDropsTheHandedOverScheme) {
    fstest::TempDir fresh;
    // Start-up puts its settings beside the ini path the host hands over; in an empty folder it
    // creates them with defaults.
    host_.SetDefaultParams(fresh / "wcx_plugins.ini");
    const std::string created = fresh / "Fieldscribe.ini";
    ASSERT_TRUE(plat::FileExists(created));
    const std::string text = ReadFile(created);
    for (const char* key : {"RememberLast=1", "CheckBeforeSave=1", "Run=0", "Language=English.lng"})
        EXPECT_NE(text.find(key), std::string::npos) << key << " in\n" << text;

    // A RunTemp section together with Run=1 in the settings is the handed-over scheme state that
    // start-up must clear.
    WriteSchemes(Section("Keep", {{"Use", "c"}}) + Section("RunTemp", {{"Use", "c"}}));
    WriteFile(Settings(), "[Main]\nRun=1\n");
    host_.SetDefaultParams(DefaultIni());
    // After start-up RunTemp is gone, other sections like Keep survive, and Run is reset to 0.
    EXPECT_EQ(ReadFile(Schemes()).find("RunTemp"), std::string::npos);
    EXPECT_NE(ReadFile(Schemes()).find("[Keep]"), std::string::npos);
    EXPECT_NE(ReadFile(Settings()).find("Run=0"), std::string::npos);
}

TEST_F(PackingRun, StartUpSwallowsSettingsThatCannotBeWritten) {
    // A folder that does not exist, and a settings file that is read-only: the host
    // hears nothing, and nothing is half written.
    host_.SetDefaultParams(dir_ / "no/such/folder/wcx_plugins.ini");
    // In a missing folder no settings file is created, and start-up neither fails nor shows a
    // message.
    EXPECT_FALSE(plat::FileExists(dir_ / "no/such/folder/Fieldscribe.ini"));

    WriteFile(Settings(), "[Main]\nRun=1\n");
    fstest::SetReadOnly(Settings(), true);
    host_.SetDefaultParams(DefaultIni());
    // Write access is restored before the checks so that the temporary folder can be removed even
    // if an expectation fails.
    fstest::SetReadOnly(Settings(), false);
    EXPECT_EQ(ReadFile(Settings()), "[Main]\nRun=1\n");
    EXPECT_TRUE(fstest::ShownMessages().empty());
}

TEST_F(PackingRun, WritesThroughSymbolicLinksReachTheFilesTheyName) {
    // Settings, scheme file and listing each a link into another folder: every write
    // updates the file the link names, and the links stay links.
    fstest::MakeDir(dir_ / "real");
    // The real settings start with Run=1 so that start-up has something to rewrite through the
    // link.
    WriteFile(dir_ / "real/Fieldscribe.ini", "[Main]\nRun=1\nRememberLast=0\nAssocSchemExt=1\nKnownPlugin=1\n"
                                             "[PluginList]\ntestplugin.wdx=" +
                                                 fstest::BinFile(fstest::WdxName("testplugin")) + "\n");
    WriteFile(dir_ / "real/Scheme.ini", Section("List", {{"Use", "c"}, {"Name", "%N"}, {"Extension", ".lst"}}) +
                                            Section("RunTemp", {{"Use", "c"}}));
    WriteFile(dir_ / "real/list.lst", "old listing");
    // The same error_code is reused by every filesystem call below; each call sets it anew.
    std::error_code ec;
    std::remove(Settings().c_str());
    std::filesystem::create_symlink(dir_ / "real/Fieldscribe.ini", Settings(), ec);
    // Only the first link decides whether links are possible here; once one succeeds, a failing
    // later link is an error, not a skip.
    if (ec) GTEST_SKIP() << "no symbolic links here";
    std::remove(Schemes().c_str());
    std::filesystem::create_symlink(dir_ / "real/Scheme.ini", Schemes(), ec);
    ASSERT_FALSE(ec);
    // The target itself is a link to an existing listing, so the run asks to overwrite, and the
    // scripted Yes below answers that question.
    std::filesystem::create_symlink(dir_ / "real/list.lst", Out("list.lst"), ec);
    ASSERT_FALSE(ec);

    host_.SetDefaultParams(DefaultIni());  // writes Run=0 and drops RunTemp
    fstest::ScriptedAnswers().push_back(plat::IdYes);  // overwrite the listing
    EXPECT_EQ(host_.Pack(Out("list.lst"), Src(), {"a.txt"}), 0);

    for (const std::string& link : {Settings(), Schemes(), Out("list.lst")})
        EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(link, ec))) << link;
    EXPECT_NE(ReadFile(dir_ / "real/Fieldscribe.ini").find("Run=0"), std::string::npos);
    EXPECT_EQ(ReadFile(dir_ / "real/Scheme.ini").find("RunTemp"), std::string::npos);
    // The real file now holds the new listing: one line for a.txt with CRLF.
    EXPECT_EQ(ReadFile(dir_ / "real/list.lst"), "a.txt\r\n");
}

struct ListingCase {
    const char* what;
    std::map<std::string, std::string> keys;  // scheme keys besides Extension
    std::string expected;                     // listing bytes; "" = no file
};

// Each case writes a scheme named Case with Extension .lst and packs the whole tree into
// out/list.lst; the extension alone picks the scheme, because the settings set AssocSchemExt.
TEST_F(PackingRun, ListingsFromSchemes) {
    const std::string S = D;
    const ListingCase cases[] = {
        {"names only, folders without lines", {{"Use", "c"}, {"Name", "%N"}},
         "a.txt\r\nb.jpg\r\nsub" + S + "c.txt\r\nsub" + S + "deeper" + S + "d.txt\r\n"},
        {"folder lines", {{"Use", "ck"}, {"Name", "%M"}, {"DirectoryText", "<%N>"}},
         "a.txt\r\nb.jpg\r\n<sub" + S + ">\r\nc.txt\r\n<sub" + S + "deeper" + S + ">\r\nd.txt\r\n"},
        {"header and footer", {{"Use", "agc"}, {"Name", "%I %O"}, {"Header", "== %O =="}, {"footer", "end%%"}},
         "== list ==\r\n1 a\r\n2 b\r\n4 c\r\n6 d\r\nend%"},
        {"depth 0", {{"Use", "cl"}, {"Name", "%N"}, {"RecursionDepth", "0"}}, "a.txt\r\nb.jpg\r\n"},
        {"a negative depth is no limit", {{"Use", "cl"}, {"Name", "%N"}, {"RecursionDepth", "-1"}},
         "a.txt\r\nb.jpg\r\nsub" + S + "c.txt\r\nsub" + S + "deeper" + S + "d.txt\r\n"},
        {"depth 1", {{"Use", "ckl"}, {"Name", "%N"}, {"DirectoryText", "%N"}, {"RecursionDepth", "1"}},
         "a.txt\r\nb.jpg\r\nsub" + S + "\r\nsub" + S + "c.txt\r\nsub" + S + "deeper" + S + "\r\n"},
        {"extension filter", {{"Use", "ci"}, {"Name", "%N"}, {"ExtensionList", "JPG|png"}}, "b.jpg\r\n"},
        {"plug-in field with divider",
         {{"Use", "chd"}, {"divider", " | "}, {"Name", "%M"}, {"between", "@Mod=Length@testplugin.wdx"}},
         " | a.txt | 5\r\n | b.jpg | 5\r\n | c.txt | 5\r\n | d.txt | 5\r\n"},
        {"numbering", {{"Use", "c"}, {"Name", "%M"}, {"AddCounter", "1"}, {"CounterLength", "3"}, {"CounterPos", "1"}},
         "000 a.txt\r\n001 b.jpg\r\n002 c.txt\r\n003 d.txt\r\n"},
        {"numbering with a negative width pads nothing",
         {{"Use", "c"}, {"Name", "%M"}, {"AddCounter", "1"}, {"CounterLength", "-1"}, {"CounterPos", "1"}},
         "0 a.txt\r\n1 b.jpg\r\n2 c.txt\r\n3 d.txt\r\n"},
        {"numbering after with a negative width",
         {{"Use", "c"}, {"Name", "%M"}, {"AddCounter", "1"}, {"CounterLength", "-7"}, {"CounterPos", "2"}},
         "a.txt 0\r\nb.jpg 1\r\nc.txt 2\r\nd.txt 3\r\n"},
        {"a huge width pads to a listing line's bound",
         {{"Use", "c"}, {"Name", "%M"}, {"AddCounter", "1"}, {"CounterLength", "2147483647"}, {"CounterPos", "1"}},
         std::string(5119, '0') + "0 a.txt\r\n" + std::string(5119, '0') + "1 b.jpg\r\n" +
             std::string(5119, '0') + "2 c.txt\r\n" + std::string(5119, '0') + "3 d.txt\r\n"},
        {"numbering after, with header and footer",
         {{"Use", "acgh"}, {"Header", "H"}, {"footer", "F"}, {"divider", ";"}, {"Name", "%M"}, {"AddCounter", "1"}, {"CounterPos", "2"}},
         "H;0\r\n;a.txt;1\r\n;b.jpg;2\r\n;c.txt;3\r\n;d.txt;4\r\nF;5\r\n"},
        {"interval text", {{"Use", "cj"}, {"Name", "%M"}, {"divider", "x"}, {"AdditionalText", "--%T"}, {"IntervalNbr", "2"}},
         "a.txt\r\nb.jpg\r\n--\tc.txt\r\nd.txt\r\n"},
        {"interval text needs a divider", {{"Use", "cj"}, {"Name", "%M"}, {"AdditionalText", "--"}, {"IntervalNbr", "1"}},
         "a.txt\r\nb.jpg\r\nc.txt\r\nd.txt\r\n"},
        {"empty-field marker after the plug-in name",
         {{"Use", "c"}, {"Name", "@Mod=Name@testplugin.wdx/IFE/"}}, "a.txt\r\nb.jpg\r\nc.txt\r\nd.txt\r\n"},
        {"empty-field marker in lower case", {{"Use", "c"}, {"Name", "@Mod=Length@testplugin.wdx/ife/;!"}},
         "5!\r\n5!\r\n5!\r\n5!\r\n"},
        {"missing plug-in", {{"Use", "ci"}, {"Name", "@Mod=Name@nowhere.wdx;!"}, {"ExtensionList", "jpg"}},
         "the wanted plugin is missing!\r\n"},
        {"empty lines left out", {{"Use", "c"}, {"Name", "@Mod=Empty@testplugin.wdx;x"}, {"DoNotWriteEmpty", "1"}}, ""},
    };
    // Cases share one target. Each case removes the target first, so no overwrite question comes
    // up, since no answers are scripted.
    for (const auto& c : cases) {
        std::map<std::string, std::string> keys = c.keys;
        keys["Extension"] = ".lst";
        WriteSchemes(Section("Case", keys));
        const std::string target = Out("list.lst");
        std::remove(target.c_str());
        fstest::ShownMessages().clear();
        EXPECT_EQ(host_.Pack(target, Src(), all_), 0) << c.what;
        // The streamed message is built only when the expectation fails, so the [0] index is read
        // only when a message exists.
        EXPECT_TRUE(fstest::ShownMessages().empty()) << c.what << ": " << fstest::ShownMessages()[0].text;
        // An empty expectation means the run must not create the target at all, as in the case
        // that leaves out empty lines.
        if (c.expected.empty()) {
            EXPECT_FALSE(plat::FileExists(target)) << c.what;
            continue;
        }
        std::string got;
        plat::ReadWholeFile(target, got);
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

// A name holding a line break stays one numbered line; the interval text and every
// later number stay where the scheme puts them.
TEST_F(PackingRun, ALineBreakInANameNeverSplitsItsLine) {
    WriteSchemes(Section("Case", {{"Use", "cj"}, {"Extension", ".lst"}, {"Name", "%M"}, {"divider", "x"},
                                  {"AdditionalText", "--"}, {"IntervalNbr", "2"}, {"AddCounter", "1"},
                                  {"CounterPos", "1"}}));
    const std::string target = Out("list.lst");
    // The names need not exist on disk: each becomes one line. \n, \r and the \r\n pair inside a
    // name are each replaced by a control picture character instead of breaking the line.
    EXPECT_EQ(host_.Pack(target, Src(), {"one\ntwo.txt", "cr\rlf\r\n.txt", "plain.txt"}), 0);
    std::string got;
    plat::ReadWholeFile(target, got);
    // The control pictures are not in a Windows code page: there "auto" writes UTF-8
    // with its byte order mark.
    const std::string mark = D == "\\" ? "\xEF\xBB\xBF" : "";
    // Counter 0 and 1 go before the first two names with the x divider; after two lines the
    // interval text "--" goes before the third line, numbered 2.
    EXPECT_EQ(got, mark + "0xone\xE2\x90\x8Atwo.txt\r\n1xcr\xE2\x90\x8Dlf\xE2\x90\x8D\xE2\x90\x8A.txt\r\n"
                   "--2xplain.txt\r\n");
}

TEST_F(PackingRun, TargetTakesTheSchemeExtension) {
    const std::pair<std::string, std::string> cases[] = {
        {"html", "list.html"}, {".html", "list.html"}};
    // Both spellings of the extension, with and without the dot, must give the same target name.
    for (const auto& [ext, name] : cases) {
        // .wcx matches no scheme, so the remembered LastScheme Web is used, and its Extension
        // renames list.wcx.
        WriteSettings("RememberLast=1\nLastScheme=Web\n");
        WriteSchemes(Section("Web", {{"Use", "c"}, {"Name", "%N"}, {"Extension", ext}}));
        EXPECT_EQ(host_.Pack(Out("list.wcx"), Src(), {"a.txt"}), 0) << ext;
        EXPECT_EQ(ReadFile(Out(name)), "a.txt\r\n") << ext;
        // The renamed file replaces the packed name: list.wcx is never created.
        EXPECT_FALSE(plat::FileExists(Out("list.wcx")));
        std::remove(Out(name).c_str());
    }
    // Only the file name's extension changes: a folder that looks like an extension or
    // holds a double dot stays where it is.
    fstest::MakeDir(dir_ / "out/a.wcx");
    fstest::MakeDir(dir_ / "out/my..dir");
    WriteSchemes(Section("Web", {{"Use", "c"}, {"Name", "%N"}, {"Extension", "txt"}}));
    // The upper-case WCX is replaced too, and the folder a.wcx keeps its name.
    EXPECT_EQ(host_.Pack(Out("a.wcx/list.WCX"), Src(), {"a.txt"}), 0);
    EXPECT_TRUE(plat::FileExists(Out("a.wcx/list.txt")));
    EXPECT_EQ(host_.Pack(Out("my..dir/list.wcx"), Src(), {"a.txt"}), 0);
    EXPECT_TRUE(plat::FileExists(Out("my..dir/list.txt")));
    // No extension on the target: its name stays.
    EXPECT_EQ(host_.Pack(Out("plain"), Src(), {"a.txt"}), 0);
    // Extension txt is not added to a name without an extension: the listing is written under
    // plain.
    EXPECT_TRUE(plat::FileExists(Out("plain")));
}

TEST_F(PackingRun, OverwriteQuestion) {
    WriteSchemes(Section("Case", {{"Use", "c"}, {"Name", "%N"}, {"Extension", ".lst"}}));
    const std::string target = Out("list.lst");
    const struct {
        int answer;
        int result;
        std::string contents;
    } cases[] = {{plat::IdNo, 21, "old"}, {plat::IdCancel, 21, "old"}, {plat::IdYes, 0, "a.txt\r\n"}};
    for (const auto& c : cases) {
        WriteFile(target, "old");
        fstest::ShownMessages().clear();
        // Exactly one answer is scripted per run, matching the single question each run is
        // expected to ask.
        fstest::ScriptedAnswers() = {c.answer};
        EXPECT_EQ(host_.Pack(target, Src(), {"a.txt"}), c.result);
        ASSERT_EQ(fstest::ShownMessages().size(), 1u);
        EXPECT_EQ(fstest::ShownMessages()[0].text, target + "\nFile exists, overwrite?");
        EXPECT_EQ(fstest::ShownMessages()[0].caption, target);
        // The flags combine the Yes/No/Cancel buttons with the question icon.
        EXPECT_EQ(fstest::ShownMessages()[0].flags, unsigned(plat::MsgYesNoCancel | plat::MsgIconQuestion));
        EXPECT_EQ(ReadFile(target), c.contents);
    }
}

// The scheme's extension renames the target (weird.lst -> weird.html): the question
// is about the file that would be replaced, the renamed one, and names it; the name
// the host passed plays no part. A No keeps the user's own edits of it.
TEST_F(PackingRun, OverwriteQuestionWhenTheSchemeRenamesTheTarget) {
    WriteSettings("RememberLast=1\nLastScheme=HTML\n");
    WriteSchemes(Section("HTML", {{"Use", "c"}, {"Name", "<li>%N</li>"}, {"Extension", ".html"}}));
    const std::string packed = Out("weird.lst");
    const std::string target = Out("weird.html");

    // Only the packed name exists: nothing is replaced, so nothing is asked.
    WriteFile(packed, "packed");
    fstest::ShownMessages().clear();
    // The scripted No must stay unused: no question is asked, since the renamed file does not
    // exist yet.
    fstest::ScriptedAnswers() = {plat::IdNo};
    EXPECT_EQ(host_.Pack(packed, Src(), {"a.txt"}), 0);
    EXPECT_TRUE(fstest::ShownMessages().empty()) << fstest::ShownMessages()[0].text;
    EXPECT_EQ(ReadFile(target), "<li>a.txt</li>\r\n");
    // The file under the name the host passed is left as it was; the listing goes to weird.html.
    EXPECT_EQ(ReadFile(packed), "packed");

    // The renamed target exists, the packed name not: asked about the renamed one.
    std::remove(packed.c_str());
    const struct {
        int answer;
        int result;
        std::string contents;
    } cases[] = {{plat::IdNo, 21, "my edits"}, {plat::IdCancel, 21, "my edits"}, {plat::IdYes, 0, "<li>b.jpg</li>\r\n"}};
    for (const auto& c : cases) {
        WriteFile(target, "my edits");
        fstest::ShownMessages().clear();
        fstest::ScriptedAnswers() = {c.answer};
        EXPECT_EQ(host_.Pack(packed, Src(), {"b.jpg"}), c.result);
        ASSERT_EQ(fstest::ShownMessages().size(), 1u);
        EXPECT_EQ(fstest::ShownMessages()[0].text, target + "\nFile exists, overwrite?");
        EXPECT_EQ(fstest::ShownMessages()[0].caption, target);
        EXPECT_EQ(ReadFile(target), c.contents);
        // The packed name is never created, whatever the answer.
        EXPECT_FALSE(plat::FileExists(packed));
    }
}

TEST_F(PackingRun, RefusalsAndTheirMessages) {
    struct {
        const char* what;
        std::string settings, schemes;
        int result;
        std::string text, caption;
        unsigned flags;
    } cases[] = {
        {"no scheme for the extension", "", Section("Other", {{"Use", "c"}, {"Extension", ".txt"}}), 0,
         "You have to Configure the Plugin", "Warning", plat::MsgIconWarning},
        {"remembered scheme without a name", "RememberLast=1\n", Section("Other", {{"Use", "c"}}), 21,
         "You have to Configure the Plugin", "Warning", plat::MsgIconWarning},
        {"scheme writes nothing", "", Section("Case", {{"Extension", ".lst"}, {"Name", "%N"}}), 21,
         "The scheme you want to use will not write any information to the destination file...",
         "Operation Aborted", plat::MsgIconError},
        {"two schemes share the extension", "",
         Section("A", {{"Use", "c"}, {"Extension", ".lst"}}) + Section("B", {{"Use", "c"}, {"Extension", ".LST"}}),
         0, "You have to Configure the Plugin", "Warning", plat::MsgIconWarning},
    };
    for (const auto& c : cases) {
        // Each case starts from rewritten settings and schemes, so cases do not depend on one
        // another.
        WriteSettings(c.settings);
        WriteSchemes(c.schemes);
        fstest::ShownMessages().clear();
        EXPECT_EQ(host_.Pack(Out("list.lst"), Src(), {"a.txt"}), c.result) << c.what;
        ASSERT_EQ(fstest::ShownMessages().size(), 1u) << c.what;
        EXPECT_EQ(fstest::ShownMessages()[0].text, c.text) << c.what;
        EXPECT_EQ(fstest::ShownMessages()[0].caption, c.caption) << c.what;
        EXPECT_EQ(fstest::ShownMessages()[0].flags, c.flags) << c.what;
        EXPECT_FALSE(plat::FileExists(Out("list.lst"))) << c.what;
    }
}

// A header and footer from files beside the scheme file: longer than any scheme value,
// through the header codes, with the scheme's escaping for their values. A file that
// cannot be read stops the run before anything is written, with a message naming it.
TEST_F(PackingRun, HeaderAndFooterFromFilesBesideTheSchemeFile) {
    // HeaderFile and FooterFile are resolved against the scheme file's folder (tc), and the
    // HeaderFile wins over the plain Header value.
    WriteSchemes(Section("Page", {{"Use", "acg"}, {"Extension", ".lst"}, {"Name", "<li>%N</li>"},
                                  {"Escape", "html"}, {"Header", "not used"},
                                  {"HeaderFile", "page/head.html"}, {"FooterFile", "foot.html"}}));
    fstest::MakeDir(dir_ / "tc/page");
    const std::string longText(3000, 'h');
    // In the header file %O gives the target's name without extension and %L a CRLF; the raw \n in
    // the file is copied through as it is.
    WriteFile(dir_ / "tc/page/head.html", "<title>%O</title>\n" + longText + "%L<ul>");
    WriteFile(dir_ / "tc/foot.html", "</ul>%%");
    WriteFile(dir_ / "src/x&y.txt", "x");
    // The & in the target name and in x&y.txt checks that the html escaping reaches both the
    // header codes and the name lines.
    EXPECT_EQ(host_.Pack(Out("list&.lst"), Src(), {"x&y.txt"}), 0);
    EXPECT_TRUE(fstest::ShownMessages().empty()) << fstest::ShownMessages()[0].text;
    EXPECT_EQ(ReadFile(Out("list&.lst")),
              "<title>list&amp;</title>\n" + longText + "\r\n<ul>\r\n<li>x&amp;y.txt</li>\r\n</ul>%");

    // What a name leads to decides, not how it is spelled: each refused at once (a FIFO
    // would block the open, a device read without end), the reason named.
    fstest::MakeDir(dir_ / "tc/folder.html");
    // One byte over 1 MiB, to hit the size limit exactly.
    WriteFile(dir_ / "tc/big.html", std::string(1024 * 1024 + 1, 'b'));
#ifndef _WIN32
    ASSERT_EQ(mkfifo((dir_ / "tc/hf.fifo").c_str(), 0600), 0);
    // A link inside the scheme's folder that resolves to a device outside it: the folder check
    // comes first, so the reason given is "outside".
    ASSERT_EQ(symlink("/dev/zero", (dir_ / "tc/zero.html").c_str()), 0);
    ASSERT_EQ(symlink((dir_ / "src/a.txt").c_str(), (dir_ / "tc/page.html").c_str()), 0);
    // A link to the source folder, so src/a.txt passes through a linked folder that leads outside.
    ASSERT_EQ(symlink((dir_ / "src").c_str(), (dir_ / "tc/src").c_str()), 0);
#endif
    struct Case {
        const char* what;
        std::string headerFile;
        std::string named;
        const char* reason;
    } refused[] = {
        {"missing", "page/none.html", "\"page/none.html\"", "was not found"},
        {"outside the scheme's folder", "../src/a.txt", "\"../src/a.txt\"", "is outside the scheme's folder"},
        {"absolute", dir_ / "tc/foot.html", "\"" + (dir_ / "tc/foot.html") + "\"", "must be given relative"},
        {"a folder", "folder.html", "\"folder.html\"", "is not a regular file"},
        {"1 MiB and a byte", "big.html", "\"big.html\"", "is larger than 1 MiB"},
#ifdef _WIN32
        {"a device", "CON", "\"CON\"", "is not a regular file"},
        {"a device in a folder", "page/nul.html", "\"page/nul.html\"", "is not a regular file"},
#else
        {"a FIFO", "hf.fifo", "\"hf.fifo\"", "is not a regular file"},
        {"a device through a link", "zero.html", "\"zero.html\"", "is outside the scheme's folder"},
        {"a link to a file outside", "page.html", "\"page.html\"", "is outside the scheme's folder"},
        {"a link to a folder outside", "src/a.txt", "\"src/a.txt\"", "is outside the scheme's folder"},
#endif
    };
    for (const Case& c : refused) {
        // Name %N replaces the earlier html line, and only a HeaderFile key is set, to isolate the
        // refusal.
        WriteSchemes(Section("Page", {{"Use", "acg"}, {"Extension", ".lst"}, {"Name", "%N"},
                                      {"HeaderFile", c.headerFile}}));
        fstest::ShownMessages().clear();
        // The watchdog lives for one loop pass, so a run that blocks on a FIFO or a device is
        // reported under this case's name instead of hanging the suite.
        const fstest::Watchdog watchdog(10, std::string("a packing run with a header file: ") + c.what);
        // 21 is the same result as the other aborted runs, and nothing may be written before the
        // refusal.
        EXPECT_EQ(host_.Pack(Out("refused.lst"), Src(), {"a.txt"}), 21) << c.what;
        ASSERT_EQ(fstest::ShownMessages().size(), 1u) << c.what;
        EXPECT_NE(fstest::ShownMessages()[0].text.find(c.named), std::string::npos)
            << c.what << ": " << fstest::ShownMessages()[0].text;
        EXPECT_NE(fstest::ShownMessages()[0].text.find(c.reason), std::string::npos)
            << c.what << ": " << fstest::ShownMessages()[0].text;
        EXPECT_EQ(fstest::ShownMessages()[0].caption, "Operation Aborted") << c.what;
        EXPECT_EQ(fstest::ShownMessages()[0].flags, unsigned(plat::MsgIconError)) << c.what;
        EXPECT_FALSE(plat::FileExists(Out("refused.lst"))) << c.what;
    }
}

TEST_F(PackingRun, HandedOverSchemeIsUsedWhenNoExtensionMatches) {
    // Run=1 marks a handed-over scheme, and LastScheme Other is also remembered.
    WriteSettings("Run=1\nRememberLast=1\nLastScheme=Other\n");
    WriteSchemes(Section("Other", {{"Use", "c"}, {"Name", "other %N"}}) +
                 Section("RunTemp", {{"Use", "c"}, {"Name", "temp %N"}}));
    EXPECT_EQ(host_.Pack(Out("list.wcx"), Src(), {"a.txt"}), 0);
    // RunTemp beats the remembered scheme: the listing uses "temp". SetDefaultParams is not called
    // again here, so RunTemp has not been dropped.
    EXPECT_EQ(ReadFile(Out("list.wcx")), "temp a.txt\r\n");
}

// Shared with Progress, a plain function with no state of its own; the test resets all three
// before installing the callback.
int g_calls = 0;
int g_stopAt = 0;
std::vector<std::string> g_seen;
// Records each reported name and returns 0 on the g_stopAt-th call, 1 otherwise. Traced with
// g_stopAt 2: the a.txt call returns 1 and the b.jpg call returns 0.
int FS_STDCALL Progress(char* name, int size) {
    g_seen.push_back(name);
    // Every report is expected to give a size of 0.
    EXPECT_EQ(size, 0);
    return ++g_calls == g_stopAt ? 0 : 1;
}

TEST_F(PackingRun, ProgressCallbackCanStopTheWalk) {
    WriteSchemes(Section("Case", {{"Use", "cg"}, {"Name", "%N"}, {"footer", "END"}, {"Extension", ".lst"}}));
    g_calls = 0;
    g_stopAt = 2;
    g_seen.clear();
    // A non-null handle is passed with the callback; the callback does not read it.
    host_.SetProcessDataProc(reinterpret_cast<void*>(-1), &Progress);
    // The names x and y do not exist; the walk must stop before it reaches them.
    EXPECT_EQ(host_.Pack(Out("list.lst"), Src(), {"a.txt", "b.jpg", "sub" + D + "c.txt", "x", "y"}), 0);
    // The stop cuts the walk after b.jpg, but the footer is still written and the run still
    // returns 0.
    EXPECT_EQ(ReadFile(Out("list.lst")), "a.txt\r\nb.jpg\r\nEND");
    // Names are reported as full paths: the source folder plus the relative name.
    EXPECT_EQ(g_seen, (std::vector<std::string>{Src() + "a.txt", Src() + "b.jpg"}));
}

TEST_F(PackingRun, ErrorLogNamesEntriesWithEmptyFields) {
    WriteSchemes(Section("Case", {{"Use", "c"}, {"Name", "@Mod=Empty@testplugin.wdx;%N"}, {"SaveErrorLog", "1"},
                                  {"Extension", ".lst"}}));
    // The plug-in's Empty field is empty for every entry, so each entry ends up in the error log.
    EXPECT_EQ(host_.Pack(Out("list.lst"), Src(), {"a.txt", "sub" + D + "c.txt"}), 0);
    EXPECT_EQ(ReadFile(Out("list.lst")), "a.txt\r\nsub" + D + "c.txt\r\n");
    // The error log is named after the target with _ERROR.LOG appended, and lists each entry with
    // its relative path, one per line.
    EXPECT_EQ(ReadFile(Out("list.lst_ERROR.LOG")), "a.txt\r\nsub" + D + "c.txt\r\n");
}

TEST_F(PackingRun, ListingThatCannotBeWrittenIsAnErrorAndLeavesTheOldFile) {
    WriteSchemes(Section("Case", {{"Use", "c"}, {"Name", "%N"}, {"Extension", ".lst"}}));
    // A target in a folder that does not exist returns 16, with no question asked.
    EXPECT_EQ(host_.Pack(Out("missing/list.lst"), Src(), {"a.txt"}), 16);

    const std::string target = Out("list.lst");
    WriteFile(target, "old");
    fstest::SetReadOnly(target, true);
    fstest::ScriptedAnswers() = {plat::IdYes};
    // Even after a Yes to overwriting, a target that cannot be opened for writing returns 16 and
    // keeps its old contents.
    EXPECT_EQ(host_.Pack(target, Src(), {"a.txt"}), 16);
    fstest::SetReadOnly(target, false);
    EXPECT_EQ(ReadFile(target), "old");
}

// A target whose name is as long as the file system allows (255 characters) is
// written like any other.
TEST_F(PackingRun, ATargetWithTheLongestNameIsWritten) {
    WriteSchemes(Section("Case", {{"Use", "c"}, {"Name", "%N"}, {"Extension", ".lst"}}));
    // 251 characters plus .lst make 255.
    const std::string target = Out(std::string(251, 'n') + ".lst");
    EXPECT_EQ(host_.Pack(target, Src(), {"a.txt", "b.jpg"}), 0);
    std::string got;
    // The read must succeed, since a cut-down name would leave nothing to read at this path.
    EXPECT_TRUE(plat::ReadWholeFile(target, got));
    EXPECT_EQ(got, "a.txt\r\nb.jpg\r\n");
}

TEST_F(PackingRun, PlugInsAreLoadedWithTheHostsParametersAndUnloadedAsListed) {
    // UnloadingFile names a list of plug-ins to unload after the run; the list sits in the
    // settings folder.
    WriteSettings("UnloadingFile=unload.txt\n");
    // The list holds the name in capitals, so the match does not depend on case, and an unrelated
    // entry does not stop the match.
    WriteFile(dir_ / "tc/unload.txt", "other.wdx\r\nTESTPLUGIN.WDX\r\n");
    WriteSchemes(Section("Case", {{"Use", "c"}, {"Name", "@Mod=Name@testplugin.wdx->R"}, {"Extension", ".lst"}}));
    EXPECT_EQ(host_.Pack(Out("list.lst"), Src(), {"a.txt"}), 0);
    // The ->R suffix writes the field right-aligned, padded on the left with spaces.
    EXPECT_EQ(ReadFile(Out("list.lst")), "      a.txt\r\n");
    const std::string log = Log();
    // The plug-in is loaded with fixed parameters and an ini path of contplug.ini in the settings
    // folder.
    EXPECT_NE(log.find("SetDefaultParams testplugin size=272 lo=40 hi=1 ini=" + (dir_ / "tc/contplug.ini")),
              std::string::npos) << log;
    EXPECT_NE(log.find("Unloading testplugin"), std::string::npos) << log;

    WriteSettings("");
    // The log is emptied so the second run's absence of unloading can be seen.
    fstest::WriteFile(log_, "");
    EXPECT_EQ(host_.Pack(Out("list2.lst"), Src(), {"a.txt"}), 0);
    // Without UnloadingFile the plug-in stays loaded after the run.
    EXPECT_EQ(Log().find("Unloading"), std::string::npos);
}

TEST_F(PackingRun, PlugInThatFailsToLoad) {
    WriteFile(Settings(), "[Main]\nRememberLast=0\nAssocSchemExt=1\nKnownPlugin=1\n[PluginList]\nbroken.wdx=" +
                              fstest::BinFile("notalibrary.wdx") + "\n");
    WriteSchemes(Section("Case", {{"Use", "c"}, {"Name", "@Mod=Name@broken.wdx;%M"}, {"Extension", ".lst"}}));
    EXPECT_EQ(host_.Pack(Out("list.lst"), Src(), {"a.txt"}), 0);
    // Loading fails without a message and the run still returns 0; the missing-plug-in text stands
    // in for the field, and the name follows it.
    EXPECT_EQ(ReadFile(Out("list.lst")), "the wanted plugin is missinga.txt\r\n");
}

// Total Commander's installer puts the zip into plugins\wcx\Fieldscribe\ and the zip's
// fileprops folder into plugins\wdx\fileprops\. With no settings of the plug-in's yet,
// loading it sets up the starter schemes and catalogues fileprops from where it was
// installed, so the first pack into list.lst writes a listing without a word; a
// scheme's Extension renames the target (list.lst with CSV writes list.csv).
TEST(TotalCommanderInstall, AFirstPackWritesAListing) {
    fstest::TempDir dir;
    // Folders laid out as the host's installer puts them; the plug-in is loaded from its installed
    // copy, not from the build folder.
    const std::string wcxFolder = dir / "tc/plugins/wcx/Fieldscribe" + D;
    const std::string wdxFolder = dir / "tc/plugins/wdx/fileprops" + D;
    const std::string profileFolder = dir / "profile" + D;
    for (const std::string& f : {wcxFolder, wdxFolder, profileFolder, dir / "src/sub", dir / "out"})
        fstest::MakeDir(f);
    std::error_code error;
    std::filesystem::copy_file(fstest::BinFile(fstest::WcxName()), wcxFolder + fstest::WcxName(), error);
    ASSERT_FALSE(error) << error.message();
    // The zip's fileprops folder holds both widths, the 32-bit one under the catalogued name.
    for (const char* name : {"fileprops.wdx", "fileprops.wdx64"}) {
        // The same test library is copied under both names.
        std::filesystem::copy_file(fstest::BinFile(fstest::WdxName("fileprops")), wdxFolder + name, error);
        ASSERT_FALSE(error) << error.message();
    }
    WriteFile(dir / "src/a.txt", "abc");
    WriteFile(dir / "src/sub/b.txt", "b");
    {
        // The block scope unloads this host before the second host below loads the same file.
        PluginHost host(wcxFolder + fstest::WcxName());
        ASSERT_TRUE(host.loaded());
        fstest::ShownMessages().clear();
        fstest::ScriptedAnswers().clear();
        // The profile folder is empty, so start-up creates the settings and starter schemes and
        // catalogues fileprops.wdx from the installation's wdx folder.
        host.SetDefaultParams(profileFolder + "wcx.ini");
        const std::string settings = profileFolder + "Fieldscribe.ini";
        EXPECT_EQ(profile::ReadString(settings, "PluginList", "fileprops.wdx", ""), wdxFolder + "fileprops.wdx");
        EXPECT_EQ(profile::ReadString(settings, "Main", "LastScheme", ""), "Paths");
        EXPECT_TRUE(profile::SectionExists(profileFolder + "Scheme.ini", "CSV"));

        const std::string src = dir / "src" + D;
        const std::vector<std::string> names = {"a.txt", "sub" + D, "sub" + D + "b.txt"};
        const auto pack = [&](const std::string& target) {
            // The wide entry point is used when the plug-in exports it, otherwise the narrow one.
            return host.PackFilesW ? host.PackW(target, src, names) : host.Pack(target, src, names);
        };
        EXPECT_EQ(pack(dir / "out/list.lst"), 0);
        EXPECT_TRUE(fstest::ShownMessages().empty()) << fstest::ShownMessages()[0].text;
        // With the starter scheme Paths, folders get a line of their own, so sub/ appears before
        // sub/b.txt.
        EXPECT_EQ(ReadFile(dir / "out/list.lst"), "a.txt\r\nsub" + D + "\r\nsub" + D + "b.txt\r\n");

        // The CSV scheme chosen in the dialog: its extension renames the target.
        profile::WriteString(settings, "Main", "LastScheme", "CSV");
        EXPECT_EQ(pack(dir / "out/data.lst"), 0);
        EXPECT_FALSE(plat::FileExists(dir / "out/data.lst"));
        const std::string csv = ReadFile(dir / "out/data.csv");
        EXPECT_NE(csv.find("path,size,modified\r\n"), std::string::npos) << csv;
        // a.txt holds three bytes, so its size column reads 3; the modified time is not compared.
        EXPECT_NE(csv.find("a.txt,3,"), std::string::npos) << csv;
        EXPECT_TRUE(fstest::ShownMessages().empty());
    }

    // Settings the user already has stay as they are: no starter scheme is added.
    fstest::TempDir mine;
    // Existing user settings without a PluginList section, to check that start-up neither adds a
    // starter scheme nor catalogues plug-ins.
    WriteFile(mine / "Scheme.ini", "[Mine]\nUse=c\nName=\"%N!\"\n");
    WriteFile(mine / "Fieldscribe.ini", "[Main]\nLastScheme=Mine\n");
    PluginHost host(wcxFolder + fstest::WcxName());
    host.SetDefaultParams(mine / "wcx.ini");
    EXPECT_EQ(ReadFile(mine / "Scheme.ini"), "[Mine]\nUse=c\nName=\"%N!\"\n");
    EXPECT_EQ(profile::ReadString(mine / "Fieldscribe.ini", "Main", "LastScheme", ""), "Mine");
    // No PluginList keys are written for an existing profile, not even fileprops.
    EXPECT_EQ(profile::ReadSectionKeys(mine / "Fieldscribe.ini", "PluginList").size(), 0u);
}

}  // namespace
