// The configuration dialog's frame as the user meets it: the first opening, the load
// step, handing a scheme to the next packing run, the keys, closing and the links.
#include "DialogStory.h"
#include "HostHarness.h"

using fs::ConfigForm;
using fs::StringList;
using fstest::ReadFile;
using fstest::WriteFile;

namespace {

// Drives ConfigForm through the fixture's scripted view and checks what the user would meet. Each
// test writes the settings and scheme files it needs, calls Open() to run the load step, then
// clicks, types or presses keys on the form. It then checks the recorded message boxes, folder
// prompts, shell openings and view events, and the keys found in both files afterwards. Answers to
// message boxes are queued in answers_ before the step that asks, and messages_ is cleared just
// before the step under test so load-time messages are not counted. The hand-over tests also load
// the packing plug-in through PluginHost and pack real files, so the scheme written to RunTemp is
// checked by the listing it produces.
class DialogFrame : public fstest::DialogTest {};

// With no settings file written, Open() runs the first-opening path: one folder prompt, then a
// single plain OK warning because no scheme file exists. The test then checks every setting that
// path must leave behind, and that the form is ready on the first page.
TEST_F(DialogFrame, FirstOpeningAsksForThePluginFolderAndWarnsThatNoSchemeExists) {
    // The scripted folder browser returns folderAnswer_; it must be set before Open() because the
    // prompt comes during the load step.
    folderAnswer_ = WdxFolder();
    ConfigForm& d = Open();

    EXPECT_EQ(folderCaptions_, StringList{"Choose the folder of your content plug-ins"});
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, fstest::NoSchemeWarning());
    EXPECT_EQ(messages_[0].caption, "Warning");
    EXPECT_EQ(messages_[0].flags, plat::MsgOk);
    EXPECT_EQ(Setting("KnownPlugin"), "1");
    EXPECT_EQ(Setting("WdxFolder"), WdxFolder());
    EXPECT_EQ(Setting("Run"), "0");
    EXPECT_EQ(Setting("Language"), "English.lng");
    // The catalogue entry is read straight from the PluginList section under the key
    // testplugin.wdx rather than through Setting(), and must hold Plugin().
    EXPECT_EQ(profile::ReadString(SettingsPath(), "PluginList", "testplugin.wdx", ""), Plugin());
    EXPECT_EQ(d.wdxFolder.Text, WdxFolder());
    EXPECT_TRUE(d.schemeList.Items.empty());
    EXPECT_TRUE(d.Ready());
    // Each shipped language file is listed with the language's own name in parentheses, in
    // file-name order.
    EXPECT_EQ(d.languageChooser.Items, (StringList{"English.lng (English)", "French.lng (Fran\xC3\xA7" "ais)",
                                             "German.lng (Deutsch)"}));
    // The Use button already carries the English caption Button[1], so the translation is applied
    // as part of loading, not on a later click.
    EXPECT_EQ(d.useButton.Text, fstest::ShippedLanguage("English.lng").Button[1]);
    EXPECT_EQ(d.pages.ItemIndex, 0);
}

// No folderAnswer_ is set, so the browser gives nothing back and the default stays. It is stored
// with %COMMANDER_PATH% unexpanded even though the variable is set, and KnownPlugin is still
// written.
TEST_F(DialogFrame, FolderBrowserCancelledOnFirstOpeningKeepsTheDefaultFolder) {
    fstest::MakeDir(dir_ / "commander");
    fstest::SetEnv("COMMANDER_PATH", dir_ / "commander");
    Open();
    // The variable is removed right after Open() so only the load step sees it.
    fstest::UnsetEnv("COMMANDER_PATH");
    EXPECT_EQ(Setting("WdxFolder"), "%COMMANDER_PATH%" + D + "plugins" + D + "wdx");
    EXPECT_EQ(Setting("KnownPlugin"), "1");
    EXPECT_EQ(Dlg().wdxFolder.Text, Setting("WdxFolder"));
}

// A scheme file whose only section is the RunTemp hand-over gets the same no-scheme warning as a
// missing file, and the load step removes that section. No folder prompt appears because a
// settings file exists.
TEST_F(DialogFrame, ASchemeFileHoldingOnlyTheHandOverCountsAsEmpty) {
    WriteSettings();
    WriteSchemes(Section("RunTemp", {{"Use", "\"c\""}}));
    Open();
    EXPECT_EQ(MessageTexts(), StringList{fstest::NoSchemeWarning()});
    EXPECT_FALSE(HasScheme("RunTemp"));
    EXPECT_TRUE(folderCaptions_.empty());
}

// RememberLast=0 keeps any saved choice from moving the selection, so the empty entry at index 0
// stays chosen. That entry is pinned first and the real schemes follow in sorted order.
TEST_F(DialogFrame, TheLoadStepListsTheSchemesSortedBehindTheEmptyEntry) {
    WriteSettings("RememberLast=0\n");
    WriteSchemes(Section("zeta", {}) + Section("Alpha", {}) + Section("7up", {}));
    ConfigForm& d = Open();
    EXPECT_EQ(d.schemeList.Items, (StringList{"__Empty scheme__", "7up", "Alpha", "zeta"}));
    EXPECT_EQ(d.schemeList.ItemIndex, 0);
    EXPECT_TRUE(messages_.empty());
    // The view is hidden before anything else happens during loading.
    EXPECT_EQ(view_.Events.front(), "hide");
}

// One row per LastScheme setting: the main settings text, the list entry that must end selected,
// and the text schemeComment must show.
struct RememberCase {
    const char* what;
    std::string main;
    std::string selected;
    std::string comment;  // what schemeComment shows
};

// With the option on (the first three rows have no RememberLast line), the selection lands on the
// first scheme that sorts at or after LastScheme. For example, Mango falls between Alpha and
// Names, so Names is chosen, and names matches Names despite the case. A name after Zeta, or the
// option off, leaves the empty entry selected.
TEST_F(DialogFrame, RememberLastSelectsWhereTheLastSchemeSorts) {
    const RememberCase cases[] = {
        {"same name in other case", "LastScheme=names\n", "Names", "first\nsecond"},
        {"a name between two schemes", "LastScheme=Mango\n", "Names", "first\nsecond"},
        {"a name after every scheme", "LastScheme=zzz\n", "__Empty scheme__", ""},
        {"option off", "LastScheme=Names\nRememberLast=0\n", "__Empty scheme__", ""},
    };
    const fs::LanguageFile english = fstest::ShippedLanguage("English.lng");
    for (const RememberCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings(c.main);
        // The stored comment holds a backslash and an n, written here as the escaped pair. The
        // expected text first\nsecond shows they become a real line break on display.
        WriteSchemes(Section("Alpha", {}) + Section("Names", {{"DisplayComment", "first\\nsecond"}}) +
                     Section("Zeta", {}));
        ConfigForm& d = Open();
        EXPECT_EQ(d.schemeList.SelectedText(), c.selected);
        EXPECT_EQ(d.schemeComment.Text, c.comment);
        // An empty comment box takes the dialog colour and no hint; a filled one turns white and
        // carries the translation's LabelCommentHint.
        if (c.comment.empty()) {
            EXPECT_EQ(d.schemeComment.Color, fs::ControlColor::DialogColor);
            EXPECT_EQ(d.schemeComment.Hint, "");
        } else {
            EXPECT_EQ(d.schemeComment.Color, fs::ControlColor::White);
            EXPECT_EQ(d.schemeComment.Hint, english.LabelCommentHint);
        }
    }
}

// One row per SchemeFile line in the settings, with the scheme-file path the About box must then
// name.
struct SchemeFileCase {
    const char* what;
    std::string setting;  // the SchemeFile line, or empty
    std::string expected;
};

// The About text is the plug-in path passed to Open(), a blank line, the settings path and the
// resolved scheme file. A bare name resolves under dir_/tc, a full path stays as given, and both
// no line and -1 fall back to SchemeFile().
TEST_F(DialogFrame, AboutBoxNamesThePluginAndTheFilesInUse) {
    const std::string elsewhere = dir_ / "elsewhere.ini";
    const SchemeFileCase cases[] = {
        {"no SchemeFile", "", SchemeFile()},
        {"a bare file name", "SchemeFile=Mine.ini\n", dir_ / "tc/Mine.ini"},
        {"a full path", "SchemeFile=" + elsewhere + "\n", elsewhere},
        {"the none marker", "SchemeFile=-1\n", SchemeFile()},
    };
    for (const SchemeFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings(c.setting);
        // Cleared before Open() so a previous row's messages cannot count, and again after it so
        // load-time messages are dropped.
        messages_.clear();
        ConfigForm& d = Open(dir_ / "plugins/Fieldscribe.wcx");
        messages_.clear();
        d.AboutButtonClick();
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].caption, "Fieldscribe v1.4.1");
        EXPECT_EQ(messages_[0].flags, plat::MsgOk | plat::MsgIconInformation);
        EXPECT_EQ(messages_[0].text, dir_ / "plugins/Fieldscribe.wcx" + "\r\n\r\nSettings files:\r\n" +
                                         SettingsPath() + "\r\n" + c.expected);
    }
}

// With no scheme file, the list is empty and nothing is selected, so Use only warns. The dialog
// stays open, no RunTemp is written, and Run stays 0.
TEST_F(DialogFrame, HandingOverWithNothingSelectedIsRefused) {
    WriteSettings();
    ConfigForm& d = Open();  // no scheme: the list stays empty
    messages_.clear();
    d.UseButtonClick();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Select the scheme to use.");
    EXPECT_EQ(messages_[0].caption, "Warning");
    EXPECT_EQ(messages_[0].flags, plat::MsgOk | plat::MsgIconWarning);
    EXPECT_FALSE(d.Closed());
    EXPECT_FALSE(HasScheme("RunTemp"));
    EXPECT_EQ(Setting("Run"), "0");
}

// A text that is not a whole number in depthLimit stops the hand-over before any write; the error
// quotes the text as typed.
TEST_F(DialogFrame, AHandOverWithAnInvalidNumberWritesNothingAndStaysOpen) {
    WriteSettings();
    WriteSchemes(Section("Names", {{"Use", "\"c\""}, {"Name", "\"%N\""}}));
    ConfigForm& d = Open();
    ClickScheme("Names");
    d.depthLimit.Text = "two";
    messages_.clear();
    d.UseButtonClick();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "\"two\" is not a whole number.");
    EXPECT_EQ(messages_[0].caption, "Error");
    EXPECT_EQ(messages_[0].flags, plat::MsgOk | plat::MsgIconError);
    EXPECT_FALSE(d.Closed());
    EXPECT_FALSE(HasScheme("RunTemp"));
    EXPECT_EQ(Setting("Run"), "0");
}

// One row per hand-over run: the scheme file text, the scheme to click, an edit made before Use,
// and the exact listing the packing run must write.
struct HandOverCase {
    const char* what;
    std::string schemes;
    std::string clicked;
    std::function<void(ConfigForm&)> edit;
    std::string listing;
};

// The scheme shown in the editor reaches the next packing run through "RunTemp": the
// host loads the plug-in first (which clears any older hand-over), the dialog hands
// the scheme over, and the run's target has no extension that picks a scheme.
TEST_F(DialogFrame, AHandedOverSchemeMakesTheNextPackingRunsListing) {
    // In the first row the unsaved template [%N] turns a.txt into [a.txt], each line ending in
    // CRLF. In the second, the extended scheme is copied as stored, so the editor's change to
    // beforeTemplate has no effect. The listing <a.txt> shows p1 and p2 joined with %N filled in.
    const HandOverCase cases[] = {
        {"edited, unsaved editor values", Section("Names", {{"Use", "\"c\""}, {"Extension", "\".lst\""}, {"Name", "\"%N\""}}),
         "Names", [](ConfigForm& d) { d.nameTemplate.Text = "[%N]"; }, "[a.txt]\r\n[b.txt]\r\n"},
        {"an extended scheme is copied as it stands",
         Section("Ext", {{"Use", "\"b\""}, {"Extension", "\".lst\""}, {"before", "\"%extended%|p1|p2\""},
                         {"p1", "\"<\""}, {"p2", "\"%N>\""}}),
         "Ext", [](ConfigForm& d) { d.beforeTemplate.Text = "ignored"; }, "<a.txt>\r\n<b.txt>\r\n"},
    };
    // The host loads the plug-in once for every row; ASSERT stops the test at once if it could not
    // be loaded.
    fstest::PluginHost host;
    ASSERT_TRUE(host.loaded());
    fstest::MakeDir(dir_ / "src");
    fstest::MakeDir(dir_ / "out");
    WriteFile(dir_ / "src/a.txt", "a");
    WriteFile(dir_ / "src/b.txt", "b");
    for (const HandOverCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings();
        WriteSchemes(c.schemes);
        // The default parameters are set again on every pass, pointing the plug-in at the
        // wcx_plugins.ini under dir_/tc.
        host.SetDefaultParams(dir_ / "tc/wcx_plugins.ini");
        ConfigForm& d = Open();
        ClickScheme(c.clicked);
        c.edit(d);
        d.UseButtonClick();
        EXPECT_TRUE(d.Closed());
        EXPECT_EQ(view_.Events.back(), "end 1");
        EXPECT_EQ(Setting("Run"), "1");
        ASSERT_TRUE(HasScheme("RunTemp"));

        // The old listing is deleted first so the file found after Pack comes from this row. The
        // target is list.xyz, but the listing appears as list.lst, the Extension both schemes
        // give.
        const std::string listing = dir_ / "out/list.lst";
        std::remove(listing.c_str());
        EXPECT_EQ(host.Pack(dir_ / "out/list.xyz", dir_ / "src" + D, {"a.txt", "b.txt"}), 0);
        ASSERT_TRUE(plat::FileExists(listing));
        EXPECT_EQ(ReadFile(listing), c.listing);
    }
}

// Each page-one check box is stored straight into its setting on Use: rescanAtOpening into
// VerifyWdx, askBeforeOverwrite into CheckBeforeSave, and packByExtension into AssocSchemExt. The
// settings start opposite to the clicks so every change is visible.
TEST_F(DialogFrame, HandOverCarriesThePageOneOptions) {
    WriteSettings("VerifyWdx=0\nCheckBeforeSave=1\nAssocSchemExt=0\n");
    WriteSchemes(Section("Names", {{"Use", "\"c\""}, {"Name", "\"%N\""}, {"MaxRight", "20"}}));
    ConfigForm& d = Open();
    ClickScheme("Names");
    d.SetChecked(d.rescanAtOpening, true);
    d.SetChecked(d.askBeforeOverwrite, false);
    d.SetChecked(d.packByExtension, true);
    d.UseButtonClick();
    EXPECT_EQ(Setting("VerifyWdx"), "1");
    EXPECT_EQ(Setting("CheckBeforeSave"), "0");
    EXPECT_EQ(Setting("AssocSchemExt"), "1");
    EXPECT_EQ(Setting("Run"), "1");
    // The editor's values, each as the scheme store writes it.
    EXPECT_EQ(SchemeKey("RunTemp", "use"), "c");
    EXPECT_EQ(SchemeKey("RunTemp", "name"), "%N");
    EXPECT_EQ(SchemeKey("RunTemp", "MaxRight"), "20");
    // IntervalNbr and CounterPos are absent from the source scheme, yet RunTemp holds 1 for both,
    // taken from the editor's values.
    EXPECT_EQ(SchemeKey("RunTemp", "IntervalNbr"), "1");
    EXPECT_EQ(SchemeKey("RunTemp", "CounterPos"), "1");
}

// One way of closing the dialog, applied to a freshly opened form.
struct CloseCase {
    const char* what;
    std::function<void(ConfigForm&)> close;
};

// All three ways store RememberLast and MaskEditBox (from greyUnused) at once. They leave
// CheckBeforeSave and AssocSchemExt as they were, though their boxes changed. The view ends with
// 2, where a hand-over ends with 1, and Run stays 0.
TEST_F(DialogFrame, ClosingStoresOnlyTheOptionsThatActAtOnce) {
    const CloseCase cases[] = {
        {"Button2", [](ConfigForm& d) { d.CloseButtonClick(); }},
        {"Escape", [](ConfigForm& d) { char k = ConfigForm::kEscape; d.FormKeyPress(k); }},
        {"the close box", [](ConfigForm& d) { d.CloseDialog(); }},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings("RememberLast=1\nMaskEditBox=0\nCheckBeforeSave=1\nAssocSchemExt=0\n");
        ConfigForm& d = Open();
        d.SetChecked(d.rememberLast, false);
        d.SetChecked(d.greyUnused, true);
        d.SetChecked(d.askBeforeOverwrite, false);
        d.SetChecked(d.packByExtension, true);
        c.close(d);
        EXPECT_TRUE(d.Closed());
        EXPECT_EQ(view_.Events.back(), "end 2");
        EXPECT_EQ(Setting("RememberLast"), "0");
        EXPECT_EQ(Setting("MaskEditBox"), "1");
        EXPECT_EQ(Setting("CheckBeforeSave"), "1");
        EXPECT_EQ(Setting("AssocSchemExt"), "0");
        EXPECT_EQ(Setting("Run"), "0");
    }
}

// One key press: the set-up before it, the key, whether the dialog must close and hand over, the
// scheme name that must then exist, and the one message expected (empty for none).
struct KeyCase {
    const char* what;
    std::function<void(ConfigForm&)> prepare;
    char key;
    bool closed;
    bool handedOver;
    std::string saved;  // a scheme that must exist afterwards
    std::string message;
};

// Enter on the first page hands over. On the editor page it saves first, and a missing name is
// reported without stopping the hand-over, while a bad number stops both. Enter on page 2 and any
// other key are ignored. An open drop-down keeps Enter and Escape, but once it is closed again
// they reach the dialog.
TEST_F(DialogFrame, EnterAndEscape) {
    const KeyCase cases[] = {
        {"Enter on the first page hands over", [this](ConfigForm&) { ClickScheme("Names"); },
         ConfigForm::kEnter, true, true, "", ""},
        {"Enter on the editor saves, then hands over",
         [this](ConfigForm& d) { ClickScheme("Names"); d.SelectPage(1); d.schemeName.Text = "Copy"; },
         ConfigForm::kEnter, true, true, "Copy", ""},
        {"Enter on the editor without a name still hands over",
         [this](ConfigForm& d) { ClickScheme("Names"); d.SelectPage(1); d.schemeName.Text.clear(); },
         ConfigForm::kEnter, true, true, "", "Give the scheme a name first."},
        {"Enter on the editor with a bad number neither saves nor hands over",
         [this](ConfigForm& d) { ClickScheme("Names"); d.SelectPage(1); d.schemeName.Text = "Copy"; d.counterDigits.Text = "4x"; },
         ConfigForm::kEnter, false, false, "", "\"4x\" is not a whole number."},
        {"Enter on the custom fields page does nothing", [](ConfigForm& d) { d.SelectPage(2); },
         ConfigForm::kEnter, false, false, "", ""},
        {"another key does nothing", [this](ConfigForm&) { ClickScheme("Names"); }, 'x', false, false, "", ""},
        {"Escape closes without handing over", [this](ConfigForm&) { ClickScheme("Names"); },
         ConfigForm::kEscape, true, false, "", ""},
        // An open drop-down list takes Enter and Escape for itself.
        {"Escape in the open escaping list on the editor",
         [this](ConfigForm& d) { ClickScheme("Names"); d.SelectPage(1); d.escapeMode.DroppedDown = true; },
         ConfigForm::kEscape, false, false, "", ""},
        {"Enter in the open escaping list on the editor",
         [this](ConfigForm& d) {
             // The name Copy is typed so that, if Enter leaked past the open list, a save would
             // show up as a Copy scheme.
             ClickScheme("Names");
             d.SelectPage(1);
             d.schemeName.Text = "Copy";
             d.escapeMode.DroppedDown = true;
         },
         ConfigForm::kEnter, false, false, "", ""},
        {"Enter in the open separator list",
         [this](ConfigForm& d) { ClickScheme("Names"); d.SelectPage(1); d.csvSeparator.DroppedDown = true; },
         ConfigForm::kEnter, false, false, "", ""},
        {"Enter in the open language list on the first page",
         [this](ConfigForm& d) { ClickScheme("Names"); d.languageChooser.DroppedDown = true; },
         ConfigForm::kEnter, false, false, "", ""},
        {"Escape in the open language list",
         [this](ConfigForm& d) { ClickScheme("Names"); d.languageChooser.DroppedDown = true; },
         ConfigForm::kEscape, false, false, "", ""},
        {"Enter once the list has closed again acts on the dialog",
         [this](ConfigForm& d) {
             ClickScheme("Names");
             d.languageChooser.DroppedDown = true;
             d.languageChooser.DroppedDown = false;
         },
         ConfigForm::kEnter, true, true, "", ""},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings();
        WriteSchemes(Section("Names", {{"Use", "\"c\""}, {"Name", "\"%N\""}}));
        ConfigForm& d = Open();
        c.prepare(d);
        messages_.clear();
        // Both files are captured before the key so a row that keeps the dialog open can prove
        // neither file was written.
        const std::string settings = ReadFile(SettingsPath()), schemes = ReadFile(SchemeFile());
        char key = c.key;
        d.FormKeyPress(key);
        if (!c.closed) {
            EXPECT_EQ(ReadFile(SettingsPath()), settings) << "nothing written while the dialog stays";
            EXPECT_EQ(ReadFile(SchemeFile()), schemes);
        }
        // FormKeyPress takes the key by reference; it must come back unchanged in every row,
        // handled or not.
        EXPECT_EQ(key, c.key) << "the key goes on to the focused control";
        EXPECT_EQ(d.Closed(), c.closed);
        EXPECT_EQ(HasScheme("RunTemp"), c.handedOver);
        EXPECT_EQ(Setting("Run"), c.handedOver ? "1" : "0");
        // Only the row that expects Copy may create it; the bad-number row also types Copy but
        // must not save it.
        EXPECT_EQ(HasScheme("Copy"), c.saved == "Copy");
        EXPECT_EQ(MessageTexts(), c.message.empty() ? StringList{} : StringList{c.message});
    }
}

// Enter on the editor saves first; when the user refuses the save (Cancel to the
// overwrite question) or it is refused (a counter without its position), nothing
// follows: the dialog stays open, no [RunTemp] and no Run=1, every file as it was.
TEST_F(DialogFrame, CancelOnTheEditorLeavesEveryFileAsItWas) {
    // A local row type for the refusal cases: the edit, the queued answers, the key (0 means the
    // Save button) and the single expected message.
    struct Case {
        const char* what;
        std::function<void(ConfigForm&)> edit;
        std::deque<int> answers;
        char key;  // 0: the Save button
        std::string message;
    } cases[] = {
        {"Enter, Cancel to the overwrite question",
         [](ConfigForm& d) { d.nameTemplate.Text = "%N unsaved"; }, {plat::IdCancel}, ConfigForm::kEnter,
         "A scheme named \"Names\" already exists. Overwrite it?"},
        {"Save, Cancel to the overwrite question",
         [](ConfigForm& d) { d.nameTemplate.Text = "%N unsaved"; }, {plat::IdCancel}, 0,
         "A scheme named \"Names\" already exists. Overwrite it?"},
        {"Enter with a counter and no position",
         [](ConfigForm& d) {
             d.schemeName.Text = "Counted";
             d.SetChecked(d.useCounter, true);
             d.SetChecked(d.counterBefore, false);
             d.SetChecked(d.counterAfter, false);
         },
         {}, ConfigForm::kEnter, "Choose where the line numbers go: before or after the line."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings("CheckBeforeSave=1\n");
        // CheckBeforeSave=1 with an existing Names scheme makes saving under that name ask the
        // overwrite question. The counter row instead renames to Counted and unchecks both counter
        // positions, which Save refuses outright.
        WriteSchemes(Section("Names", {{"Use", "\"c\""}, {"Name", "\"%N\""}, {"CounterPos", "0"}}));
        ConfigForm& d = Open();
        ClickScheme("Names");
        d.SelectPage(1);
        c.edit(d);
        const std::string settings = ReadFile(SettingsPath()), schemes = ReadFile(SchemeFile());
        messages_.clear();
        answers_ = c.answers;
        if (c.key) {
            char key = c.key;
            d.FormKeyPress(key);
        } else {
            d.SaveButtonClick();
        }
        EXPECT_EQ(MessageTexts(), StringList{c.message});
        EXPECT_FALSE(d.Closed());
        EXPECT_EQ(ReadFile(SettingsPath()), settings);
        EXPECT_EQ(ReadFile(SchemeFile()), schemes);
        EXPECT_FALSE(HasScheme("RunTemp"));
        EXPECT_EQ(Setting("Run"), "0");
        // The first two rows typed unsaved into nameTemplate and the third renamed to Counted;
        // either way the refused save must leave the typed values on the form.
        EXPECT_EQ(d.nameTemplate.Text.find("unsaved") != std::string::npos || d.schemeName.Text == "Counted", true)
            << "the editor keeps what was typed";
    }
}

// An extended scheme cannot be saved from the editor, so the Save button is disabled. Enter skips
// the save and hands over the scheme exactly as stored: the edit to beforeTemplate reaches neither
// Ext nor RunTemp, and p1 is copied along.
TEST_F(DialogFrame, EnterOnTheEditorHandsAnExtendedSchemeOverWithoutSavingIt) {
    WriteSettings();
    const std::string schemes = Section("Ext", {{"Use", "\"b\""}, {"before", "\"%extended%|p1\""}, {"p1", "\"x\""}});
    WriteSchemes(schemes);
    ConfigForm& d = Open();
    ClickScheme("Ext");
    d.SelectPage(1);
    EXPECT_FALSE(d.saveButton.Enabled);
    d.beforeTemplate.Text = "changed";
    char key = ConfigForm::kEnter;
    d.FormKeyPress(key);
    EXPECT_TRUE(d.Closed());
    EXPECT_EQ(SchemeKey("Ext", "before"), "%extended%|p1");
    EXPECT_EQ(SchemeKey("RunTemp", "before"), "%extended%|p1");
    EXPECT_EQ(SchemeKey("RunTemp", "p1"), "x");
}

// The form is built directly on the view without Open(), so no load step has run and Enter must
// neither close it nor show anything.
TEST_F(DialogFrame, EnterDoesNothingBeforeTheFirstLoadStep) {
    ConfigForm d(view_);
    char key = ConfigForm::kEnter;
    d.FormKeyPress(key);
    EXPECT_FALSE(d.Closed());
    EXPECT_TRUE(messages_.empty());
}

// One link click and the single target the shell must be asked to open.
struct LinkCase {
    const char* what;
    std::function<void(ConfigForm&)> click;
    std::string target;
};

TEST_F(DialogFrame, LinksAreOpenedByTheShell) {
    WriteSettings();
    const std::string help = dir_ / "plugins/Fieldscribe.html";
    fstest::MakeDir(dir_ / "plugins");
    fstest::WriteFile(help, "<html></html>");
    Open(dir_ / "plugins/Fieldscribe.wcx");
    messages_.clear();
    const LinkCase cases[] = {
        {"help on the first page", [](ConfigForm& d) { d.HelpLinkClick(); }, help},
        {"help on the editor page", [](ConfigForm& d) { d.EditorHelpLinkClick(); }, help},
        {"translator's mail", [](ConfigForm& d) {
             // The label is filled by hand because the shipped translations leave it empty.
             d.email.Text = "translator@fieldscribe.test";
             d.EmailClick();
         }, "mailto:translator@fieldscribe.test"},
        {"translator's web site", [](ConfigForm& d) {
             d.webSite.Text = "translations.fieldscribe.test";
             d.WebSiteClick();
         }, "http://translations.fieldscribe.test"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        opened_.clear();
        c.click(Dlg());
        EXPECT_EQ(opened_, StringList{c.target});
    }
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(Dlg().helpLink.HandCursor);
    EXPECT_TRUE(Dlg().editorHelpLink.HandCursor);
}

// The shipped translations name no mail or web address: their labels stay empty and
// a click on them opens nothing rather than a bare "mailto:".
TEST_F(DialogFrame, EmptyTranslatorAddressesOpenNothing) {
    // The same dialog takes each translation in turn through ApplyLanguage, so each pass checks
    // the labels as that file leaves them.
    WriteSettings();
    Open(fstest::BinFile("Fieldscribe.wcx"));
    for (const char* file : {"English.lng", "French.lng", "German.lng"}) {
        SCOPED_TRACE(file);
        const fs::LanguageFile language = fstest::ShippedLanguage(file);
        EXPECT_EQ(language.Email, "");
        EXPECT_EQ(language.HomePage, "");
        Dlg().ApplyLanguage(language);
        opened_.clear();
        Dlg().EmailClick();
        Dlg().WebSiteClick();
        EXPECT_TRUE(opened_.empty());
    }
}

// No help file is created here, so the click only warns, naming the expected path, and the shell
// is never called.
TEST_F(DialogFrame, AMissingHelpFileIsReportedAndNothingIsOpened) {
    WriteSettings();
    Open(dir_ / "plugins/Fieldscribe.wcx");
    messages_.clear();
    Dlg().HelpLinkClick();
    EXPECT_TRUE(opened_.empty());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].caption, "Warning");
    EXPECT_EQ(messages_[0].text, "The help file " + dir_ / "plugins/Fieldscribe.html" +
                                     " is missing; install Fieldscribe again to get it back.");
}

// The launcher runs the scripted Story against the view: it selects Names by index, clicks it,
// then double-clicks it. The double-click hands over, so Execute returns kModalOk, the view ends
// with 1, and RunTemp and Run are written.
TEST_F(DialogFrame, TheLauncherRunsTheDialogThroughTheView) {
    WriteSettings();
    WriteSchemes(Section("Names", {{"Use", "\"c\""}, {"Name", "\"%N\""}}));
    view_.Story = [this](ConfigForm& d) {
        for (size_t i = 0; i < d.schemeList.Items.size(); ++i)
            if (d.schemeList.Items[i] == "Names") d.schemeList.ItemIndex = int(i);
        d.SchemeListClick();
        d.SchemeListDblClick();
    };
    // Cleared first so the next check proves Execute itself set the content defaults file to
    // ContPlug().
    fs::DialogModule().ContentDefaultsFile.clear();
    EXPECT_EQ(fs::DialogLauncher().Execute(ContPlug(), view_), ConfigForm::kModalOk);
    EXPECT_EQ(fs::DialogModule().ContentDefaultsFile, ContPlug());
    EXPECT_EQ(view_.Events.front(), "hide");
    EXPECT_EQ(view_.Events.back(), "end 1");
    EXPECT_EQ(SchemeKey("RunTemp", "name"), "%N");
    EXPECT_EQ(Setting("Run"), "1");
}

TEST_F(DialogFrame, AReadOnlySettingsFileIsReportedOnceAndTheDialogStillWorks) {
    // With and without the catalogue check, whose rebuild is the first write then.
    for (const char* main : {"", "VerifyWdx=1\n"}) {
        SCOPED_TRACE(main);
        WriteSettings(main);
        WriteSchemes(Section("Names", {{"Use", "\"c\""}, {"Name", "\"%N\""}}));
        // The settings text is captured before it is made read-only, so later steps can prove no
        // write got through.
        const std::string before = ReadFile(SettingsPath());
        fstest::SetReadOnly(SettingsPath(), true);
        messages_.clear();
        ConfigForm& d = Open();
        // Loading reports the refused settings write exactly once, naming the file, and still
        // fills the list and leaves the form ready.
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].caption, "Error");
        EXPECT_EQ(messages_[0].flags, plat::MsgOk | plat::MsgIconError);
        EXPECT_NE(messages_[0].text.find(SettingsPath()), std::string::npos) << messages_[0].text;
        EXPECT_TRUE(d.Ready());
        EXPECT_EQ(d.schemeList.Items, (StringList{"__Empty scheme__", "Names"}));

        // Saving a scheme reloads the pages: no second message, the settings untouched.
        ClickScheme("Names");
        d.SelectPage(1);
        d.schemeName.Text = "Copy";
        d.SaveButtonClick();
        // Saving writes only the scheme file and reloads the pages, yet the count stays at one:
        // the reload must not report the read-only settings again.
        EXPECT_EQ(messages_.size(), 1u);
        EXPECT_TRUE(HasScheme("Copy"));
        EXPECT_EQ(ReadFile(SettingsPath()), before);

        // Enter is heard: the hand-over names the file that refuses it, and succeeds
        // once the file takes writes again.
        d.SelectPage(0);
        char enter = ConfigForm::kEnter;
        d.FormKeyPress(enter);
        // Enter still acts and tries the hand-over; the settings write is refused with a second
        // message naming the file, and the dialog stays open. Once the file is writable again the
        // same Enter closes and hands over with no new message.
        ASSERT_EQ(messages_.size(), 2u);
        EXPECT_NE(messages_[1].text.find(SettingsPath()), std::string::npos) << messages_[1].text;
        EXPECT_FALSE(d.Closed());
        fstest::SetReadOnly(SettingsPath(), false);
        d.FormKeyPress(enter);
        EXPECT_TRUE(d.Closed());
        EXPECT_EQ(Setting("Run"), "1");
        EXPECT_EQ(SchemeKey("RunTemp", "name"), "%N");
        EXPECT_EQ(messages_.size(), 2u);
    }
}

// The scheme file is made read-only only after Open(), so the load step runs normally and just the
// save is refused.
TEST_F(DialogFrame, ARefusedWriteIsReportedAndTheDialogGoesOn) {
    WriteSettings();
    WriteSchemes(Section("Names", {{"Use", "\"c\""}}));
    ConfigForm& d = Open();
    fstest::SetReadOnly(SchemeFile(), true);
    d.SelectPage(1);
    d.schemeName.Text = "New";
    messages_.clear();
    d.SaveButtonClick();
    // Write access is restored before any ASSERT, so a failing check cannot return early and leave
    // the file read-only.
    fstest::SetReadOnly(SchemeFile(), false);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].caption, "Error");
    EXPECT_EQ(messages_[0].flags, plat::MsgOk | plat::MsgIconError);
    EXPECT_NE(messages_[0].text.find(SchemeFile()), std::string::npos) << messages_[0].text;
    EXPECT_FALSE(HasScheme("New"));
    EXPECT_FALSE(d.Closed());
    // After the refused save the dialog still works: Close ends it normally.
    d.CloseButtonClick();
    EXPECT_TRUE(d.Closed());
}

}  // namespace

namespace {

// Saved under a new name with a new comment, then handed over: the new scheme is the
// one remembered and the one handed over, with its new comment; the old one keeps its.
TEST_F(DialogFrame, UseAfterSavingUnderANewNameHandsOverTheNewScheme) {
    // LastScheme starts as Old so the later checks show it moving to New at save time, before Use
    // is pressed.
    WriteSettings("RememberLast=1\nLastScheme=Old\n");
    WriteSchemes(Section("Old", {{"Use", "\"c\""}, {"Name", "\"%N\""}, {"DisplayComment", "\"old comment\""}}));
    ConfigForm& d = Open();
    ClickScheme("Old");
    d.SelectPage(1);
    d.schemeName.Text = "New";
    d.nameTemplate.Text = "%P%N";
    // A right mouse-down on the name box opens the comment form; the script accepts it with the
    // new comment, which the following Save stores with the scheme.
    view_.CommentScript = [](fs::CommentForm& form) { form.AcceptClick({"new comment"}); };
    d.SchemeNameMouseDown(fs::MouseButton::Right);
    d.SaveButtonClick();
    EXPECT_EQ(d.schemeList.SelectedText(), "New");
    EXPECT_EQ(Setting("LastScheme"), "New") << "the saved scheme is the last one";
    d.UseButtonClick();
    EXPECT_TRUE(d.Closed());
    EXPECT_EQ(Setting("LastScheme"), "New");
    EXPECT_EQ(SchemeKey("New", "DisplayComment"), "new comment");
    EXPECT_EQ(SchemeKey("New", "Name"), "%P%N");
    EXPECT_EQ(SchemeKey("RunTemp", "DisplayComment"), "new comment");
    EXPECT_EQ(SchemeKey("RunTemp", "Name"), "%P%N");
    // Saving under a new name leaves Old's stored comment and template exactly as they were.
    EXPECT_EQ(SchemeKey("Old", "DisplayComment"), "old comment");
    EXPECT_EQ(SchemeKey("Old", "Name"), "%N");
}

}  // namespace

namespace {

// Closing with edits the editor has not saved asks first: Yes saves them, No drops
// them (every file as it was), Cancel keeps the dialog open with the edits. Without
// edits, or with nothing the editor could save, nothing is asked.
TEST_F(DialogFrame, ClosingWithUnsavedEditsAsksFirst) {
    // The question names the scheme in quotes and offers Yes, No and Cancel, except when the
    // window is already gone.
    const std::string ask = "The scheme \"Names\" has changes that are not saved. Save them before closing?";
    // Saving onto a scheme that exists asks its own question as Save does.
    const std::string overwrite = "A scheme named \"Names\" already exists. Overwrite it?";
    // A local row type: the edit, the way of closing, queued answers, the messages expected in
    // order, whether the dialog ends closed, and the Name that Names must hold afterwards.
    struct Case {
        const char* what;
        std::function<void(ConfigForm&)> edit;
        std::function<void(ConfigForm&)> close;
        std::deque<int> answers;
        StringList messages;
        bool closed;
        std::string savedName;  // Names' Name afterwards
    } cases[] = {
        {"no edits: Close asks nothing", [](ConfigForm&) {}, [](ConfigForm& d) { d.CloseButtonClick(); }, {}, {},
         true, "%N"},
        {"Close, Yes: saved", [](ConfigForm& d) { d.nameTemplate.Text = "%P%N"; },
         [](ConfigForm& d) { d.CloseButtonClick(); }, {plat::IdYes, plat::IdOk}, {ask, overwrite}, true, "%P%N"},
        {"Close, Yes, then Cancel to overwriting: the dialog stays", [](ConfigForm& d) { d.nameTemplate.Text = "%P%N"; },
         [](ConfigForm& d) { d.CloseButtonClick(); }, {plat::IdYes, plat::IdCancel}, {ask, overwrite}, false, "%N"},
        {"Close, No: dropped", [](ConfigForm& d) { d.nameTemplate.Text = "%P%N"; },
         [](ConfigForm& d) { d.CloseButtonClick(); }, {plat::IdNo}, {ask}, true, "%N"},
        {"Close, Cancel: the dialog stays", [](ConfigForm& d) { d.nameTemplate.Text = "%P%N"; },
         [](ConfigForm& d) { d.CloseButtonClick(); }, {plat::IdCancel}, {ask}, false, "%N"},
        {"Escape, No", [](ConfigForm& d) { d.SetChecked(d.useHeader, true); },
         [](ConfigForm& d) { char key = ConfigForm::kEscape; d.FormKeyPress(key); }, {plat::IdNo}, {ask},
         true, "%N"},
        {"the close box, Cancel", [](ConfigForm& d) { d.escapeMode.ItemIndex = 1; d.EscapeModeChange(); },
         [](ConfigForm& d) { d.RequestClose(); }, {plat::IdCancel}, {ask}, false, "%N"},
        {"a new comment counts", [](ConfigForm& d) { d.SchemeNameMouseDown(fs::MouseButton::Right); },
         [](ConfigForm& d) { d.CloseButtonClick(); }, {plat::IdNo}, {ask}, true, "%N"},
        {"edits typed back as they were ask nothing",
         [](ConfigForm& d) { d.nameTemplate.Text = "x"; d.nameTemplate.Text = "%N"; },
         [](ConfigForm& d) { d.CloseButtonClick(); }, {}, {}, true, "%N"},
        {"a window already gone: Yes still saves",
         [](ConfigForm& d) { d.nameTemplate.Text = "%P%N"; }, [](ConfigForm& d) { d.RequestClose(false); },
         {plat::IdYes, plat::IdOk}, {ask, overwrite}, true, "%P%N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings();
        WriteSchemes(Section("Names", {{"Use", "\"c\""}, {"Name", "\"%N\""}}));
        ConfigForm& d = Open();
        ClickScheme("Names");
        d.SelectPage(1);
        // The comment script is set on every pass so the new-comment row finds an answer; the
        // other rows never open the comment form.
        view_.CommentScript = [](fs::CommentForm& form) { form.AcceptClick({"a new comment"}); };
        c.edit(d);
        const std::string schemes = ReadFile(SchemeFile()), settings = ReadFile(SettingsPath());
        messages_.clear();
        answers_ = c.answers;
        c.close(d);
        EXPECT_EQ(MessageTexts(), c.messages);
        // Only the low four bits of the first message's flags are compared against the button-set
        // constants. RequestClose(false) offers Yes and No, while every other asking row also
        // offers Cancel.
        if (!c.messages.empty())
            EXPECT_EQ(messages_[0].flags & 0x0F, unsigned(c.what == std::string("a window already gone: Yes still saves")
                                                              ? plat::MsgYesNo : plat::MsgYesNoCancel));
        EXPECT_EQ(d.Closed(), c.closed);
        EXPECT_EQ(SchemeKey("Names", "Name"), c.savedName);
        // When Names keeps %N, the scheme file must match byte for byte, proving that No and
        // Cancel write nothing at all.
        if (c.savedName == "%N") EXPECT_EQ(ReadFile(SchemeFile()), schemes) << "byte for byte";
        // The settings are compared only while the dialog stays open, because a completed close
        // stores the immediate options.
        if (!c.closed) EXPECT_EQ(ReadFile(SettingsPath()), settings);
        EXPECT_FALSE(HasScheme("RunTemp"));
    }
}

// An extended scheme cannot be saved from the editor: closing asks nothing about it.
TEST_F(DialogFrame, ClosingOnAnExtendedSchemeAsksNothing) {
    WriteSettings();
    WriteSchemes(Section("Ext", {{"Use", "\"b\""}, {"before", "\"%extended%|p1\""}, {"p1", "\"x\""}}));
    ConfigForm& d = Open();
    ClickScheme("Ext");
    d.SelectPage(1);
    // The template is changed so that the extended scheme is the only reason no question appears.
    d.beforeTemplate.Text = "changed";
    messages_.clear();
    d.CloseButtonClick();
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(d.Closed());
}

// Closing without a scheme list (a first opening) asks nothing either.
TEST_F(DialogFrame, ClosingAnUntouchedEmptyDialogAsksNothing) {
    WriteSettings();
    ConfigForm& d = Open();
    // The no-scheme warning from loading is cleared here, so only a question raised by Close would
    // be counted.
    messages_.clear();
    d.CloseButtonClick();
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(d.Closed());
}

}  // namespace
