// Playing the configuration dialog without a screen: a scripted view that records what
// the dialog asks of the screen, scripted message boxes, folder and file choosers and
// shell open, and a fixture with a host folder on disk.
#pragma once

#include "ConfigForm.h"
#include "Platform.h"
#include "Profile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fstest {

// The screen, scripted. Events are recorded on the interface thread only; the field
// picker's notification arrives on its worker thread and is only counted.
class ScriptedView : public fs::DialogView {
public:
    std::vector<std::string> Events;
    // Played by ShowModal once the first page is shown; the dialog is closed with the
    // close box afterwards unless the story closed it.
    std::function<void(fs::ConfigForm&)> Story;
    // Acts in the comment window; without a script, or when the script leaves the
    // window open, it is closed with its close box.
    std::function<void(fs::CommentForm&)> CommentScript;
    std::vector<fs::CommentForm> CommentWindows;  // as each opened
    int EndResult = 0;

    int ShowModal(fs::ConfigForm& dialog) override {
        Events.push_back("modal");
        dialog.SchemesTabShow();
        if (Story) Story(dialog);
        dialog.CloseDialog();
        return EndResult;
    }
    void EndDialog(int modalResult) override {
        Events.push_back("end " + std::to_string(modalResult));
        EndResult = modalResult;
    }
    void HideDialog() override { Events.push_back("hide"); }
    void ShowDialog() override { Events.push_back("show"); }
    void BringToFront() override { Events.push_back("front"); }
    void ShowPage(int index) override { Events.push_back("page " + std::to_string(index)); }
    void PopupFieldMenu() override { Events.push_back("popup"); }
    void FieldMenuBuilt() override { built_.fetch_add(1); }
    void PreviewReady() override { previews_.fetch_add(1); }
    void ShowCommentWindow(fs::CommentForm& form) override {
        CommentWindows.push_back(form);
        if (CommentScript) CommentScript(form);
        if (!form.Closed) form.CancelClick();
    }

    int MenusBuilt() const { return built_.load(); }
    int PreviewsReady() const { return previews_.load(); }
    bool Saw(const std::string& event) const {
        for (const std::string& e : Events)
            if (e == event) return true;
        return false;
    }

private:
    std::atomic<int> built_{0};
    std::atomic<int> previews_{0};
};

struct Shown {
    std::string text, caption;
    unsigned flags;
};

// A host folder with Total Commander's files ("tc"), a content plug-in folder ("wdx")
// holding the test plug-in as "testplugin.wdx", and every platform dialog scripted.
class DialogTest : public ::testing::Test {
protected:
    const std::string D = std::string(1, plat::PathDelim());

    void SetUp() override {
        MakeDir(dir_ / "tc");
        MakeDir(dir_ / "wdx");
        CopyPlugin("testplugin", dir_ / "wdx/testplugin.wdx");
        plat::SetMessageHandler([this](const std::string& text, const std::string& caption,
                                       unsigned flags) {
            messages_.push_back({text, caption, flags});
            if (answers_.empty()) return int(plat::IdOk);
            const int a = answers_.front();
            answers_.pop_front();
            return a;
        });
        plat::SetFolderChooser([this](const std::string& caption, std::string& folder) {
            folderCaptions_.push_back(caption);
            if (!folderAnswer_) return false;
            folder = *folderAnswer_;
            return true;
        });
        plat::SetFileChooser([this](const std::string& filter, const std::string& initial,
                                    std::string& path) {
            fileRequests_.push_back({filter, initial});
            if (!fileAnswer_) return false;
            path = *fileAnswer_;
            return true;
        });
        plat::SetShellOpener([this](const std::string& target) {
            opened_.push_back(target);
            return true;
        });
        fs::DialogModule() = fs::DialogModuleState{};
        fs::DialogModule().ContentDefaultsFile = ContPlug();
    }

    void TearDown() override {
        dialog_.reset();
        plat::SetMessageHandler(nullptr);
        plat::SetFolderChooser(nullptr);
        plat::SetFileChooser(nullptr);
        plat::SetShellOpener(nullptr);
    }

    std::string ContPlug() const { return dir_ / "tc/contplug.ini"; }
    std::string SettingsPath() const { return dir_ / "tc/Fieldscribe.ini"; }
    std::string SchemeFile() const { return dir_ / "tc/Scheme.ini"; }
    std::string WdxFolder() const { return dir_ / "wdx"; }
    std::string Plugin() const { return dir_ / "wdx/testplugin.wdx"; }

    static void CopyPlugin(const std::string& base, const std::string& target) {
        std::string bytes;
        ASSERT_TRUE(plat::ReadWholeFile(BinFile(WdxName(base)), bytes)) << WdxName(base);
        WriteFile(target, bytes);
    }

    // A settings file that has been through a first opening: the plug-in folder is
    // known and catalogued. `main` lines come first, and the first of two keys wins.
    void WriteSettings(const std::string& main = "") {
        WriteFile(SettingsPath(), "[Main]\n" + main + "KnownPlugin=1\nWdxFolder=" + WdxFolder() +
                                      "\n[PluginList]\ntestplugin.wdx=" + Plugin() + "\n");
    }
    static std::string Section(const std::string& name,
                               const std::vector<std::pair<std::string, std::string>>& keys) {
        std::string s = "[" + name + "]\n";
        for (const auto& [k, v] : keys) s += k + "=" + v + "\n";
        return s;
    }
    void WriteSchemes(const std::string& text) { WriteFile(SchemeFile(), text); }

    std::string Setting(const std::string& key) const {
        return profile::ReadString(SettingsPath(), "Main", key, "<missing>");
    }
    std::string SchemeKey(const std::string& section, const std::string& key) const {
        return profile::ReadString(SchemeFile(), section, key, "<missing>");
    }
    bool HasScheme(const std::string& section) const {
        return profile::SectionExists(SchemeFile(), section);
    }

    // Creates the dialog as the launcher does and shows its first page.
    fs::ConfigForm& Open(const std::string& modulePath = "") {
        dialog_.reset();
        dialog_ = std::make_unique<fs::ConfigForm>(view_, modulePath);
        dialog_->FormCreate();
        dialog_->SchemesTabShow();
        return *dialog_;
    }
    fs::ConfigForm& Dlg() { return *dialog_; }

    // A click on the scheme list entry of that text.
    void ClickScheme(const std::string& name) {
        auto& items = Dlg().schemeList.Items;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i] != name) continue;
            Dlg().schemeList.ItemIndex = int(i);
            Dlg().SchemeListClick();
            return;
        }
        ADD_FAILURE() << "no scheme entry " << name;
    }

    // Texts of the messages shown so far, and forgetting them.
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const Shown& m : messages_) texts.push_back(m.text);
        return texts;
    }

    TempDir dir_;
    ScriptedView view_;
    std::unique_ptr<fs::ConfigForm> dialog_;
    std::vector<Shown> messages_;
    std::deque<int> answers_;
    std::vector<std::string> folderCaptions_;
    std::optional<std::string> folderAnswer_;
    std::vector<std::pair<std::string, std::string>> fileRequests_;
    std::optional<std::string> fileAnswer_;
    std::vector<std::string> opened_;
};

// The warning of a load step that found no scheme.
inline const char* NoSchemeWarning() {
    return "There is no scheme yet. Create one on the editor page;\r\n"
           "the user's guide (Online help) tells how.";
}

}  // namespace fstest

namespace fstest {

// A shipped language file, read as the dialog reads it.
inline fs::LanguageFile ShippedLanguage(const std::string& file) {
    fs::LanguageFile language(BinFile("Fieldscribe.wcx"));
    language.LoadLanguage(file);
    return language;
}

}  // namespace fstest
