// The editor page's preview, played through the scripted view with the listing
// engine's own source: what a scheme as typed lists for a sample folder, the mistakes
// it names, a slow plug-in that never holds up typing or closing, and a preview that
// leaves every file and setting as it found them.
#include "DialogStory.h"
#include "FirstUse.h"
#include "PreviewRun.h"
#include "DirectoryReader.h"
#include "TextCodec.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

using fs::ConfigForm;
using fs::StringList;
using fstest::WriteFile;

namespace {

const std::string kMore = "\xE2\x80\xA6";  // "…"

class Preview : public fstest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        fstest::MakeDir(Sample());
        WriteFile(Sample() + D + "a.txt", "a");
        WriteFile(Sample() + D + "b.log", "bb");
        fstest::MakeDir(Sample() + D + "sub");
        WriteFile(Sample() + D + "sub" + D + "c.txt", "ccc");
        fs::PrepareDialogPreview(dir_ / "wdx/Fieldscribe.wcx", Sample());
        WriteSchemes(Section("Plain", {{"use", "c"}, {"name", "%N"}}));
        WriteSettings();
    }
    void TearDown() override {
        DialogTest::TearDown();
        fs::DialogModule() = fs::DialogModuleState{};
    }
    std::string Sample() const { return dir_ / "sample"; }

    // The editor page with the scheme "Plain" and its first preview.
    ConfigForm& ShowPlain() {
        ConfigForm& d = Open();
        ClickScheme("Plain");
        d.SelectPage(1);
        EXPECT_TRUE(d.WaitForPreview());
        return d;
    }
    // What the user typed reaches the model, the view tells the dialog, and the
    // preview comes after the pause.
    void Type(fs::ControlModel& edit, const std::string& text) {
        edit.Text = text;
        Dlg().EditorChange();
        EXPECT_TRUE(Dlg().WaitForPreview());
    }
};

TEST_F(Preview, TypingATemplateChangesTheListingShown) {
    ConfigForm& d = ShowPlain();
    EXPECT_EQ(d.previewLines.Items, (StringList{"a.txt", "b.log", "sub" + D + "c.txt"}));
    EXPECT_EQ(d.previewLines.Text, "a.txt\r\nb.log\r\nsub" + D + "c.txt");
    EXPECT_EQ(d.previewFolder.Text, Sample());
    EXPECT_EQ(d.previewFaults.Text, "");
    EXPECT_GE(view_.PreviewsReady(), 1);

    Type(d.nameTemplate, "[%O]:1-1");
    EXPECT_EQ(d.previewLines.Items, (StringList{"a", "b", "c"}));
}

TEST_F(Preview, TheWholeListingComesThroughTheRunsSteps) {
    ConfigForm& d = ShowPlain();
    // Header, footer, folder lines, numbering with a width, the character replacement.
    d.SetChecked(d.useHeader, true);
    d.headerTemplate.Text = "List %D";
    d.SetChecked(d.useFooter, true);
    d.footerTemplate.Text = "end";
    d.SetChecked(d.useFolderLines, true);
    d.folderTemplate.Text = "[%N]";
    d.SetChecked(d.useCounter, true);
    d.counterDigits.Text = "2";
    d.SetChecked(d.useExtraText, true);
    d.extraText.Text = "--";
    d.dividerText.Text = ":";
    Type(d.extraTextInterval, "2");
    EXPECT_EQ(d.previewLines.Items, (StringList{"00:List " + Sample() + ".lst", "01:a.txt", "--02:b.log",
                                         "03:[sub" + D + "]", "--04:sub" + D + "c.txt", "05:end"}));
}

TEST_F(Preview, TheEscapingChosenInTheEditorIsApplied) {
    WriteFile(Sample() + D + "x&y.txt", "");
    ConfigForm& d = ShowPlain();
    ASSERT_EQ(d.previewLines.Items.size(), 4u);
    EXPECT_EQ(d.previewLines.Items[2], "x&y.txt");
    d.escapeMode.ItemIndex = int(fs::EscapeMode::Html);
    d.EscapeModeChange();
    EXPECT_TRUE(d.WaitForPreview());
    EXPECT_EQ(d.previewLines.Items[2], "x&amp;y.txt");
}

TEST_F(Preview, TheCsvSeparatorChosenInTheEditorIsApplied) {
    WriteFile(Sample() + D + "x;y.txt", "");
    ConfigForm& d = ShowPlain();
    d.escapeMode.ItemIndex = int(fs::EscapeMode::Csv);
    d.EscapeModeChange();
    EXPECT_TRUE(d.WaitForPreview());
    ASSERT_EQ(d.previewLines.Items.size(), 4u);
    EXPECT_EQ(d.previewLines.Items[2], "x;y.txt");
    d.csvSeparator.ItemIndex = 1;  // ";"
    d.CsvSeparatorChange();
    EXPECT_TRUE(d.WaitForPreview());
    EXPECT_EQ(d.previewLines.Items[2], "\"x;y.txt\"");
}

// A name that is not UTF-8 (Linux allows any bytes) shows with U+FFFD for each such
// byte, as the listings write it: a host's text engine refuses a text that is not
// valid UTF-8 and would show no line at all.
TEST_F(Preview, NamesThatAreNotUtf8ShowAsValidText) {
    if (D == "\\") GTEST_SKIP() << "Windows names are always characters";
    WriteFile(Sample() + D + "caf\xE9 \xC3.txt", "");
    ConfigForm& d = ShowPlain();
    ASSERT_EQ(d.previewLines.Items.size(), 4u);
    EXPECT_EQ(d.previewLines.Items[2], "caf\xEF\xBF\xBD \xEF\xBF\xBD.txt");
    EXPECT_TRUE(plat::IsValidUtf8(d.previewLines.Text)) << d.previewLines.Text;
}

// A header taken from a file shows as a run writes it, through the header codes, cut
// to the lines shown; a file a run would refuse is named with the reason, and the
// lines show the entries.
TEST_F(Preview, TheHeaderFileShowsAsARunWritesIt) {
    std::string page;
    for (int i = 0; i < 40; ++i) page += "<p>" + std::to_string(i) + " %O</p>\n";
    WriteFile(fs::ExtractFilePath(SchemeFile()) + "page.html", page);
    WriteSchemes(Section("Page", {{"use", "acg"}, {"name", "%N"}, {"header", "not used"},
                                  {"HeaderFile", "page.html"}, {"footer", "end"}}));
    ConfigForm& d = Open();
    ClickScheme("Page");
    d.SelectPage(1);
    ASSERT_TRUE(d.WaitForPreview());
    ASSERT_EQ(d.previewLines.Items.size(), ConfigForm::kPreviewLines + 1);
    EXPECT_EQ(d.previewLines.Items[0], "<p>0 sample</p>");
    EXPECT_EQ(d.previewLines.Items[ConfigForm::kPreviewLines - 1], "<p>29 sample</p>");
    EXPECT_EQ(d.previewLines.Items.back(), kMore);
    EXPECT_EQ(d.previewFaults.Text, "");

    WriteSchemes(Section("Page", {{"use", "acg"}, {"name", "%N"}, {"header", "not used"},
                                  {"HeaderFile", "none.html"}, {"footer", "end"}}));
    d.SelectPage(0);
    ClickScheme("Page");
    d.SelectPage(1);
    ASSERT_TRUE(d.WaitForPreview());
    EXPECT_EQ(d.previewLines.Items, (StringList{"a.txt", "b.log", "sub" + D + "c.txt", "end"}));
    EXPECT_NE(d.previewFaults.Text.find("\"none.html\""), std::string::npos) << d.previewFaults.Text;
    EXPECT_NE(d.previewFaults.Text.find("was not found"), std::string::npos) << d.previewFaults.Text;
}

TEST_F(Preview, ALongListingIsCutAfterTheLinesShown) {
    for (int i = 0; i < 40; ++i) WriteFile(Sample() + D + "f" + std::to_string(100 + i), "");
    ConfigForm& d = ShowPlain();
    ASSERT_EQ(d.previewLines.Items.size(), ConfigForm::kPreviewLines + 1);
    EXPECT_EQ(d.previewLines.Items.front(), "a.txt");
    EXPECT_EQ(d.previewLines.Items.back(), kMore);
}

// An extension filter that lets nothing through: the walk stops reading at its cap and
// says that more would follow.
TEST_F(Preview, AWalkThatShowsNothingStopsAtItsCapAndSaysSo) {
    for (int i = 0; i < 5100; ++i) WriteFile(Sample() + D + "n" + std::to_string(10000 + i) + ".txt", "");
    ConfigForm& d = ShowPlain();
    d.SetChecked(d.useExtensionList, true);
    Type(d.extensionList, "zzz");
    EXPECT_EQ(d.previewLines.Items, StringList{kMore});
}

// A sample folder of many entries: the lines are a run's first lines, in a run's order,
// but a key typed into the editor does not read the folder again, and a render that
// is told to stop stops inside the folder's read. Counted in names taken from the
// system, not in time.
class BigSample : public Preview {
protected:
    // Where a run lists by name, more than the preview reads again at each key (a
    // smaller folder costs less than keeping it); elsewhere enough to tell a whole
    // read, and no more, as Wine makes files slowly.
    const int files_ = plat::DirectoryListingSorted() ? 12000 : 2000;
    static constexpr uint64_t kFewNames = 500;
    void SetUp() override {
        Preview::SetUp();
        // Upper and lower case mixed: a run's order ignores case.
        for (int i = 0; i < files_; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, i % 3 ? "n%05d.txt" : "N%05d.TXT", (i * 7919) % files_);
            if (std::FILE* f = std::fopen((Sample() + D + name).c_str(), "wb")) std::fclose(f);
        }
        // A folder last changed a while ago: one changed just now is read again each
        // time, as a change in the same tick of the file system's clock would not show.
        // (Windows reads no further than the lines need, whatever the folder's time.)
        std::error_code ec;
        std::filesystem::last_write_time(Sample(), std::filesystem::file_time_type::clock::now() -
                                                       std::chrono::hours(1), ec);
    }
    // A run's first lines: the files in the order of a run's folder listing, then the
    // folder's tree.
    StringList RunsFirstLines() const {
        StringList lines;
        for (const plat::DirEntry& e : plat::ListDirectory(Sample(), "*", plat::AttrAny, true))
            if (!e.isDirectory && lines.size() < ConfigForm::kPreviewLines) lines.push_back(e.name);
        lines.push_back(kMore);
        return lines;
    }
};

TEST_F(BigSample, AKeyDoesNotReadTheFolderAgain) {
    ConfigForm& d = ShowPlain();
    EXPECT_EQ(d.previewLines.Items, RunsFirstLines());
    const uint64_t before = plat::DirectoryNamesRead();
    Type(d.nameTemplate, "%N!");
    EXPECT_LT(plat::DirectoryNamesRead() - before, kFewNames) << "a key read the whole folder again";
    StringList expected = RunsFirstLines();
    for (size_t i = 0; i + 1 < expected.size(); ++i) expected[i] += "!";
    EXPECT_EQ(d.previewLines.Items, expected);
}

TEST_F(BigSample, ARenderToldToStopStopsInsideTheFolder) {
    fs::PreviewRequest request;
    request.Scheme.Use = "c";
    request.Scheme.Name = "%N";
    request.SampleFolder = Sample();
    request.SettingsFile = SettingsPath();
    const std::shared_ptr<fs::PreviewSource> source = fs::MakeRunPreviewSource();
    std::atomic<bool> stop{false};
    const fs::PreviewStop later(stop, fs::PreviewStop::Clock::now() + std::chrono::hours(1));
    const fs::PreviewResult shown = source->Render(request, later);
    EXPECT_EQ(shown.Lines.size(), ConfigForm::kPreviewLines);

    // A newer request came: the render in progress gives up at once, wherever it is.
    const std::shared_ptr<fs::PreviewSource> fresh = fs::MakeRunPreviewSource();
    stop = true;
    const uint64_t before = plat::DirectoryNamesRead();
    const fs::PreviewResult stopped = fresh->Render(request, later);
    EXPECT_LT(plat::DirectoryNamesRead() - before, kFewNames) << "the whole folder was read before the stop was seen";
    EXPECT_TRUE(stopped.Lines.empty());
    EXPECT_TRUE(stopped.Cut);
}

struct FaultCase {
    const char* what;
    std::string wdxinfo;
    std::string status;
    std::string firstLine;  // what the run writes for a.txt
};

TEST_F(Preview, MistakesAreNamedAndTheLinesShowWhatARunWrites) {
    const FaultCase cases[] = {
        {"a field it knows", "@Mod=Name@testplugin.wdx", "", "a.txt"},
        {"an unknown field gives nothing", "@Mod=Nmae@testplugin.wdx", "unknown field: Nmae@testplugin.wdx",
         ""},
        {"an unknown unit gives nothing", "@Mod=Length.meters@testplugin.wdx",
         "unknown unit: Length.meters@testplugin.wdx", ""},
        {"an unknown plug-in", "@Mod=Name@nowhere.wdx", "unknown plug-in: Name@nowhere.wdx",
         "the wanted plugin is missing"},
        {"a malformed range", "@Mod=%N;[%O]:a", "malformed range: [%O]:a", "a.txt"},
        {"an unbalanced percent sign", "@Mod=%O%", "% without a code: %", "a"},
        {"a percent sign before no code", "@Mod=x%Qy", "% without a code: %Q", "xy"},
        {"two mistakes", "@Mod=Name@nowhere.wdx;x%", "unknown plug-in: Name@nowhere.wdx; % without a code: %",
         "the wanted plugin is missingx"},
    };
    ConfigForm& d = ShowPlain();
    d.SetChecked(d.useName, false);
    d.SetChecked(d.useFields, true);
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        Type(d.fieldsTemplate, c.wdxinfo);
        EXPECT_EQ(d.previewFaults.Text, c.status);
        EXPECT_EQ(d.previewFaults.Color, c.status.empty() ? fs::ControlColor::DialogColor : fs::ControlColor::Red);
        if (c.firstLine.empty()) {  // every line empty: a run writes none
            EXPECT_TRUE(d.previewLines.Items.empty());
            continue;
        }
        ASSERT_FALSE(d.previewLines.Items.empty());
        EXPECT_EQ(d.previewLines.Items.front(), c.firstLine);
    }
}

// The mistakes are named in the dialog's language; a language that leaves a name out
// gets the English one.
TEST_F(Preview, MistakesAreNamedInTheDialogsLanguage) {
    fstest::MakeDir(dir_ / "wdx/Lng");
    WriteFile(dir_ / "wdx/Lng/Deutsch.lng",
              "[Other]\nPreviewUnknownField=unbekanntes Feld\nPreviewStrayPercent=% ohne Code\n");
    WriteSettings("Language=Deutsch.lng\n");
    ConfigForm& d = Open(dir_ / "wdx/Fieldscribe.wcx");
    ClickScheme("Plain");
    d.SelectPage(1);
    ASSERT_TRUE(d.WaitForPreview());
    d.SetChecked(d.useFields, true);
    Type(d.fieldsTemplate, "@Mod=Nmae@testplugin.wdx;@Mod=Name@nowhere.wdx;x%");
    EXPECT_EQ(d.previewFaults.Text, "unbekanntes Feld: Nmae@testplugin.wdx; unknown plug-in: Name@nowhere.wdx; "
                              "% ohne Code: %");
}

// A sample folder that is gone (the drive last packed from, taken out) is said in
// the status line, not left as an empty preview; its return is seen at the next change.
TEST_F(Preview, ASampleFolderThatCannotBeReadIsSaid) {
    ConfigForm& d = ShowPlain();
    EXPECT_EQ(d.previewFaults.Text, "");
    const std::string moved = dir_ / "moved";
    ASSERT_EQ(std::rename(Sample().c_str(), moved.c_str()), 0);
    Type(d.nameTemplate, "%N");
    EXPECT_EQ(d.previewFaults.Text, "the sample folder cannot be read");
    EXPECT_EQ(d.previewFaults.Color, fs::ControlColor::Red);
    EXPECT_TRUE(d.previewLines.Items.empty());
    d.SetChecked(d.useFields, true);
    Type(d.fieldsTemplate, "@Mod=Name@nowhere.wdx");
    EXPECT_EQ(d.previewFaults.Text, "the sample folder cannot be read; unknown plug-in: Name@nowhere.wdx");
    ASSERT_EQ(std::rename(moved.c_str(), Sample().c_str()), 0);
    Type(d.fieldsTemplate, "");
    EXPECT_EQ(d.previewFaults.Text, "");
    EXPECT_EQ(d.previewLines.Items, (StringList{"a.txt", "b.log", "sub" + D + "c.txt"}));
}

// The ready schemes a first use writes, with the content plug-in shipped beside
// Fieldscribe: the preview lists the sample with each and names no mistake.
TEST_F(Preview, EveryReadySchemePreviewsWithoutAMistake) {
    CopyPlugin("fileprops", dir_ / "wdx/fileprops.wdx");
    WriteFile(SettingsPath(), "[Main]\nKnownPlugin=1\nWdxFolder=" + WdxFolder() +
                                  "\n[PluginList]\nfileprops.wdx=" + (dir_ / "wdx/fileprops.wdx") + "\n");
    WriteSchemes(fs::kStarterSchemes);
    for (size_t i = 0; i < fs::kStarterFileCount; ++i)
        WriteFile(fs::ExtractFilePath(SchemeFile()) + fs::kStarterFiles[i].name, fs::kStarterFiles[i].text);
    ConfigForm& d = Open();
    const StringList schemes(d.schemeList.Items.begin() + 1, d.schemeList.Items.end());
    ASSERT_GE(schemes.size(), 8u);
    for (const std::string& scheme : schemes) {
        SCOPED_TRACE(scheme);
        d.SelectPage(0);
        ClickScheme(scheme);
        d.SelectPage(1);
        ASSERT_EQ(d.schemeName.Text, scheme);
        d.EditorChange();
        ASSERT_TRUE(d.WaitForPreview());
        EXPECT_EQ(d.previewFaults.Text, "");
        EXPECT_FALSE(d.previewLines.Items.empty());
        for (const std::string& line : d.previewLines.Items)
            EXPECT_EQ(line.find("plugin is missing"), std::string::npos) << line;
    }
}

TEST_F(Preview, AnotherSampleFolderIsChosenWithTheFolderChooser) {
    fstest::MakeDir(dir_ / "other");
    WriteFile(dir_ / "other/z.txt", "");
    ConfigForm& d = ShowPlain();
    folderAnswer_ = dir_ / "other";
    d.SampleFolderButtonClick();
    EXPECT_TRUE(d.WaitForPreview());
    EXPECT_EQ(folderCaptions_, StringList{d.previewCaption.Text});
    EXPECT_EQ(d.previewFolder.Text, dir_ / "other");
    EXPECT_EQ(d.previewLines.Items, StringList{"z.txt"});
}

// Every file under a folder with its bytes.
std::vector<std::pair<std::string, std::string>> Snapshot(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const plat::DirEntry& e : plat::ListDirectory(folder, "*", plat::AttrAny)) {
        const std::string path = folder + plat::PathDelim() + e.name;
        if (e.isDirectory) {
            for (auto& f : Snapshot(path)) files.push_back(std::move(f));
            continue;
        }
        files.push_back({path, fstest::ReadFile(path)});
    }
    return files;
}

TEST_F(Preview, APreviewWritesNothingAndChangesNoSetting) {
    WriteSettings("UnloadingFile=unload.txt\n");
    WriteFile(dir_ / "tc/unload.txt", "testplugin.wdx\n");
    const std::string log = dir_ / "plugin.log";
    fstest::SetEnv("FSTEST_WDX_LOG", log);
    auto count = [&](const std::string& what) {
        const std::string text = fstest::ReadFile(log);
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    ConfigForm& d = ShowPlain();
    d.WaitForFieldMenu();
    d.SetChecked(d.useFields, true);
    Type(d.fieldsTemplate, "@Mod=Name@testplugin.wdx");
    const auto tc = Snapshot(dir_ / "tc");
    const auto sample = Snapshot(Sample());
    const size_t loads = count("SetDefaultParams testplugin ");
    const size_t unloads = count("Unloading testplugin");

    for (const char* templ : {"@Mod=Echo@testplugin.wdx", "@Mod=Length.chars@testplugin.wdx", "%N"})
        Type(d.fieldsTemplate, templ);
    EXPECT_EQ(Snapshot(dir_ / "tc"), tc);
    EXPECT_EQ(Snapshot(Sample()), sample);
    EXPECT_EQ(loads, count("SetDefaultParams testplugin ")) << "each plug-in is loaded once per dialog";
    EXPECT_EQ(unloads, count("Unloading testplugin")) << "and kept while the dialog is open";

    d.CloseDialog();
    EXPECT_EQ(count("Unloading testplugin"), unloads + 1) << "closing lets the preview's plug-in go";
    EXPECT_FALSE(HasScheme("RunTemp"));
    EXPECT_NE(Setting("Run"), "1");
    fstest::UnsetEnv("FSTEST_WDX_LOG");
}

TEST_F(Preview, ASlowPluginHoldsUpNeitherTypingNorClosing) {
    const std::string gate = dir_ / "gate";
    fstest::SetEnv("FSTEST_WDX_GATE", gate);
    CopyPlugin("testplugin_gate", dir_ / "wdx/gate.wdx");
    WriteFile(SettingsPath(), "[Main]\nKnownPlugin=1\nWdxFolder=" + WdxFolder() +
                                  "\n[PluginList]\ngate.wdx=" + (dir_ / "wdx/gate.wdx") + "\n");
    WriteFile(Sample() + D + "gate1.txt", "");
    const int before = fs::PreviewWorker::LiveThreads();
    ConfigForm& d = ShowPlain();
    d.SetChecked(d.useFields, true);
    d.fieldsTemplate.Text = "@Mod=Name@gate.wdx";
    d.EditorChange();
    // The plug-in has been asked for gate1.txt's value and waits at its gate.
    ASSERT_TRUE(fstest::WaitBounded([&] { return plat::FileExists(gate); })) << "the plug-in was never asked";

    d.fieldsTemplate.Text += ";x";
    d.EditorChange();  // returns: typing goes on
    EXPECT_EQ(d.fieldsTemplate.Text, "@Mod=Name@gate.wdx;x");
    d.CloseDialog();
    EXPECT_TRUE(view_.Saw("end 2"));
    EXPECT_TRUE(plat::FileExists(gate)) << "the dialog closed while the plug-in still waited";
    dialog_.reset();

    ASSERT_TRUE(fstest::WaitBounded([&] { return std::remove(gate.c_str()) == 0 || !plat::FileExists(gate); }));
    EXPECT_TRUE(fstest::WaitBounded([&] { return fs::PreviewWorker::LiveThreads() == before; }))
        << "the worker never ended after the plug-in returned";
    fstest::UnsetEnv("FSTEST_WDX_GATE");
}

struct SampleCase {
    const char* what;
    std::string packedFrom;
    bool packedFolderThere;
};

TEST(PreviewSample, TheLastPackedFolderElseTheShippedTree) {
    fstest::TempDir dir;
    fstest::MakeDir(dir / "packed");
    const std::string module = dir / "plugins/Fieldscribe.wcx";
    const std::string shipped = dir / "plugins/Sample" + std::string(1, plat::PathDelim());
    const SampleCase cases[] = {
        {"a folder packed from", dir / "packed", true},
        {"nothing packed yet", "", false},
        {"the folder packed from is gone", dir / "gone", false},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::PrepareDialogPreview(module, c.packedFrom);
        EXPECT_EQ(fs::DialogModule().DefaultSampleFolder, c.packedFolderThere ? c.packedFrom : shipped);
        EXPECT_TRUE(fs::DialogModule().PreviewSources != nullptr);
    }
    fs::DialogModule() = fs::DialogModuleState{};
}

}  // namespace
