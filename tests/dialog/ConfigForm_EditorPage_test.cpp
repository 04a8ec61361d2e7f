// The scheme editor page: showing schemes, saving them, the questions it asks, the
// greying of edit boxes and the comment editor.
#include "DialogStory.h"

using fs::ControlColor;
using fs::ControlModel;
using fs::ConfigForm;
using fs::StringList;
using fstest::ReadFile;

namespace {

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
        messages_.clear();
        return d;
    }
    // The scheme section as the file holds it, with the line ends of Linux.
    std::string SectionText(const std::string& name) const {
        const std::string text = fs::ReplaceAll(ReadFile(SchemeFile()), "\r\n", "\n");
        const size_t at = text.find("[" + name + "]");
        if (at == std::string::npos) return std::string();
        const size_t end = text.find("\n[", at);
        return text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
};

TEST_F(SchemeEditor, ANewSchemeIsCreatedOnTheEditorPageAndSaved) {
    WriteSettings();
    ConfigForm& d = Open();  // no scheme yet: the warning, and an empty list
    d.SelectPage(1);
    EXPECT_EQ(view_.Events.back(), "page 1");
    d.Edit1.Text = "Photos";
    d.Edit2.Text = ".txt";
    d.SetChecked(d.CheckBox1, true);
    d.Edit3.Text = "My photos";
    d.SetChecked(d.CheckBox3, true);
    d.Edit5.Text = "%N";
    d.SetChecked(d.CheckBox5, true);
    d.Edit7.Text = "@Mod=Length@testplugin.wdx";
    d.SetChecked(d.CheckBox8, true);
    d.Edit10.Text = " | ";
    d.SetChecked(d.CheckBox9, true);
    d.Edit17.Text = "3";
    d.SetChecked(d.RadioButton2, true);
    d.SetChecked(d.CheckBox18, true);
    d.Edit18.Text = "95";
    d.Edit19.Text = "32";
    d.SetChecked(d.CheckBox20, true);
    d.Edit21.Text = "2";
    messages_.clear();
    view_.Events.clear();
    d.Button6Click();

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
    EXPECT_EQ(d.ListBox1.Items, (StringList{"__Empty scheme__", "Photos"}));
    EXPECT_EQ(d.ListBox1.SelectedText(), "Photos");
    EXPECT_EQ(d.Edit3.Text, "My photos") << "the editor keeps what was typed";
}

struct ShowCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> keys;
    std::function<void(ConfigForm&)> check;
};

TEST_F(SchemeEditor, ShowingASchemeFillsTheControls) {
    const ShowCase cases[] = {
        {"use letters a, c and e", {{"Use", "ace"}},
         [](ConfigForm& d) {
             EXPECT_TRUE(d.CheckBox1.Checked && d.CheckBox3.Checked && d.CheckBox5.Checked);
             EXPECT_FALSE(d.CheckBox2.Checked || d.CheckBox4.Checked || d.CheckBox6.Checked);
         }},
        {"use letters in capitals", {{"Use", "ACE"}},
         [](ConfigForm& d) { EXPECT_FALSE(d.CheckBox1.Checked || d.CheckBox3.Checked || d.CheckBox5.Checked); }},
        {"the last letters", {{"Use", "hijkl"}},
         [](ConfigForm& d) {
             for (const ControlModel* b : {&d.CheckBox8, &d.CheckBox16, &d.CheckBox17, &d.CheckBox19, &d.CheckBox20})
                 EXPECT_TRUE(b->Checked);
         }},
        {"numbers of zero", {{"IntervalNbr", "0"}, {"CounterLength", "0"}, {"RecursionDepth", "0"}},
         [](ConfigForm& d) {
             EXPECT_EQ(d.Edit16.Text, "1");
             EXPECT_EQ(d.Edit17.Text, "");
             EXPECT_EQ(d.Edit21.Text, "");
         }},
        {"numbers above zero", {{"IntervalNbr", "5"}, {"CounterLength", "4"}, {"RecursionDepth", "3"}},
         [](ConfigForm& d) {
             EXPECT_EQ(d.Edit16.Text, "5");
             EXPECT_EQ(d.Edit17.Text, "4");
             EXPECT_EQ(d.Edit21.Text, "3");
         }},
        {"no recursion depth", {}, [](ConfigForm& d) { EXPECT_EQ(d.Edit21.Text, "1"); }},
        {"counter position 0", {{"CounterPos", "0"}},
         [](ConfigForm& d) { EXPECT_TRUE(d.RadioButton1.Checked); EXPECT_FALSE(d.RadioButton2.Checked); }},
        {"counter position 2", {{"CounterPos", "2"}},
         [](ConfigForm& d) { EXPECT_FALSE(d.RadioButton1.Checked); EXPECT_TRUE(d.RadioButton2.Checked); }},
        {"counter position 3", {{"CounterPos", "3"}},
         [](ConfigForm& d) { EXPECT_FALSE(d.RadioButton1.Checked || d.RadioButton2.Checked); }},
        {"character replacement", {{"StrReplace", "1"}, {"StrReplaceValue", "\"65|66\""}},
         [](ConfigForm& d) {
             EXPECT_TRUE(d.CheckBox18.Checked);
             EXPECT_EQ(d.Edit18.Text, "65");
             EXPECT_EQ(d.Edit19.Text, "66");
         }},
        {"character replacement with a blank", {{"StrReplaceValue", "\"6 5|66\""}},
         [](ConfigForm& d) { EXPECT_EQ(d.Edit18.Text + d.Edit19.Text, ""); }},
        {"flags and texts",
         {{"AddCounter", "1"}, {"DoNotWriteEmpty", "1"}, {"SaveErrorLog", "1"}, {"Extension", ".lst"},
          {"Header", "h"}, {"before", "b"}, {"Name", "n"}, {"between", "d"}, {"wdxinfo", "w"},
          {"after", "f"}, {"footer", "g"}, {"divider", "-"}, {"ExtensionList", "txt|jpg"},
          {"AdditionalText", "t"}, {"DirectoryText", "k"}},
         [](ConfigForm& d) {
             EXPECT_TRUE(d.CheckBox9.Checked && d.CheckBox10.Checked && d.CheckBox11.Checked);
             EXPECT_EQ(d.Edit1.Text + d.Edit2.Text + d.Edit3.Text + d.Edit4.Text + d.Edit5.Text +
                           d.Edit6.Text + d.Edit7.Text + d.Edit8.Text + d.Edit9.Text + d.Edit10.Text +
                           d.Edit14.Text + d.Edit15.Text + d.Edit20.Text,
                       "S.lsthbndwfg-txt|jpgtk");
         }},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::DialogModule().CounterPosChoice = 0;
        c.check(OpenOn(c.keys));
    }
}

struct SaveCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<std::pair<std::string, std::string>> stored;  // keys of the saved section
};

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
        ConfigForm& d = OpenOn(c.keys, "CheckBeforeSave=0\n");
        d.Button6Click();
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
        d.Edit1.Text = c.typed;
        d.Edit5.Text = "new";
        answers_ = {c.answer};
        view_.Events.clear();
        d.Button6Click();
        if (c.asked) {
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_EQ(messages_[0].text, "A scheme named \"" + c.typed + "\" already exists. Overwrite it?");
            EXPECT_EQ(messages_[0].caption, "Warning");
            EXPECT_EQ(messages_[0].flags, plat::MsgOkCancel | plat::MsgIconWarning);
        } else {
            EXPECT_TRUE(messages_.empty());
        }
        EXPECT_EQ(SchemeKey(c.typed, "name"), c.storedName);
        // Cancel leaves the dialog as it is: no reload, the editor keeping what was typed.
        const bool cancelled = c.asked && c.answer != plat::IdOk;
        EXPECT_EQ(view_.Events, (cancelled ? StringList{} : StringList{"hide", "show"}));
        EXPECT_EQ(d.ListBox1.SelectedText(), cancelled ? "S" : c.typed);
        if (cancelled) EXPECT_EQ(d.Edit5.Text, "new");
    }
}

TEST_F(SchemeEditor, SavingWithoutANameIsRefusedWithoutReloading) {
    ConfigForm& d = OpenOn({{"Use", "c"}});
    d.Edit1.Text.clear();
    view_.Events.clear();
    d.Button6Click();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Give the scheme a name first.");
    EXPECT_EQ(messages_[0].caption, "Error");
    EXPECT_EQ(messages_[0].flags, plat::MsgOk | plat::MsgIconError);
    EXPECT_TRUE(view_.Events.empty());
}

TEST_F(SchemeEditor, ACounterWithoutPositionIsNotSavedNorReloaded) {
    ConfigForm& d = OpenOn({{"Use", "c"}, {"CounterPos", "3"}}, "CheckBeforeSave=0\n");
    d.Edit1.Text = "Counted";
    d.SetChecked(d.CheckBox9, true);
    view_.Events.clear();
    d.Button6Click();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Choose where the line numbers go: before or after the line.");
    EXPECT_EQ(messages_[0].caption, "Warning");
    EXPECT_EQ(messages_[0].flags, plat::MsgOk | plat::MsgIconWarning);
    EXPECT_FALSE(HasScheme("Counted"));
    EXPECT_TRUE(view_.Events.empty()) << "a refused save changes nothing, the dialog included";
    EXPECT_EQ(d.Edit1.Text, "Counted");
}

TEST_F(SchemeEditor, TextThatIsNotAWholeNumberStopsTheSave) {
    const std::pair<ControlModel ConfigForm::*, std::string> cases[] = {
        {&ConfigForm::Edit16, "ten"}, {&ConfigForm::Edit17, "3.5"}, {&ConfigForm::Edit21, "2 levels"}};
    for (const auto& [edit, text] : cases) {
        SCOPED_TRACE(text);
        ConfigForm& d = OpenOn({{"Use", "c"}}, "CheckBeforeSave=0\n");
        const std::string before = ReadFile(SchemeFile());
        d.Edit1.Text = "Other";
        (d.*edit).Text = text;
        view_.Events.clear();
        d.Button6Click();
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].text, "\"" + text + "\" is not a whole number.");
        EXPECT_EQ(messages_[0].caption, "Error");
        EXPECT_EQ(messages_[0].flags, plat::MsgOk | plat::MsgIconError);
        EXPECT_EQ(ReadFile(SchemeFile()), before);
        EXPECT_TRUE(view_.Events.empty()) << "no reload";
        EXPECT_FALSE(d.Closed());
    }
}

TEST_F(SchemeEditor, AnExtendedSchemeCannotBeSavedFromTheEditor) {
    WriteSettings();
    WriteSchemes(Section("Ext", {{"Use", "b"}, {"before", "%extended%|p1"}, {"p1", "x"}}) +
                 Section("Plain", {{"Use", "c"}}));
    ConfigForm& d = Open();
    const fs::LanguageFile english = fstest::ShippedLanguage("English.lng");
    ClickScheme("Ext");
    EXPECT_EQ(d.Edit4.Text, "x");
    EXPECT_EQ(d.Edit1.Color, ControlColor::Red);
    EXPECT_EQ(d.Edit1.Hint, "This scheme is put together from further keys; the editor cannot save it.");
    EXPECT_TRUE(d.Edit1.ShowHint);
    EXPECT_FALSE(d.Button6.Enabled);
    EXPECT_TRUE(fs::DialogModule().ExtendedMark);

    ClickScheme("Plain");
    EXPECT_EQ(d.Edit1.Color, ControlColor::White);
    EXPECT_EQ(d.Edit1.Hint, english.Edit1Hint);
    EXPECT_TRUE(d.Edit1.ShowHint);
    EXPECT_TRUE(d.Button6.Enabled);
    EXPECT_FALSE(fs::DialogModule().ExtendedMark);

    ClickScheme("Ext");
    d.Button8Click();  // clearing the editor after an extended scheme
    EXPECT_EQ(d.Edit1.Color, ControlColor::White);
    EXPECT_EQ(d.Edit1.Hint, english.Edit1Hint);
    EXPECT_FALSE(d.Edit1.ShowHint);
    EXPECT_TRUE(d.Button6.Enabled);
    EXPECT_EQ(d.Edit4.Text, "");
    EXPECT_FALSE(d.CheckBox2.Checked);
}

TEST_F(SchemeEditor, AfterClearingAnExtendedSchemeUseHandsTheEditorOver) {
    WriteSettings();
    WriteSchemes(Section("Ext", {{"Use", "b"}, {"before", "%extended%|p1"}, {"p1", "x"}}));
    ConfigForm& d = Open();
    ClickScheme("Ext");
    d.SelectPage(1);
    d.Button8Click();
    EXPECT_FALSE(fs::DialogModule().ExtendedMark);
    d.SetChecked(d.CheckBox3, true);
    d.Edit5.Text = "%N";
    messages_.clear();
    d.Button1Click();
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(d.Closed());
    EXPECT_EQ(Setting("Run"), "1");
    EXPECT_EQ(SchemeKey("RunTemp", "Use"), "c");
    EXPECT_EQ(SchemeKey("RunTemp", "Name"), "%N");
    EXPECT_EQ(SchemeKey("RunTemp", "before"), "");
    EXPECT_EQ(SchemeKey("Ext", "before"), "%extended%|p1") << "the extended scheme stays";
}

TEST_F(SchemeEditor, TheFirstListEntryNeverNamesTheEditor) {
    WriteSettings("RememberLast=0\n");
    WriteSchemes(Section("!first", {{"Use", "c"}, {"Name", "n"}}) + Section("Second", {}));
    ConfigForm& d = Open();
    ASSERT_EQ(d.ListBox1.Items.front(), "!first");
    EXPECT_EQ(d.Edit1.Text, "") << "the first entry is shown without its name";
    EXPECT_EQ(d.Edit5.Text, "n");
    ClickScheme("__Empty scheme__");
    EXPECT_EQ(d.Edit1.Text, "__Empty scheme__");
    EXPECT_EQ(d.Edit5.Text, "");
    EXPECT_EQ(d.Edit21.Text, "1");
}

TEST_F(SchemeEditor, TheSmallButtonsClearTheFieldTemplateOrTheWholeEditor) {
    ConfigForm& d = OpenOn({{"Use", "ce"}, {"Name", "n"}, {"wdxinfo", "w"}});
    d.Button7Click();
    EXPECT_EQ(d.Edit7.Text, "");
    EXPECT_EQ(d.Edit5.Text, "n");
    d.Button8Click();
    EXPECT_EQ(d.Edit1.Text + d.Edit5.Text + d.Edit16.Text + d.Edit21.Text, "");
    EXPECT_FALSE(d.CheckBox3.Checked || d.CheckBox5.Checked || d.RadioButton1.Checked);
}

// ---- greying --------------------------------------------------------------------------

struct GreyCase {
    const char* what;
    std::string main;
    ControlColor color;  // of Edit15 and Edit16 once CheckBox17 is unchecked
    bool enabled;
};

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
        d.SetChecked(d.CheckBox17, false);
        for (const ControlModel* e : {&d.Edit15, &d.Edit16}) {
            EXPECT_EQ(e->Color, c.color);
            EXPECT_EQ(e->Enabled, c.enabled);
        }
        EXPECT_EQ(d.Edit6.Color, ControlColor::White);
        EXPECT_TRUE(d.Edit6.Enabled);
        d.SetChecked(d.CheckBox17, true);
        EXPECT_EQ(d.Edit15.Color, ControlColor::White);
        EXPECT_TRUE(d.Edit15.Enabled);
    }
}

TEST_F(SchemeEditor, TheCounterBoxAlsoDisablesTheRadioButtons) {
    ConfigForm& d = OpenOn({{"Use", "c"}, {"AddCounter", "1"}}, "MaskEditBox=1\nDisableEditBoxCompletly=1\n");
    d.SetChecked(d.CheckBox9, false);
    EXPECT_FALSE(d.Edit17.Enabled || d.RadioButton1.Enabled || d.RadioButton2.Enabled);
    d.SetChecked(d.CheckBox9, true);
    EXPECT_TRUE(d.Edit17.Enabled && d.RadioButton1.Enabled && d.RadioButton2.Enabled);
}

TEST_F(SchemeEditor, LeavingTheFirstPageMasksAndClosingResets) {
    // Only the settings file turns DisableEditBoxCompletly on; without MaskEditBox the
    // use boxes leave the colours alone, but leaving the first page still masks.
    WriteSettings("MaskEditBox=0\nDisableEditBoxCompletly=1\n");
    WriteSchemes(Section("S", {{"Use", "c"}}));
    ConfigForm& d = Open();
    ClickScheme("S");
    EXPECT_EQ(d.Edit3.Color, ControlColor::White);
    d.SelectPage(1);  // leaves the first page
    EXPECT_EQ(d.Edit3.Color, ControlColor::DialogColor);
    EXPECT_FALSE(d.Edit3.Enabled);
    EXPECT_EQ(d.Edit5.Color, ControlColor::White);
    EXPECT_TRUE(d.Edit5.Enabled);
    EXPECT_FALSE(d.RadioButton1.Enabled);
    d.Button2Click();
    for (const ControlModel* e : {&d.Edit3, &d.Edit17, &d.Edit21})
        EXPECT_TRUE(e->Enabled && e->Color == ControlColor::White);
    EXPECT_TRUE(d.RadioButton1.Enabled && d.RadioButton2.Enabled);
}

// ---- the comment editor ---------------------------------------------------------------

TEST_F(SchemeEditor, TheCommentEditorRoundTrip) {
    ConfigForm& d = OpenOn({{"Use", "c"}, {"DisplayComment", "first\\nsecond"}}, "CheckBeforeSave=0\n");
    const fs::LanguageFile english = fstest::ShippedLanguage("English.lng");
    view_.CommentScript = [](fs::CommentForm& form) { form.Button1Click({"first", "", "third"}); };
    d.Edit1MouseDown(fs::MouseButton::Right);

    ASSERT_EQ(view_.CommentWindows.size(), 1u);
    const fs::CommentForm& shown = view_.CommentWindows[0];
    EXPECT_EQ(shown.Caption, english.CommentFrameTitle + "S");
    EXPECT_EQ(shown.Button1Caption, d.Button1.Text);
    EXPECT_EQ(shown.Button2Caption, d.Button2.Text);
    EXPECT_EQ(shown.Memo1Text, "first\r\nsecond");
    EXPECT_EQ(d.Scheme().DisplayComment, "first\\n\\nthird");
    EXPECT_EQ(SchemeKey("S", "DisplayComment"), "first\\nsecond") << "stored only by a save";

    d.Button6Click();
    EXPECT_EQ(SchemeKey("S", "DisplayComment"), "first\\n\\nthird");
    EXPECT_EQ(d.Label34.Text, "first\n\nthird");
    EXPECT_EQ(d.Label34.Color, ControlColor::White);
}

struct CommentCase {
    const char* what;
    fs::MouseButton button;
    std::string name;
    std::function<void(fs::CommentForm&)> script;
    size_t windows;
    std::string comment;
};

TEST_F(SchemeEditor, WhatTheCommentEditorKeeps) {
    const std::string long300(300, 'c');
    const CommentCase cases[] = {
        {"Escape keeps the old comment", fs::MouseButton::Right, "S",
         [](fs::CommentForm& f) { char k = 27; f.Memo1KeyPress(k); }, 1, "old"},
        {"cancel keeps the old comment", fs::MouseButton::Right, "S",
         [](fs::CommentForm& f) { f.Button2Click(); }, 1, "old"},
        {"the close box keeps the old comment", fs::MouseButton::Right, "S", nullptr, 1, "old"},
        {"a wrapped line breaks where the memo wrapped it", fs::MouseButton::Right, "S",
         [](fs::CommentForm& f) { f.Button1Click({"a long li", "ne"}); }, 1, "a long li\\nne"},
        {"a long comment is cut to 260 characters", fs::MouseButton::Right, "S",
         [&](fs::CommentForm& f) { f.Button1Click({long300}); }, 1, long300.substr(0, 260)},
        {"a left click opens nothing", fs::MouseButton::Left, "S",
         [](fs::CommentForm& f) { f.Button1Click({"new"}); }, 0, "old"},
        {"a right click on an empty name opens nothing", fs::MouseButton::Right, "",
         [](fs::CommentForm& f) { f.Button1Click({"new"}); }, 0, "old"},
    };
    for (const CommentCase& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigForm& d = OpenOn({{"Use", "c"}, {"DisplayComment", "old"}});
        view_.CommentWindows.clear();
        view_.CommentScript = c.script;
        d.Edit1.Text = c.name;
        d.Edit1MouseDown(c.button);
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
    int mode, separator;  // entries shown in ComboBox2 and ComboBox3
    bool guard;
    std::function<void(ConfigForm&)> edit;
    std::string escape, csvSeparator, csvGuard;  // the keys after saving
};

TEST_F(SchemeEditor, TheEscapingIsShownAndSavedWithTheScheme) {
    auto choose = [](ConfigForm& d, fs::ControlModel& box, int index) {
        box.ItemIndex = index;
        box.Text = box.Items.at(size_t(index));
        if (&box == &d.ComboBox2) d.ComboBox2Change();
    };
    const EscapeCase cases[] = {
        {"no keys: nothing chosen, nothing written", {}, 0, 0, false, nullptr, "<missing>",
         "<missing>", "<missing>"},
        {"csv chosen in the editor",
         {},
         0,
         0,
         false,
         [&](ConfigForm& d) { choose(d, d.ComboBox2, 1); },
         "csv",
         "<missing>",
         "<missing>"},
        {"csv with a semicolon and the guard",
         {},
         0,
         0,
         false,
         [&](ConfigForm& d) {
             choose(d, d.ComboBox2, 1);
             choose(d, d.ComboBox3, 1);
             d.SetChecked(d.CheckBox22, true);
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
         [&](ConfigForm& d) { choose(d, d.ComboBox2, 2); },
         "json",
         ";",
         "<missing>"},
        {"back to none", {{"Escape", "markdown"}}, 5, 0, false,
         [&](ConfigForm& d) { choose(d, d.ComboBox2, 0); }, "<missing>", "<missing>",
         "<missing>"},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto keys = c.stored;
        keys.insert(keys.begin(), {{"Use", "c"}, {"Name", "%N"}});
        ConfigForm& d = OpenOn(keys, "CheckBeforeSave=0\n");
        ASSERT_EQ(d.ComboBox2.Items.size(), 6u);
        EXPECT_EQ(d.ComboBox2.Items[1], "CSV");
        EXPECT_EQ(d.ComboBox2.ItemIndex, c.mode);
        EXPECT_EQ(d.ComboBox2.Text, d.ComboBox2.Items[size_t(c.mode)]);
        EXPECT_EQ(d.ComboBox3.ItemIndex, c.separator);
        EXPECT_EQ(d.CheckBox22.Checked, c.guard);
        // The csv options can be set only for csv.
        EXPECT_EQ(d.ComboBox3.Enabled, c.mode == 1);
        EXPECT_EQ(d.CheckBox22.Enabled, c.mode == 1);
        if (c.edit) c.edit(d);
        d.Button6Click();
        EXPECT_TRUE(messages_.empty());
        EXPECT_EQ(SchemeKey("S", "Escape"), c.escape);
        EXPECT_EQ(SchemeKey("S", "CsvSeparator"), c.csvSeparator);
        EXPECT_EQ(SchemeKey("S", "CsvGuard"), c.csvGuard);
        d.Button2Click();
    }
}

TEST_F(SchemeEditor, ClearingTheEditorClearsTheEscaping) {
    ConfigForm& d = OpenOn({{"Use", "c"}, {"Escape", "csv"}, {"CsvGuard", "1"}});
    EXPECT_EQ(d.ComboBox2.ItemIndex, 1);
    d.Button8Click();
    EXPECT_EQ(d.ComboBox2.ItemIndex, 0);
    EXPECT_EQ(d.ComboBox3.ItemIndex, 0);
    EXPECT_FALSE(d.CheckBox22.Checked);
    EXPECT_FALSE(d.CheckBox22.Enabled);
}

}  // namespace
