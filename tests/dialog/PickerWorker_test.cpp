// The field picker over the test content plug-in: the menu its worker builds, the
// references its entries insert, translations, and the plug-ins' unloading.
#include "DialogStory.h"
#include "PickerWorker.h"

using fs::PickerWorker;
using fs::MenuItem;
using fs::ConfigForm;
using fs::StringList;
using fstest::Join;
using fstest::ReadFile;
using fstest::WriteFile;

namespace {

// Lists the test plug-in's fields in its order, and the menu must give them both as hints and as
// untranslated captions. "dup" and "DUP" stay as two entries.
const StringList kTestPluginFields = {
    "Name",  "Echo",    "Length", "Big",          "Float",   "Date",        "Time",  "Bool",
    "Choice", "Text",   "Stamp",  "NoSuch",       "FileErr", "Empty",       "Multi", "Spaces",
    "Blank", "Unterminated", "Unknown", "Image_Width", "dup", "DUP",       "Units", "Negative",
    "Zero",  "Tiny",    "Huge",   "OldDate"};

StringList Hints(const std::vector<MenuItem>& items) {
    StringList hints;
    for (const MenuItem& i : items) hints.push_back(i.Hint);
    return hints;
}
StringList Captions(const std::vector<MenuItem>& items) {
    StringList captions;
    for (const MenuItem& i : items) captions.push_back(i.Caption);
    return captions;
}
// Returns the first entry with a matching hint. If none matches, it records a non-fatal failure
// and returns 0, so the test carries on against the first entry instead of indexing out of range.
size_t IndexOf(const std::vector<MenuItem>& items, const std::string& hint) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].Hint == hint) return i;
    ADD_FAILURE() << "no entry " << hint;
    return 0;
}

class FieldPicker : public fstest::DialogTest {
protected:
    // Sets FSTEST_WDX_LOG to a file in the test folder before any dialog opens, so Log can later
    // read back the plug-in calls.
    void SetUp() override {
        DialogTest::SetUp();
        log_ = dir_ / "plugin.log";
        fstest::SetEnv("FSTEST_WDX_LOG", log_);
    }
    void TearDown() override {
        DialogTest::TearDown();
        fstest::UnsetEnv("FSTEST_WDX_LOG");
    }
    std::string Log() const {
        std::string s;
        plat::ReadWholeFile(log_, s);
        return s;
    }
    // Shows the editor page, which starts the picker, and waits for its menu.
    ConfigForm& ShowEditor() {
        ConfigForm& d = Dlg();
        d.SelectPage(1);
        d.WaitForFieldMenu();
        return d;
    }
    std::string log_;
};

TEST_F(FieldPicker, TheMenuListsThePluginsFieldsAndUnits) {
    WriteSettings();
    ConfigForm& d = Open();
    // The menu counts as stale until the editor page is shown. Selecting page 1 starts the worker,
    // and the pick button stays disabled until WaitForFieldMenu sees the finished menu.
    EXPECT_TRUE(d.MenuStale());
    d.SelectPage(1);
    EXPECT_FALSE(d.pickFieldButton.Enabled) << "disabled while the worker runs";
    EXPECT_FALSE(d.MenuStale());
    d.WaitForFieldMenu();
    EXPECT_TRUE(d.pickFieldButton.Enabled);
    // Showing the page once leads to exactly one build.
    EXPECT_EQ(view_.MenusBuilt(), 1);

    const fs::PopupMenu& menu = d.fieldMenu;
    EXPECT_FALSE(menu.AutoHotkeys);
    // There is one top-level entry per plug-in. Each field is a child whose hint is the field
    // name, and a field with several units gets one Kind::Unit child per unit.
    ASSERT_EQ(menu.Items.size(), 1u);
    const MenuItem& plugin = menu.Items[0];
    EXPECT_EQ(plugin.Caption, "testplugin.wdx");
    EXPECT_EQ(plugin.Level, MenuItem::Kind::Plugin);
    EXPECT_EQ(Hints(plugin.Items), kTestPluginFields);
    EXPECT_EQ(Captions(plugin.Items), kTestPluginFields);

    const MenuItem& length = plugin.Items[IndexOf(plugin.Items, "Length")];
    EXPECT_EQ(Hints(length.Items), (StringList{"chars", "double"}));
    EXPECT_EQ(length.Items[0].Level, MenuItem::Kind::Unit);
    EXPECT_EQ(Captions(plugin.Items[IndexOf(plugin.Items, "Image_Width")].Items),
              (StringList{"k B", "M B", "plain"}));
    EXPECT_EQ(Hints(plugin.Items[IndexOf(plugin.Items, "Units")].Items),
              (StringList{"bytes", "k bytes", "M bytes"}));
    EXPECT_TRUE(plugin.Items[IndexOf(plugin.Items, "Choice")].Items.empty())
        << "a multiple-choice field has no units";
    EXPECT_TRUE(plugin.Items[IndexOf(plugin.Items, "Name")].Items.empty());

    // Pressing the button pops up the built menu, which the view records as the event "popup".
    d.PickFieldButtonClick();
    EXPECT_EQ(view_.Events.back(), "popup");
}

// Describes one scenario: the template text before, the clicks in order, and the text expected
// after them.
struct ClickCase {
    const char* what;
    std::string before;  // fieldsTemplate
    std::vector<std::pair<std::string, int>> clicks;  // field hint, unit index or -1
    std::string after;
};

TEST_F(FieldPicker, ClickedEntriesWriteFieldReferences) {
    const ClickCase cases[] = {
        {"a unit, then a field without units", "", {{"Length", 1}, {"Name", -1}},
         "@Mod=Length.double@testplugin.wdx;@Mod=Name@testplugin.wdx"},
        {"two fields", "", {{"Echo", -1}, {"Echo", -1}}, "@Mod=Echo@testplugin.wdx;@Mod=Echo@testplugin.wdx"},
        {"after text already there", "%N", {{"Units", 1}}, "%N;@Mod=Units.k bytes@testplugin.wdx"},
        {"a field with units inserts nothing itself", "", {{"Length", -1}}, ""},
        // Text typed after a reference is an item of its own, so it reaches the listing.
        {"text typed between two picks", "", {{"Echo", -1}, {"", -2}, {"Name", -1}},
         "@Mod=Echo@testplugin.wdx; - ;@Mod=Name@testplugin.wdx"},
        {"modifiers and the empty-field marker stay with the reference",
         "@Mod=Echo@testplugin.wdx->R/IFE/ kB", {{"Name", -1}},
         "@Mod=Echo@testplugin.wdx->R/IFE/; kB;@Mod=Name@testplugin.wdx"},
        {"a reference alone stays as it is", "@Mod=Echo@testplugin.wdx->B", {{"Name", -1}},
         "@Mod=Echo@testplugin.wdx->B;@Mod=Name@testplugin.wdx"},
        {"text after an unknown plug-in is left alone", "@Mod=Echo@other.wdx x", {{"Name", -1}},
         "@Mod=Echo@other.wdx x;@Mod=Name@testplugin.wdx"},
    };
    WriteSettings();
    ConfigForm& d = Open();
    ShowEditor();
    const MenuItem& plugin = d.fieldMenu.Items.at(0);
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from its own text and an unticked box, so the final check sees only
        // this case's clicks.
        d.fieldsTemplate.Text = c.before;
        d.SetChecked(d.useFields, false);
        for (const auto& [field, unit] : c.clicks) {
            if (unit == -2) {  // the user types
                d.fieldsTemplate.Text += " - ";
                continue;
            }
            // Takes the plug-in index, then the field index, then the unit index, where -1 picks
            // the field entry itself.
            d.FieldMenuClick(0, IndexOf(plugin.Items, field), unit);
        }
        EXPECT_EQ(d.fieldsTemplate.Text, c.after);
        // A picked field is meant to be listed: its use box is ticked with it.
        EXPECT_EQ(d.useFields.Checked, d.fieldsTemplate.Text != c.before) << "the plug-in fields are used";
    }
}

// Holds one unloading scenario: the settings lines, an optional list file with its text, and
// whether the unloading call must appear.
struct UnloadCase {
    const char* what;
    std::string main;     // settings lines
    std::string listFile; // written when not empty
    std::string listText;
    bool unloadingCall;
};

TEST_F(FieldPicker, PluginsGetTheDefaultsAndTheUnloadingCallWhenListed) {
    // A relative UnloadingFile is found beside the settings in tc/, and a full path is used as
    // given. The match ignores case, so "TESTPLUGIN.WDX" counts as listed.
    const UnloadCase cases[] = {
        {"no unloading list", "", "", "", false},
        {"listed in a file beside the settings", "UnloadingFile=unload.txt\n", "tc/unload.txt",
         "other.wdx\nTESTPLUGIN.WDX\n", true},
        {"listed in a file named by full path", "UnloadingFile=" + (dir_ / "lists/unload.txt") + "\n",
         "lists/unload.txt", "testplugin.wdx", true},
        {"not listed", "UnloadingFile=unload.txt\n", "tc/unload.txt", "other.wdx\n", false},
        {"the list file is missing", "UnloadingFile=nowhere.txt\n", "", "", false},
    };
    fstest::MakeDir(dir_ / "lists");
    for (const UnloadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Deletes the previous round's log so each search sees only this case's calls. List files
        // from earlier rounds stay, which is why the missing-file case names a different file.
        std::remove(log_.c_str());
        if (!c.listFile.empty()) WriteFile(dir_ / c.listFile, c.listText);
        WriteSettings(c.main);
        Open();
        ShowEditor();
        const std::string log = Log();
        // The defaults call must appear whether or not unloading is listed, and its line is
        // compared literally.
        EXPECT_NE(log.find("SetDefaultParams testplugin size=272 lo=40 hi=1 ini=" + ContPlug() + "\n"),
                  std::string::npos) << log;
        EXPECT_EQ(log.find("Unloading testplugin") != std::string::npos, c.unloadingCall) << log;
        // Building the menu only reads field and unit names and never asks the plug-in for a
        // value.
        EXPECT_EQ(log.find("GetValue"), std::string::npos) << "the picker asks for no value";
    }
}

// Holds the folder holding the plug-in, the section named by Wdx_lng, and the captions expected
// for Name and its chars unit.
struct TranslationCase {
    const char* what;
    std::string folder;  // holding the plug-in and its language file
    std::string section;
    std::string nameCaption, charsCaption;
};

TEST_F(FieldPicker, CaptionsComeFromThePluginsOwnLanguageFile) {
    // The captions come only from the named section. A missing or empty section leaves the field
    // and unit names as captions. A folder named like a plug-in does not change where the language
    // file is looked for.
    const TranslationCase cases[] = {
        {"a section the file has", "german", "DEU", "Dateiname", "Zeichen"},
        {"a folder named like a plug-in", "plugs.wdx", "DEU", "Dateiname", "Zeichen"},
        {"a section the file lacks", "german", "FRA", "Name", "chars"},
        {"no translation section", "german", "", "Name", "chars"},
    };
    for (const TranslationCase& c : cases) {
        SCOPED_TRACE(c.what);
        fstest::MakeDir(dir_ / c.folder);
        CopyPlugin("testplugin", dir_ / (c.folder + "/testplugin.wdx"));
        WriteFile(dir_ / (c.folder + "/testplugin.lng"),
                  "[DEU]\nName=Dateiname\nLength=L\xE4nge\nchars=Zeichen\nEcho=\n");
        fstest::WriteFile(SettingsPath(), "[Main]\nKnownPlugin=1\nWdx_lng=" + c.section +
                                              "\n[PluginList]\ntestplugin.wdx=" +
                                              (dir_ / (c.folder + "/testplugin.wdx")) + "\n");
        ConfigForm& d = Open();
        ShowEditor();
        const MenuItem& plugin = d.fieldMenu.Items.at(0);
        const size_t name = IndexOf(plugin.Items, "Name");
        const size_t length = IndexOf(plugin.Items, "Length");
        EXPECT_EQ(plugin.Items[name].Caption, c.nameCaption);
        EXPECT_EQ(plugin.Items[length].Items[0].Caption, c.charsCaption);
        EXPECT_EQ(plugin.Items[IndexOf(plugin.Items, "Echo")].Caption, "Echo") << "an empty translation";
        // Hints stay the untranslated field names, so the references written below use
        // "Length.chars" and "Name" whatever the captions say.
        EXPECT_EQ(Hints(plugin.Items), kTestPluginFields);
        d.fieldsTemplate.Text.clear();
        d.FieldMenuClick(0, length, 0);
        // Gives no unit index, since Name has no units.
        d.FieldMenuClick(0, name);
        EXPECT_EQ(d.fieldsTemplate.Text, "@Mod=Length.chars@testplugin.wdx;@Mod=Name@testplugin.wdx");
    }
}

// A plug-in that cannot be loaded still gets its top-level entry, holding one field with an empty
// caption and no units. Clicking that field writes a reference with an empty field name.
TEST_F(FieldPicker, AMissingPluginGivesOneEmptyField) {
    fstest::WriteFile(SettingsPath(), "[Main]\nKnownPlugin=1\n[PluginList]\nmissing.wdx=" +
                                          (dir_ / "nowhere/missing.wdx") + "\ntestplugin.wdx=" +
                                          Plugin() + "\n");
    ConfigForm& d = Open();
    ShowEditor();
    ASSERT_EQ(Captions(d.fieldMenu.Items), (StringList{"missing.wdx", "testplugin.wdx"}));
    const MenuItem& missing = d.fieldMenu.Items[0];
    ASSERT_EQ(missing.Items.size(), 1u);
    EXPECT_EQ(missing.Items[0].Caption, "");
    EXPECT_TRUE(missing.Items[0].Items.empty());
    d.FieldMenuClick(0, 0);
    EXPECT_EQ(d.fieldsTemplate.Text, "@Mod=@missing.wdx");
}

// With no plug-ins listed, the menu is empty, yet the button is enabled again once the build ends.
TEST_F(FieldPicker, AnEmptyCatalogueGivesAnEmptyMenu) {
    fstest::WriteFile(SettingsPath(), "[Main]\nKnownPlugin=1\n");
    ConfigForm& d = Open();
    ShowEditor();
    EXPECT_TRUE(d.fieldMenu.Items.empty());
    EXPECT_TRUE(d.pickFieldButton.Enabled);
}

TEST_F(FieldPicker, TheMenuFollowsANewPluginFolder) {
    WriteSettings();
    fstest::MakeDir(dir_ / "other");
    CopyPlugin("testplugin_single", dir_ / "other/single.wdx");
    ConfigForm& d = Open();
    ShowEditor();
    ASSERT_EQ(Captions(d.fieldMenu.Items), StringList{"testplugin.wdx"});

    d.SelectPage(0);
    d.wdxFolder.Text = dir_ / "other";
    // Rescanning on page 0 does not rebuild the menu. The old entries stay until the editor page
    // is shown again.
    d.RescanButtonClick();
    EXPECT_EQ(Captions(d.fieldMenu.Items), StringList{"testplugin.wdx"}) << "until the page shows";
    ShowEditor();
    ASSERT_EQ(Captions(d.fieldMenu.Items), StringList{"single.wdx"});
    EXPECT_EQ(Hints(d.fieldMenu.Items[0].Items), StringList{"Only"});

    d.SelectPage(0);
    ShowEditor();  // nothing changed: the menu stays
    // Only the start and the folder change cause a build. Showing the page again with nothing
    // changed keeps the existing menu.
    EXPECT_EQ(view_.MenusBuilt(), 2);
}

TEST_F(FieldPicker, TheDialogWaitsForARunningWorker) {
    WriteSettings();
    // Each round closes the dialog right after the worker starts. The build count rises by one per
    // round, so the started build ran to its end before the dialog was gone.
    for (int round = 0; round < 3; ++round) {
        ConfigForm& d = Open();
        d.SelectPage(1);  // the worker starts, and the dialog goes at once
        d.CloseButtonClick();
        EXPECT_TRUE(d.Closed());
        dialog_.reset();
        EXPECT_EQ(view_.MenusBuilt(), round + 1);
    }
}

// Unit lists are keyed by field position. Size has a single unit and Kind has none, so neither
// gets a submenu, while Width gets one entry per unit.
TEST(FieldMenuEntries, AFieldWithOneUnitHasNoSubmenu) {
    fs::ContentPlugin wdx;
    wdx.FieldNames = {"Size", "Kind", "Width"};
    wdx.UnitLists[0] = {"bytes"};
    wdx.UnitLists[2] = {"px", "mm"};
    const MenuItem entry = PickerWorker::BuildPluginEntry("props.wdx", wdx, "", "");
    EXPECT_EQ(entry.Caption, "props.wdx");
    ASSERT_EQ(entry.Items.size(), 3u);
    EXPECT_TRUE(entry.Items[0].Items.empty());
    EXPECT_TRUE(entry.Items[1].Items.empty());
    EXPECT_EQ(Hints(entry.Items[2].Items), (StringList{"px", "mm"}));
}

// The language file is the plug-in path with its extension, in any case (as with ".WDX64"),
// replaced by ".lng", or with ".lng" appended when there is none. A folder named like a plug-in
// keeps its name.
TEST(FieldMenuEntries, ThePluginsLanguageFileSitsBesideIt) {
    const std::string d(1, plat::PathDelim());
    const std::pair<std::string, std::string> cases[] = {
        {d + "p" + d + "audio.wdx", d + "p" + d + "audio.lng"},
        {d + "p" + d + "audio.WDX64", d + "p" + d + "audio.lng"},
        {d + "x.wdx" + d + "audio.wdx", d + "x.wdx" + d + "audio.lng"},
        {d + "p" + d + "noext", d + "p" + d + "noext.lng"},
    };
    for (const auto& [plugin, language] : cases) EXPECT_EQ(PickerWorker::LanguageFileOf(plugin), language);
}

}  // namespace
