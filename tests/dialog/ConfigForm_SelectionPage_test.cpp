// The scheme selection page: choosing, deleting, the plug-in folder and the options.
#include "DialogStory.h"

using fs::ControlColor;
using fs::ConfigForm;
using fs::StringList;
using fstest::ReadFile;

namespace {

// Adds nothing to DialogTest, so each test writes its own settings and schemes before it calls
// Open, and every case starts from that written state.
class SchemeSelection : public fstest::DialogTest {};

TEST_F(SchemeSelection, AClickShowsTheSchemeAndRemembersIt) {
    // With RememberLast=1 a click sets LastScheme in the dialog's settings at once, but the file
    // gets it only when the dialog closes, as checked after CloseButtonClick.
    WriteSettings("RememberLast=1\n");
    // The C++ literal holds a backslash and N, and the comment box shows it as a line break
    // ("two\nlines"), so the stored form and the shown form differ.
    WriteSchemes(Section("Names", {{"Use", "c"}, {"Name", "%N"}, {"DisplayComment", "two\\Nlines"}}) +
                 Section("Other", {{"Use", "b"}, {"before", "x"}}));
    ConfigForm& d = Open();
    // At opening the first list entry is the empty-scheme entry, which has no name, so the name
    // box stays empty until a real scheme is clicked.
    EXPECT_EQ(d.schemeName.Text, "") << "the first entry is shown at opening";

    ClickScheme("Names");
    EXPECT_EQ(d.schemeName.Text, "Names");
    EXPECT_EQ(d.nameTemplate.Text, "%N");
    EXPECT_TRUE(d.useName.Checked);
    EXPECT_EQ(d.Settings().LastScheme, "Names");
    EXPECT_EQ(d.schemeComment.Text, "two\nlines");
    // A scheme with a comment paints the box White; the empty-scheme entry, with no comment, gets
    // DialogColor back.
    EXPECT_EQ(d.schemeComment.Color, ControlColor::White);

    ClickScheme("__Empty scheme__");
    EXPECT_EQ(d.Settings().LastScheme, "__Empty scheme__");
    EXPECT_EQ(d.schemeComment.Text, "");
    EXPECT_EQ(d.schemeComment.Color, ControlColor::DialogColor);
    d.CloseButtonClick();
    EXPECT_EQ(Setting("LastScheme"), "__Empty scheme__");
}

TEST_F(SchemeSelection, WithoutRememberLastAClickIsNotRemembered) {
    // LastScheme=Before is the value that must survive: with RememberLast=0 neither the click nor
    // the close may replace it.
    WriteSettings("RememberLast=0\nLastScheme=Before\n");
    WriteSchemes(Section("Names", {{"Use", "c"}}));
    ConfigForm& d = Open();
    ClickScheme("Names");
    d.CloseButtonClick();
    EXPECT_EQ(Setting("LastScheme"), "Before");
}

TEST_F(SchemeSelection, GoingBackToTheFirstPageDropsUnsavedEdits) {
    WriteSettings();
    WriteSchemes(Section("Names", {{"Use", "c"}, {"Name", "%N"}}));
    ConfigForm& d = Open();
    ClickScheme("Names");
    // EditButtonClick moves to page 1 and tells the view, which records "page 1".
    d.EditButtonClick();
    EXPECT_EQ(d.pages.ItemIndex, 1);
    EXPECT_TRUE(view_.Saw("page 1"));
    d.nameTemplate.Text = "edited";
    // Returning to page 0 reloads the selected scheme, so "edited" is replaced by the saved "%N".
    d.SelectPage(0);
    EXPECT_EQ(d.nameTemplate.Text, "%N");
}

TEST_F(SchemeSelection, EditingNeedsASelectedScheme) {
    WriteSettings();
    ConfigForm& d = Open();  // no scheme, nothing selected
    // Opening with no scheme may already have shown a message, so the list is cleared to count
    // only the edit button's warning.
    messages_.clear();
    d.EditButtonClick();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Select a scheme first.");
    EXPECT_EQ(messages_[0].caption, "Warning");
    EXPECT_EQ(messages_[0].flags, plat::MsgOk | plat::MsgIconWarning);
    EXPECT_EQ(d.pages.ItemIndex, 0);
}

// answers are handed to the message boxes in order; events are what the view saw, and an empty
// list means the dialog was not reloaded.
struct DeleteCase {
    const char* what;
    std::string schemes;
    std::string clicked;
    std::deque<int> answers;
    StringList listAfter;
    StringList messages;
    bool deleted;
    StringList events;
};

// Delete asks first; only Yes removes the scheme. Any other answer leaves the scheme
// file byte for byte as it was, and the dialog as it is.
TEST_F(SchemeSelection, DeletingASchemeAsksFirst) {
    // The question for B is shared by the Yes, No and closed-box cases, since only the answer
    // differs.
    const std::string askB = "Delete the scheme \"B\"? It cannot be brought back.";
    // In the only-scheme case, Yes gives a second message, the no-scheme warning, while "A" still
    // shows in the list afterwards.
    const DeleteCase cases[] = {
        {"one of two, Yes", Section("A", {}) + Section("B", {}), "B", {plat::IdYes},
         {"__Empty scheme__", "A"}, {askB}, true, {"hide", "show"}},
        {"one of two, No", Section("A", {}) + Section("B", {}), "B", {plat::IdNo},
         {"__Empty scheme__", "A", "B"}, {askB}, false, {}},
        {"one of two, the box closed", Section("A", {}) + Section("B", {}), "B", {plat::IdCancel},
         {"__Empty scheme__", "A", "B"}, {askB}, false, {}},
        {"the only scheme, Yes: the warning, and its name stays listed", Section("A", {}), "A",
         {plat::IdYes}, {"__Empty scheme__", "A"},
         {"Delete the scheme \"A\"? It cannot be brought back.", fstest::NoSchemeWarning()}, true,
         {"hide", "show"}},
        {"the empty-scheme entry: nothing to ask, only a reload", Section("A", {}), "__Empty scheme__", {},
         {"__Empty scheme__", "A"}, {}, false, {"hide", "show"}},
    };
    // Every case writes fresh settings and schemes and opens its own dialog, so no case sees what
    // an earlier one deleted.
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings();
        WriteSchemes(c.schemes);
        ConfigForm& d = Open();
        ClickScheme(c.clicked);
        // Both files are read before the click so that a refused delete can be compared byte for
        // byte.
        const std::string before = ReadFile(SchemeFile());
        const std::string settings = ReadFile(SettingsPath());
        messages_.clear();
        view_.Events.clear();
        // The empty-scheme entry gets no answers because nothing is asked; a surplus answer would
        // stay queued.
        answers_ = c.answers;
        d.DeleteButtonClick();
        // The empty-scheme entry is never a section in the file, so HasScheme is false for it
        // whatever happens.
        EXPECT_EQ(HasScheme(c.clicked), !c.deleted && c.clicked != "__Empty scheme__");
        if (!c.deleted) EXPECT_EQ(ReadFile(SchemeFile()), before) << "byte for byte";
        // The settings file is compared only where the view saw no reload, since a hide and show
        // may rewrite it.
        if (c.events.empty()) EXPECT_EQ(ReadFile(SettingsPath()), settings);
        EXPECT_EQ(d.schemeList.Items, c.listAfter);
        EXPECT_EQ(MessageTexts(), c.messages);
        EXPECT_EQ(view_.Events, c.events);
        // Flags and caption are those of the question, which is always the first message; the
        // empty-scheme entry asks nothing.
        if (!c.messages.empty() && c.clicked != "__Empty scheme__") {
            EXPECT_EQ(messages_[0].flags, unsigned(plat::MsgYesNo | plat::MsgIconQuestion));
            EXPECT_EQ(messages_[0].caption, "Question");
        }
    }
}

// The question speaks the dialog's language.
TEST_F(SchemeSelection, TheDeleteQuestionSpeaksTheUsersLanguage) {
    WriteSettings("Language=German.lng\n");
    WriteSchemes(Section("A", {}) + Section("B", {}));
    ConfigForm& d = Open();
    ClickScheme("B");
    messages_.clear();
    answers_ = {plat::IdNo};
    d.DeleteButtonClick();
    // The expected text comes from the shipped German file itself, filled with "B", so the test
    // follows that file's wording rather than a copy of it.
    const fs::LanguageFile german = fstest::ShippedLanguage("German.lng");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, german.Say(fs::Msg::DeleteScheme, {"B"}));
    EXPECT_EQ(messages_[0].caption, german.Say(fs::Msg::CaptionQuestion));
    EXPECT_NE(messages_[0].text.find("\"B\""), std::string::npos) << "names the scheme";
    EXPECT_NE(messages_[0].text, "Delete the scheme \"B\"? It cannot be brought back.") << "not English";
    // The answer was No, so B is still there.
    EXPECT_TRUE(HasScheme("B"));
}

TEST_F(SchemeSelection, TheBrowseButtonRebuildsTheCatalogueFromTheChosenFolder) {
    WriteSettings();
    fstest::MakeDir(dir_ / "other/sub");
    // The plug-in sits in a subfolder, so finding single.wdx shows that the catalogue is built
    // from the whole tree under the chosen folder.
    CopyPlugin("testplugin_single", dir_ / "other/sub/single.wdx");
    ConfigForm& d = Open();
    folderAnswer_ = dir_ / "other";
    d.ChooseWdxFolderButtonClick();
    EXPECT_EQ(folderCaptions_, StringList{"Choose the folder of your content plug-ins"});
    EXPECT_EQ(d.wdxFolder.Text, dir_ / "other");
    EXPECT_TRUE(d.MenuStale());
    // Once the chooser closes, the last event the view records is "front".
    EXPECT_EQ(view_.Events.back(), "front");
    EXPECT_EQ(profile::ReadSectionKeys(SettingsPath(), "PluginList"), StringList{"single.wdx"});

}

// Cancelling the chooser of either button leaves the folder, the catalogue and the
// settings file as they were.
TEST_F(SchemeSelection, ACancelledFolderChooserChangesNothing) {
    struct Case {
        const char* button;
        // A pointer to a member function, so both buttons run through the same checks.
        void (fs::ConfigForm::*click)();
    } cases[] = {{"browse", &fs::ConfigForm::ChooseWdxFolderButtonClick}, {"rescan with an empty box", &fs::ConfigForm::RescanButtonClick}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        WriteSettings();
        ConfigForm& d = Open();
        const StringList catalogue = profile::ReadSectionKeys(SettingsPath(), "PluginList");
        ASSERT_EQ(catalogue, StringList{"testplugin.wdx"});
        const std::string shown = d.wdxFolder.Text;
        // Only the rescan needs an empty box to open the chooser; browse always opens it.
        if (c.click == &fs::ConfigForm::RescanButtonClick) d.wdxFolder.Text.clear();
        const std::string before = ReadFile(SettingsPath());
        folderCaptions_.clear();
        // With no answer set, the chooser returns as if cancelled.
        folderAnswer_.reset();
        (d.*c.click)();
        EXPECT_EQ(folderCaptions_, StringList{"Choose the folder of your content plug-ins"});
        EXPECT_EQ(ReadFile(SettingsPath()), before);
        d.CloseButtonClick();
        EXPECT_EQ(profile::ReadSectionKeys(SettingsPath(), "PluginList"), catalogue);
        // Closing writes the settings, and the folder written is still the one shown before the
        // click.
        EXPECT_EQ(Setting("WdxFolder"), shown);
    }
}

TEST_F(SchemeSelection, TheRescanButtonTakesTheTypedFolderWithItsVariables) {
    WriteSettings();
    fstest::MakeDir(dir_ / "other");
    CopyPlugin("testplugin_single", dir_ / "other/single.wdx");
    fstest::SetEnv("FSTEST_DIALOG_ROOT", dir_.path());
    ConfigForm& d = Open();
    // The variable is unset straight after the click, so the stored folder being expanded shows
    // that the expansion happened at the click.
    d.wdxFolder.Text = "%FSTEST_DIALOG_ROOT%" + D + "other";
    d.RescanButtonClick();
    fstest::UnsetEnv("FSTEST_DIALOG_ROOT");
    EXPECT_EQ(Setting("WdxFolder"), dir_ / "other");
    EXPECT_EQ(profile::ReadSectionKeys(SettingsPath(), "PluginList"), StringList{"single.wdx"});
    EXPECT_TRUE(d.MenuStale());
    // A typed folder is taken as it is, and no chooser opens.
    EXPECT_TRUE(folderCaptions_.empty());

    d.wdxFolder.Text.clear();  // an empty box asks for the folder
    folderAnswer_ = WdxFolder();
    d.RescanButtonClick();
    EXPECT_EQ(folderCaptions_, StringList{"Choose the folder of your content plug-ins"});
    EXPECT_EQ(d.wdxFolder.Text, WdxFolder());
    EXPECT_EQ(Setting("WdxFolder"), WdxFolder());
    EXPECT_EQ(profile::ReadSectionKeys(SettingsPath(), "PluginList"), StringList{"testplugin.wdx"});
}

// The rescan says what it found, and the plug-in shipped beside Fieldscribe, catalogued
// on first use, stays in the catalogue whatever the folder holds.
TEST_F(SchemeSelection, TheRescanSaysWhatItFoundAndKeepsTheShippedPlugin) {
    WriteSettings();
    fstest::MakeDir(dir_ / "module");
    fstest::MakeDir(dir_ / "nothing");
    fstest::MakeDir(dir_ / "two/sub");
    // This file is no plug-in, only text, yet it is kept because it lies beside the module passed
    // to Open.
    fstest::WriteFile(dir_ / "module/fileprops.wdx", "shipped beside the plug-in");
    CopyPlugin("testplugin", dir_ / "two/a.wdx");
    CopyPlugin("testplugin_single", dir_ / "two/sub/b.wdx");
    profile::WriteString(SettingsPath(), "PluginList", "fileprops.wdx", dir_ / "module/fileprops.wdx");
    ConfigForm& d = Open(dir_ / "module/Fieldscribe.wcx");
    struct Case {
        std::string folder, said;
        StringList catalogue;
    } cases[] = {
        {WdxFolder(), "1 content plug-in found in " + WdxFolder() + ".\r\nKept fileprops.wdx beside Fieldscribe: 2 in the catalogue.",
         {"testplugin.wdx", "fileprops.wdx"}},
        {dir_ / "two", "2 content plug-ins found in " + (dir_ / "two") + ".\r\nKept fileprops.wdx beside Fieldscribe: 3 in the catalogue.",
         {"a.wdx", "b.wdx", "fileprops.wdx"}},
        {dir_ / "nothing", "No content plug-in found in " + (dir_ / "nothing") + ".\r\nKept fileprops.wdx beside Fieldscribe: 1 in the catalogue.",
         {"fileprops.wdx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        messages_.clear();
        d.wdxFolder.Text = c.folder;
        d.RescanButtonClick();
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].text, c.said);
        EXPECT_EQ(messages_[0].caption, "Rescan folder");
        EXPECT_EQ(messages_[0].flags, unsigned(plat::MsgOk | plat::MsgIconInformation));
        EXPECT_EQ(profile::ReadSectionKeys(SettingsPath(), "PluginList"), c.catalogue);
    }
}

TEST_F(SchemeSelection, VerifyWdxRebuildsTheCatalogueAtEveryOpening) {
    // The settings are written by hand with a catalogue entry for gone.wdx, which does not exist.
    fstest::WriteFile(SettingsPath(), "[Main]\nKnownPlugin=1\nVerifyWdx=1\nWdxFolder=" + WdxFolder() +
                                  "\n[PluginList]\ngone.wdx=" + (dir_ / "gone.wdx") + "\n");
    ConfigForm& d = Open();
    EXPECT_TRUE(d.rescanAtOpening.Checked);
    // VerifyWdx=1 rebuilds at opening, so the stale entry goes and the folder's plug-in comes in.
    EXPECT_EQ(profile::ReadSectionKeys(SettingsPath(), "PluginList"), StringList{"testplugin.wdx"});
}

TEST_F(SchemeSelection, TheOptionBoxesStartFromTheSettings) {
    // The keys map to the boxes: CheckBeforeSave to askBeforeOverwrite, AssocSchemExt to
    // packByExtension, MaskEditBox to greyUnused, VerifyWdx to rescanAtOpening.
    WriteSettings("RememberLast=0\nCheckBeforeSave=1\nAssocSchemExt=1\nMaskEditBox=1\nVerifyWdx=0\n");
    ConfigForm& d = Open();
    EXPECT_FALSE(d.rememberLast.Checked);
    EXPECT_TRUE(d.askBeforeOverwrite.Checked);
    EXPECT_TRUE(d.packByExtension.Checked);
    EXPECT_TRUE(d.greyUnused.Checked);
    EXPECT_FALSE(d.rescanAtOpening.Checked);
    d.SetChecked(d.rememberLast, true);
    d.SetChecked(d.greyUnused, false);
    EXPECT_TRUE(d.Settings().RememberLast);
    EXPECT_FALSE(d.Settings().MaskEditBox);
    // SetChecked changes only the settings in memory; the file keeps 0 until the settings are next
    // written.
    EXPECT_EQ(Setting("RememberLast"), "0") << "written at the next writing only";
}

}  // namespace
