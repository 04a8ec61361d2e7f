// The scheme editor page: showing schemes, saving them, the questions it asks, the
// greying of edit boxes and the comment editor.
#include "DialogStory.h"

using fs::ControlColor;
using fs::ControlModel;
using fs::ConfigForm;
using fs::StringList;
using fstest::ReadFile;

namespace {

// Each test writes its own settings and scheme files, opens the dialog and acts on the editor
// page, then reads the scheme file back through SchemeKey or SectionText.
class SchemeEditor : public fstest::DialogTest {
protected:
    // Opens the dialog on a scheme file with one scheme "S" and shows it in the editor.
    ConfigForm& OpenOn(const std::vector<std::pair<std::string, std::string>>& keys,
                      const std::string& main = "") {
        WriteSettings(main);
        WriteSchemes(Section("S", keys));
        ConfigForm& d = Open();
        ClickScheme("S");
        d.SelectPage(1);
        // Messages from the opening are dropped, so a test sees only the messages caused by its
        // own actions.
        messages_.clear();
        return d;
    }
    // The scheme section as the file holds it, with the line ends of Linux.
    std::string SectionText(const std::string& name) const {
        // CRLF is turned into LF so the expected section text is the same on every platform.
        const std::string text = fs::ReplaceAll(ReadFile(SchemeFile()), "\r\n", "\n");
        const size_t at = text.find("[" + name + "]");
        if (at == std::string::npos) return std::string();
        // A section ends at the next line that starts with "[". end + 1 keeps that newline: in
        // "[S]\nuse=\"c\"\n[T]" the result is "[S]\nuse=\"c\"\n". Without a later section, substr
        // takes the rest of the file.
        const size_t end = text.find("\n[", at);
        return text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
};

// The schemes file holds nothing, so the editor starts empty, and switching to the page records
// "page 1".
TEST_F(SchemeEditor, ANewSchemeIsCreatedOnTheEditorPageAndSaved) {
    WriteSettings();
    ConfigForm& d = Open();  // no scheme yet: the warning, and an empty list
    d.SelectPage(1);
    EXPECT_EQ(view_.Events.back(), "page 1");
    d.schemeName.Text = "Photos";
    d.extension.Text = ".txt";
    d.SetChecked(d.useHeader, true);
    d.headerTemplate.Text = "My photos";
    d.SetChecked(d.useName, true);
    d.nameTemplate.Text = "%N";
    d.SetChecked(d.useFields, true);
    d.fieldsTemplate.Text = "@Mod=Length@testplugin.wdx";
    d.SetChecked(d.useDivider, true);
    d.dividerText.Text = " | ";
    d.SetChecked(d.useCounter, true);
    // Three counter digits with the after button checked are stored as CounterLength=3 and
    // CounterPos=2.
    d.counterDigits.Text = "3";
    d.SetChecked(d.counterAfter, true);
    d.SetChecked(d.useReplace, true);
    // The two codes are stored together as "95|32", and the checked box is stored as strReplace=1.
    d.replaceFrom.Text = "95";
    d.replaceBy.Text = "32";
    d.SetChecked(d.useDepthLimit, true);
    d.depthLimit.Text = "2";
    messages_.clear();
    view_.Events.clear();
    // The saved section lists every key the editor knows, in a fixed order, with the texts quoted.
    // The use letters are a, c, e, h and l, for header, name, fields, divider and depth limit. The
    // counter adds no letter and is stored as AddCounter=1.
    d.SaveButtonClick();

    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(view_.Events, (StringList{"hide", "show"}));
    // No scheme was ever loaded, so the record's MaxRight is 0 and no interval was shown.
    EXPECT_EQ(SectionText("Photos"),
              "[Photos]\n"
              "use=\"acehl\"\nExtension=\".txt\"\nDivider=\" | \"\nheader=\"My photos\"\n"
              "before=\"\"\nname=\"%N\"\nbetween=\"\"\nwdxinfo=\"@Mod=Length@testplugin.wdx\"\n"
              "after=\"\"\nfooter=\"\"\nDirectoryText=\"\"\nExtensionList=\"\"\nAdditionalText=\"\"\n"
              "DisplayComment=\nAddCounter=1\nDoNotWriteEmpty=0\nSaveErrorLog=0\nMaxRight=0\n"
              "IntervalNbr=0\nCounterLength=3\nCounterPos=2\nRecursionDepth=2\n"
              "strReplaceValue=\"95|32\"\nstrReplace=1\n");
    // The list always starts with the "__Empty scheme__" entry, and the newly saved scheme follows
    // it and is selected.
    EXPECT_EQ(d.schemeList.Items, (StringList{"__Empty scheme__", "Photos"}));
    EXPECT_EQ(d.schemeList.SelectedText(), "Photos");
    EXPECT_EQ(d.headerTemplate.Text, "My photos") << "the editor keeps what was typed";
}

struct ShowCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> keys;
    std::function<void(ConfigForm&)> check;
};

// Each case opens a scheme "S" with the given keys and checks the controls it fills.
TEST_F(SchemeEditor, ShowingASchemeFillsTheControls) {
    const ShowCase cases[] = {
        {"use letters a, c and e", {{"Use", "ace"}},
         [](ConfigForm& d) {
             // Use letters a, c and e check the header, name and fields boxes and leave before,
             // between and after unchecked.
             EXPECT_TRUE(d.useHeader.Checked && d.useName.Checked && d.useFields.Checked);
             EXPECT_FALSE(d.useBefore.Checked || d.useBetween.Checked || d.useAfter.Checked);
         }},
        {"use letters in capitals", {{"Use", "ACE"}},
         [](ConfigForm& d) { EXPECT_FALSE(d.useHeader.Checked || d.useName.Checked || d.useFields.Checked); }},
        {"the last letters", {{"Use", "hijkl"}},
         [](ConfigForm& d) {
             // The letters h to l check the divider, extension list, extra text, folder lines and
             // depth limit boxes, in that order.
             for (const ControlModel* b : {&d.useDivider, &d.useExtensionList, &d.useExtraText, &d.useFolderLines, &d.useDepthLimit})
                 EXPECT_TRUE(b->Checked);
         }},
        {"numbers of zero", {{"IntervalNbr", "0"}, {"CounterLength", "0"}, {"RecursionDepth", "0"}},
         [](ConfigForm& d) {
             // Zero is not shown as is. An interval of 0 shows as 1, while a counter length or
             // recursion depth of 0 shows an empty box.
             EXPECT_EQ(d.extraTextInterval.Text, "1");
             EXPECT_EQ(d.counterDigits.Text, "");
             EXPECT_EQ(d.depthLimit.Text, "");
         }},
        {"numbers above zero", {{"IntervalNbr", "5"}, {"CounterLength", "4"}, {"RecursionDepth", "3"}},
         [](ConfigForm& d) {
             EXPECT_EQ(d.extraTextInterval.Text, "5");
             EXPECT_EQ(d.counterDigits.Text, "4");
             EXPECT_EQ(d.depthLimit.Text, "3");
         }},
        {"no recursion depth", {}, [](ConfigForm& d) { EXPECT_EQ(d.depthLimit.Text, "1"); }},
        {"counter position 0", {{"CounterPos", "0"}},
         [](ConfigForm& d) { EXPECT_TRUE(d.counterBefore.Checked); EXPECT_FALSE(d.counterAfter.Checked); }},
        {"counter position 2", {{"CounterPos", "2"}},
         [](ConfigForm& d) { EXPECT_FALSE(d.counterBefore.Checked); EXPECT_TRUE(d.counterAfter.Checked); }},
        {"counter position 3", {{"CounterPos", "3"}},
         [](ConfigForm& d) { EXPECT_FALSE(d.counterBefore.Checked || d.counterAfter.Checked); }},
        {"character replacement", {{"StrReplace", "1"}, {"StrReplaceValue", "\"65|66\""}},
         [](ConfigForm& d) {
             EXPECT_TRUE(d.useReplace.Checked);
             EXPECT_EQ(d.replaceFrom.Text, "65");
             EXPECT_EQ(d.replaceBy.Text, "66");
         }},
        {"character replacement with a blank", {{"StrReplaceValue", "\"6 5|66\""}},
         [](ConfigForm& d) { EXPECT_EQ(d.replaceFrom.Text + d.replaceBy.Text, ""); }},
        {"flags and texts",
         {{"AddCounter", "1"}, {"DoNotWriteEmpty", "1"}, {"SaveErrorLog", "1"}, {"Extension", ".lst"},
          {"Header", "h"}, {"before", "b"}, {"Name", "n"}, {"between", "d"}, {"wdxinfo", "w"},
          {"after", "f"}, {"footer", "g"}, {"divider", "-"}, {"ExtensionList", "txt|jpg"},
          {"AdditionalText", "t"}, {"DirectoryText", "k"}},
         [](ConfigForm& d) {
             EXPECT_TRUE(d.useCounter.Checked && d.leaveOutEmpty.Checked && d.logEmpty.Checked);
             // The texts are one or two characters each, so one concatenation checks all thirteen
             // boxes. "S" is the section name, shown in the name box.
             EXPECT_EQ(d.schemeName.Text + d.extension.Text + d.headerTemplate.Text + d.beforeTemplate.Text + d.nameTemplate.Text +
                           d.betweenTemplate.Text + d.fieldsTemplate.Text + d.afterTemplate.Text + d.footerTemplate.Text + d.dividerText.Text +
                           d.extensionList.Text + d.extraText.Text + d.folderTemplate.Text,
                       "S.lsthbndwfg-txt|jpgtk");
         }},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // CounterPosChoice is module-wide state that outlives each opening. Resetting it makes
        // every case start from the same radio choice.
        fs::DialogModule().CounterPosChoice = 0;
        c.check(OpenOn(c.keys));
    }
}

struct SaveCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> keys;
    // SchemeKey reports "<missing>" for a key that the section does not hold.
    std::vector<std::pair<std::string, std::string>> stored;  // keys of the saved section
};

// Saving with no edits writes the editor's reading of the scheme, not the original keys. An
// interval of 0 becomes 1, capital use letters become none, and a value with a blank leaves only
// "|". CounterPos 0 and 3 are both stored as 1. A key the editor does not know is dropped, while
// MaxRight keeps its stored 30.
TEST_F(SchemeEditor, SavingAnUnchangedSchemeStoresWhatTheEditorShows) {
    const SaveCase cases[] = {
        {"interval 0 becomes 1, counter length stays 0", {{"IntervalNbr", "0"}, {"CounterLength", "0"}},
         {{"IntervalNbr", "1"}, {"CounterLength", "0"}}},
        {"capital use letters are lost", {{"Use", "ACE"}}, {{"use", ""}}},
        {"a replacement value with a blank keeps only the bar", {{"StrReplaceValue", "\"6 5|66\""}},
         {{"strReplaceValue", "|"}}},
        // The empty scheme shown at opening checked the first radio button.
        {"counter position 3 stores the last radio choice", {{"CounterPos", "3"}}, {{"CounterPos", "1"}}},
        {"counter position 0 shows the first radio button", {{"CounterPos", "0"}}, {{"CounterPos", "1"}}},
        {"keys the editor does not know disappear", {{"Use", "c"}, {"Private", "x"}, {"MaxRight", "30"}},
         {{"Private", "<missing>"}, {"MaxRight", "30"}, {"use", "c"}}},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::DialogModule().CounterPosChoice = 0;
        // CheckBeforeSave=0 lets the save over "S" go through without a question.
        ConfigForm& d = OpenOn(c.keys, "CheckBeforeSave=0\n");
        d.SaveButtonClick();
        EXPECT_TRUE(messages_.empty());
        for (const auto& [key, value] : c.stored) EXPECT_EQ(SchemeKey("S", key), value) << key;
    }
}

struct OverwriteCase {
    const char* what;
    std::string main;
    std::string typed;
    int answer;
    bool asked;
    std::string storedName;  // the Name of section `typed` afterwards
};

// The question is asked only when the typed name matches an existing section with the same case. A
// name typed in lower case writes its own section "s" without asking.
TEST_F(SchemeEditor, SavingOverAnExistingSchemeAsksFirst) {
    const OverwriteCase cases[] = {
        {"OK replaces", "CheckBeforeSave=1\n", "S", plat::IdOk, true, "new"},
        {"Cancel keeps", "CheckBeforeSave=1\n", "S", plat::IdCancel, true, "old"},
        {"without the option nothing is asked", "CheckBeforeSave=0\n", "S", plat::IdCancel, false, "new"},
        {"a name in other case is not asked about and replaces", "CheckBeforeSave=1\n", "s",
         plat::IdCancel, false, "new"},
    };
    for (const OverwriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigForm& d = OpenOn({{"Use", "c"}, {"Name", "old"}}, c.main);
        d.schemeName.Text = c.typed;
        d.nameTemplate.Text = "new";
        answers_ = {c.answer};
        view_.Events.clear();
        d.SaveButtonClick();
        if (c.asked) {
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_EQ(messages_[0].text, "A scheme named \"" + c.typed + "\" already exists. Overwrite it?");
            EXPECT_EQ(messages_[0].caption, "Warning");
            // The editor's save question uses the warning icon.
            EXPECT_EQ(messages_[0].flags, plat::MsgOkCancel | plat::MsgIconWarning);
        } else {
            EXPECT_TRUE(messages_.empty());
        }
        EXPECT_EQ(SchemeKey(c.typed, "name"), c.storedName);
        // Cancel leaves the dialog as it is: no reload, the editor keeping what was typed.
        const bool cancelled = c.asked && c.answer != plat::IdOk;
        // Cancel leaves no hide or show events and keeps "S" selected, while a save reloads the
        // view and selects the typed name.
        EXPECT_EQ(view_.Events, (cancelled ? StringList{} : StringList{"hide", "show"}));
        EXPECT_EQ(d.schemeList.SelectedText(), cancelled ? "S" : c.typed);
        if (cancelled) EXPECT_EQ(d.nameTemplate.Text, "new");
    }
}

// An empty name is refused with an error before anything is written, and the view is not reloaded.
TEST_F(SchemeEditor, SavingWithoutANameIsRefusedWithoutReloading) {
    ConfigForm& d = OpenOn({{"Use", "c"}});
    d.schemeName.Text.clear();
    view_.Events.clear();
    d.SaveButtonClick();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Give the scheme a name first.");
    EXPECT_EQ(messages_[0].caption, "Error");
    EXPECT_EQ(messages_[0].flags, plat::MsgOk | plat::MsgIconError);
    EXPECT_TRUE(view_.Events.empty());
}

// CounterPos 3 shows neither radio button. Checking the counter then makes the save a warning, and
// no "Counted" section is written.
TEST_F(SchemeEditor, ACounterWithoutPositionIsNotSavedNorReloaded) {
    ConfigForm& d = OpenOn({{"Use", "c"}, {"CounterPos", "3"}}, "CheckBeforeSave=0\n");
    d.schemeName.Text = "Counted";
    d.SetChecked(d.useCounter, true);
    view_.Events.clear();
    d.SaveButtonClick();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Choose where the line numbers go: before or after the line.");
    EXPECT_EQ(messages_[0].caption, "Warning");
    EXPECT_EQ(messages_[0].flags, plat::MsgOk | plat::MsgIconWarning);
    EXPECT_FALSE(HasScheme("Counted"));
    EXPECT_TRUE(view_.Events.empty()) << "a refused save changes nothing, the dialog included";
    // The name the user typed stays in the box after the refused save.
    EXPECT_EQ(d.schemeName.Text, "Counted");
}

// Member pointers choose which of the three number boxes receives the text. A word, a decimal and
// a number followed by words are all refused.
TEST_F(SchemeEditor, TextThatIsNotAWholeNumberStopsTheSave) {
    const std::pair<ControlModel ConfigForm::*, std::string> cases[] = {
        {&ConfigForm::extraTextInterval, "ten"}, {&ConfigForm::counterDigits, "3.5"}, {&ConfigForm::depthLimit, "2 levels"}};
    for (const auto& [edit, text] : cases) {
        SCOPED_TRACE(text);
        ConfigForm& d = OpenOn({{"Use", "c"}}, "CheckBeforeSave=0\n");
        const std::string before = ReadFile(SchemeFile());
        d.schemeName.Text = "Other";
        (d.*edit).Text = text;
        // The reload events are cleared just before the save, so any event seen afterwards comes
        // from the save.
        view_.Events.clear();
        d.SaveButtonClick();
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].text, "\"" + text + "\" is not a whole number.");
        EXPECT_EQ(messages_[0].caption, "Error");
        EXPECT_EQ(messages_[0].flags, plat::MsgOk | plat::MsgIconError);
        // The file is compared byte for byte with its state before the save, and the dialog stays
        // open.
        EXPECT_EQ(ReadFile(SchemeFile()), before);
        EXPECT_TRUE(view_.Events.empty()) << "no reload";
        EXPECT_FALSE(d.Closed());
    }
}

// Ext's before holds "%extended%|p1", so the editor shows the value of key p1. Such a scheme turns
// the name box red with its own hint, disables Save and sets ExtendedMark.
TEST_F(SchemeEditor, AnExtendedSchemeCannotBeSavedFromTheEditor) {
    WriteSettings();
    WriteSchemes(Section("Ext", {{"Use", "b"}, {"before", "%extended%|p1"}, {"p1", "x"}}) +
                 Section("Plain", {{"Use", "c"}}));
    ConfigForm& d = Open();
    const fs::LanguageFile english = fstest::ShippedLanguage("English.lng");
    ClickScheme("Ext");
    EXPECT_EQ(d.beforeTemplate.Text, "x");
    EXPECT_EQ(d.schemeName.Color, ControlColor::Red);
    EXPECT_EQ(d.schemeName.Hint, "This scheme is put together from further keys; the editor cannot save it.");
    EXPECT_TRUE(d.schemeName.ShowHint);
    EXPECT_FALSE(d.saveButton.Enabled);
    EXPECT_TRUE(fs::DialogModule().ExtendedMark);

    // Clicking a plain scheme restores white, the language file's hint and an enabled Save, and
    // clears the mark.
    ClickScheme("Plain");
    EXPECT_EQ(d.schemeName.Color, ControlColor::White);
    EXPECT_EQ(d.schemeName.Hint, english.Edit1Hint);
    EXPECT_TRUE(d.schemeName.ShowHint);
    EXPECT_TRUE(d.saveButton.Enabled);
    EXPECT_FALSE(fs::DialogModule().ExtendedMark);

    ClickScheme("Ext");
    // Clearing restores the same colour, hint and Save button, but ShowHint ends false, unlike
    // after a plain scheme click.
    d.ClearAllButtonClick();  // clearing the editor after an extended scheme
    EXPECT_EQ(d.schemeName.Color, ControlColor::White);
    EXPECT_EQ(d.schemeName.Hint, english.Edit1Hint);
    EXPECT_FALSE(d.schemeName.ShowHint);
    EXPECT_TRUE(d.saveButton.Enabled);
    EXPECT_EQ(d.beforeTemplate.Text, "");
    EXPECT_FALSE(d.useBefore.Checked);
}

// After clearing an extended scheme, Use runs what the editor now holds. It writes those templates
// to a RunTemp section, sets Run=1 in the settings and closes the dialog.
TEST_F(SchemeEditor, AfterClearingAnExtendedSchemeUseHandsTheEditorOver) {
    WriteSettings();
    WriteSchemes(Section("Ext", {{"Use", "b"}, {"before", "%extended%|p1"}, {"p1", "x"}}));
    ConfigForm& d = Open();
    ClickScheme("Ext");
    d.SelectPage(1);
    d.ClearAllButtonClick();
    EXPECT_FALSE(fs::DialogModule().ExtendedMark);
    d.SetChecked(d.useName, true);
    d.nameTemplate.Text = "%N";
    messages_.clear();
    d.UseButtonClick();
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(d.Closed());
    EXPECT_EQ(Setting("Run"), "1");
    EXPECT_EQ(SchemeKey("RunTemp", "Use"), "c");
    EXPECT_EQ(SchemeKey("RunTemp", "Name"), "%N");
    EXPECT_EQ(SchemeKey("RunTemp", "before"), "");
    EXPECT_EQ(SchemeKey("Ext", "before"), "%extended%|p1") << "the extended scheme stays";
}

// With RememberLast=0 the dialog opens on the first list entry. Its templates are shown, but its
// name is not put into the name box.
TEST_F(SchemeEditor, TheFirstListEntryNeverNamesTheEditor) {
    WriteSettings("RememberLast=0\n");
    WriteSchemes(Section("!first", {{"Use", "c"}, {"Name", "n"}}) + Section("Second", {}));
    ConfigForm& d = Open();
    ASSERT_EQ(d.schemeList.Items.front(), "!first");
    EXPECT_EQ(d.schemeName.Text, "") << "the first entry is shown without its name";
    EXPECT_EQ(d.nameTemplate.Text, "n");
    ClickScheme("__Empty scheme__");
    // The empty scheme does name itself in the box, and its depth shows 1 because it has no
    // RecursionDepth key.
    EXPECT_EQ(d.schemeName.Text, "__Empty scheme__");
    EXPECT_EQ(d.nameTemplate.Text, "");
    EXPECT_EQ(d.depthLimit.Text, "1");
}

// ClearFieldsButtonClick empties only the field template. ClearAllButtonClick empties the name,
// the templates and the number boxes, and unchecks the use boxes and the counter radio buttons.
TEST_F(SchemeEditor, TheSmallButtonsClearTheFieldTemplateOrTheWholeEditor) {
    ConfigForm& d = OpenOn({{"Use", "ce"}, {"Name", "n"}, {"wdxinfo", "w"}});
    d.ClearFieldsButtonClick();
    EXPECT_EQ(d.fieldsTemplate.Text, "");
    EXPECT_EQ(d.nameTemplate.Text, "n");
    d.ClearAllButtonClick();
    EXPECT_EQ(d.schemeName.Text + d.nameTemplate.Text + d.extraTextInterval.Text + d.depthLimit.Text, "");
    EXPECT_FALSE(d.useName.Checked || d.useFields.Checked || d.counterBefore.Checked);
}

// ---- greying --------------------------------------------------------------------------

struct GreyCase {
    const char* what;
    std::string main;
    // The colour and enabled state expected for both extra-text boxes after the box is unchecked.
    ControlColor color;  // of extraText and extraTextInterval once useExtraText is unchecked
    bool enabled;
};

// "dj" checks between and extra text. Unchecking extra text changes only its own two boxes. They
// turn to the dialog colour only with MaskEditBox, and they are disabled only when
// DisableEditBoxCompletly is also set.
TEST_F(SchemeEditor, UncheckingAUseBoxGreysItsEditBoxes) {
    const GreyCase cases[] = {
        {"no option", "MaskEditBox=0\n", ControlColor::White, true},
        {"MaskEditBox", "MaskEditBox=1\n", ControlColor::DialogColor, true},
        {"MaskEditBox and DisableEditBoxCompletly", "MaskEditBox=1\nDisableEditBoxCompletly=1\n",
         ControlColor::DialogColor, false},
    };
    for (const GreyCase& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigForm& d = OpenOn({{"Use", "dj"}}, c.main);
        d.SetChecked(d.useExtraText, false);
        for (const ControlModel* e : {&d.extraText, &d.extraTextInterval}) {
            EXPECT_EQ(e->Color, c.color);
            EXPECT_EQ(e->Enabled, c.enabled);
        }
        EXPECT_EQ(d.betweenTemplate.Color, ControlColor::White);
        EXPECT_TRUE(d.betweenTemplate.Enabled);
        // Checking the box again gives its edit box back its white colour and its enabled state.
        d.SetChecked(d.useExtraText, true);
        EXPECT_EQ(d.extraText.Color, ControlColor::White);
        EXPECT_TRUE(d.extraText.Enabled);
    }
}

// With both options set, unchecking the counter disables the digits box and both radio buttons,
// and checking it enables all three again.
TEST_F(SchemeEditor, TheCounterBoxAlsoDisablesTheRadioButtons) {
    ConfigForm& d = OpenOn({{"Use", "c"}, {"AddCounter", "1"}}, "MaskEditBox=1\nDisableEditBoxCompletly=1\n");
    d.SetChecked(d.useCounter, false);
    EXPECT_FALSE(d.counterDigits.Enabled || d.counterBefore.Enabled || d.counterAfter.Enabled);
    d.SetChecked(d.useCounter, true);
    EXPECT_TRUE(d.counterDigits.Enabled && d.counterBefore.Enabled && d.counterAfter.Enabled);
}

TEST_F(SchemeEditor, LeavingTheFirstPageMasksAndClosingResets) {
    // Only the settings file turns DisableEditBoxCompletly on; without MaskEditBox the
    // use boxes leave the colours alone, but leaving the first page still masks.
    WriteSettings("MaskEditBox=0\nDisableEditBoxCompletly=1\n");
    WriteSchemes(Section("S", {{"Use", "c"}}));
    ConfigForm& d = Open();
    ClickScheme("S");
    EXPECT_EQ(d.headerTemplate.Color, ControlColor::White);
    d.SelectPage(1);  // leaves the first page
    // "S" uses only c, the name, so leaving the first page greys and disables the unused header
    // box while the name box stays editable.
    EXPECT_EQ(d.headerTemplate.Color, ControlColor::DialogColor);
    EXPECT_FALSE(d.headerTemplate.Enabled);
    EXPECT_EQ(d.nameTemplate.Color, ControlColor::White);
    EXPECT_TRUE(d.nameTemplate.Enabled);
    EXPECT_FALSE(d.counterBefore.Enabled);
    // Closing the dialog makes every box and both radio buttons white and enabled again, whatever
    // the options were.
    d.CloseButtonClick();
    for (const ControlModel* e : {&d.headerTemplate, &d.counterDigits, &d.depthLimit})
        EXPECT_TRUE(e->Enabled && e->Color == ControlColor::White);
    EXPECT_TRUE(d.counterBefore.Enabled && d.counterAfter.Enabled);
}

// ---- the comment editor ---------------------------------------------------------------

TEST_F(SchemeEditor, TheCommentEditorRoundTrip) {
    // A right click on the name box opens the comment editor with the stored comment, and the
    // script accepts three lines.
    ConfigForm& d = OpenOn({{"Use", "c"}, {"DisplayComment", "first\\nsecond"}}, "CheckBeforeSave=0\n");
    const fs::LanguageFile english = fstest::ShippedLanguage("English.lng");
    view_.CommentScript = [](fs::CommentForm& form) { form.AcceptClick({"first", "", "third"}); };
    d.SchemeNameMouseDown(fs::MouseButton::Right);

    ASSERT_EQ(view_.CommentWindows.size(), 1u);
    const fs::CommentForm& shown = view_.CommentWindows[0];
    // The caption is the language file's comment title followed by the scheme name. The two
    // buttons borrow the captions of the Use and Close buttons.
    EXPECT_EQ(shown.Caption, english.CommentFrameTitle + "S");
    EXPECT_EQ(shown.AcceptCaption, d.useButton.Text);
    EXPECT_EQ(shown.CancelCaption, d.closeButton.Text);
    EXPECT_EQ(shown.CommentText, "first\r\nsecond");
    // Accepting changes only the scheme held in memory. The file still holds the old comment until
    // a save.
    EXPECT_EQ(d.Scheme().DisplayComment, "first\\n\\nthird");
    EXPECT_EQ(SchemeKey("S", "DisplayComment"), "first\\nsecond") << "stored only by a save";

    d.SaveButtonClick();
    EXPECT_EQ(SchemeKey("S", "DisplayComment"), "first\\n\\nthird");
    // After the save the comment box shows the comment with LF line breaks in place of the marks.
    EXPECT_EQ(d.schemeComment.Text, "first\n\nthird");
    EXPECT_EQ(d.schemeComment.Color, ControlColor::White);
}

struct CommentCase {
    const char* what;
    fs::MouseButton button;
    std::string name;
    std::function<void(fs::CommentForm&)> script;
    size_t windows;
    std::string comment;
};

// Only a right click on a non-empty name opens the editor. Escape, cancel and a plain close keep
// "old", an accepted wrapped line is split where the memo wrapped it, and an accepted comment is
// cut to its first 260 characters.
TEST_F(SchemeEditor, WhatTheCommentEditorKeeps) {
    // 300 characters, 40 more than the comment keeps.
    const std::string long300(300, 'c');
    const CommentCase cases[] = {
        {"Escape keeps the old comment", fs::MouseButton::Right, "S",
         [](fs::CommentForm& f) { char k = 27; f.Memo1KeyPress(k); }, 1, "old"},
        {"cancel keeps the old comment", fs::MouseButton::Right, "S",
         [](fs::CommentForm& f) { f.CancelClick(); }, 1, "old"},
        {"the close box keeps the old comment", fs::MouseButton::Right, "S", nullptr, 1, "old"},
        {"a wrapped line breaks where the memo wrapped it", fs::MouseButton::Right, "S",
         [](fs::CommentForm& f) { f.AcceptClick({"a long li", "ne"}); }, 1, "a long li\\nne"},
        {"a long comment is cut to 260 characters", fs::MouseButton::Right, "S",
         [&](fs::CommentForm& f) { f.AcceptClick({long300}); }, 1, long300.substr(0, 260)},
        {"a left click opens nothing", fs::MouseButton::Left, "S",
         [](fs::CommentForm& f) { f.AcceptClick({"new"}); }, 0, "old"},
        {"a right click on an empty name opens nothing", fs::MouseButton::Right, "",
         [](fs::CommentForm& f) { f.AcceptClick({"new"}); }, 0, "old"},
    };
    for (const CommentCase& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigForm& d = OpenOn({{"Use", "c"}, {"DisplayComment", "old"}});
        view_.CommentWindows.clear();
        view_.CommentScript = c.script;
        d.schemeName.Text = c.name;
        d.SchemeNameMouseDown(c.button);
        EXPECT_EQ(view_.CommentWindows.size(), c.windows);
        EXPECT_EQ(d.Scheme().DisplayComment, c.comment);
    }
}

}  // namespace

namespace {

// How the values are escaped: a mode, and for csv its separator and the spreadsheet
// guard; the editor shows what the scheme holds and saves what it shows. A scheme
// without the keys saves without them.
struct EscapeCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> stored;
    // The entries expected in the two boxes on opening. Mode 1 is CSV, and separator 1 and 2 are
    // the entries that save as ";" and "tab".
    int mode, separator;  // entries shown in escapeMode and csvSeparator
    bool guard;
    std::function<void(ConfigForm&)> edit;
    std::string escape, csvSeparator, csvGuard;  // the keys after saving
};

TEST_F(SchemeEditor, TheEscapingIsShownAndSavedWithTheScheme) {
    // The helper sets both the index and the shown text. Only a change of the mode runs its
    // handler, which is what enables the CSV options.
    auto choose = [](ConfigForm& d, fs::ControlModel& box, int index) {
        box.ItemIndex = index;
        box.Text = box.Items.at(size_t(index));
        if (&box == &d.escapeMode) d.EscapeModeChange();
    };
    // A stored "CSV" in capitals still opens on mode 1, and "markdown" opens on mode 5. Mode 0 and
    // separator 0 write no key. Choosing json keeps the stored separator but drops the unchecked
    // guard.
    const EscapeCase cases[] = {
        {"no keys: nothing chosen, nothing written", {}, 0, 0, false, nullptr, "<missing>",
         "<missing>", "<missing>"},
        {"csv chosen in the editor",
         {},
         0,
         0,
         false,
         [&](ConfigForm& d) { choose(d, d.escapeMode, 1); },
         "csv",
         "<missing>",
         "<missing>"},
        {"csv with a semicolon and the guard",
         {},
         0,
         0,
         false,
         [&](ConfigForm& d) {
             choose(d, d.escapeMode, 1);
             choose(d, d.csvSeparator, 1);
             d.SetChecked(d.csvGuard, true);
         },
         "csv",
         ";",
         "1"},
        {"a stored tab-separated csv with the guard is shown and kept",
         {{"Escape", "csv"}, {"CsvSeparator", "tab"}, {"CsvGuard", "1"}},
         1,
         2,
         true,
         nullptr,
         "csv",
         "tab",
         "1"},
        {"json chosen over a stored csv",
         {{"Escape", "CSV"}, {"CsvSeparator", ";"}},
         1,
         1,
         false,
         [&](ConfigForm& d) { choose(d, d.escapeMode, 2); },
         "json",
         ";",
         "<missing>"},
        {"back to none", {{"Escape", "markdown"}}, 5, 0, false,
         [&](ConfigForm& d) { choose(d, d.escapeMode, 0); }, "<missing>", "<missing>",
         "<missing>"},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto keys = c.stored;
        // Use and Name go first, so every case opens an ordinary scheme that saves without a
        // message.
        keys.insert(keys.begin(), {{"Use", "c"}, {"Name", "%N"}});
        ConfigForm& d = OpenOn(keys, "CheckBeforeSave=0\n");
        ASSERT_EQ(d.escapeMode.Items.size(), 6u);
        EXPECT_EQ(d.escapeMode.Items[1], "CSV");
        EXPECT_EQ(d.escapeMode.ItemIndex, c.mode);
        EXPECT_EQ(d.escapeMode.Text, d.escapeMode.Items[size_t(c.mode)]);
        EXPECT_EQ(d.csvSeparator.ItemIndex, c.separator);
        EXPECT_EQ(d.csvGuard.Checked, c.guard);
        // The csv options can be set only for csv.
        EXPECT_EQ(d.csvSeparator.Enabled, c.mode == 1);
        EXPECT_EQ(d.csvGuard.Enabled, c.mode == 1);
        // A case without an edit saves the scheme exactly as it was shown.
        if (c.edit) c.edit(d);
        d.SaveButtonClick();
        EXPECT_TRUE(messages_.empty());
        EXPECT_EQ(SchemeKey("S", "Escape"), c.escape);
        EXPECT_EQ(SchemeKey("S", "CsvSeparator"), c.csvSeparator);
        EXPECT_EQ(SchemeKey("S", "CsvGuard"), c.csvGuard);
        // Closing after each case resets the dialog before the next OpenOn.
        d.CloseButtonClick();
    }
}

// Clearing the editor sets the mode back to none and the separator to its first entry. It unchecks
// the guard and disables it, since the mode is no longer CSV.
TEST_F(SchemeEditor, ClearingTheEditorClearsTheEscaping) {
    ConfigForm& d = OpenOn({{"Use", "c"}, {"Escape", "csv"}, {"CsvGuard", "1"}});
    EXPECT_EQ(d.escapeMode.ItemIndex, 1);
    d.ClearAllButtonClick();
    EXPECT_EQ(d.escapeMode.ItemIndex, 0);
    EXPECT_EQ(d.csvSeparator.ItemIndex, 0);
    EXPECT_FALSE(d.csvGuard.Checked);
    EXPECT_FALSE(d.csvGuard.Enabled);
}

}  // namespace
