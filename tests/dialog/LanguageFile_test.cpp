// The dialog's language files: the shipped ones, reading one into its texts, and
// choosing a language in the dialog.
#include "DialogStory.h"
#include "LanguageFile.h"

#include <algorithm>

using fs::LanguageFile;
using fs::ConfigForm;
using fs::StringList;
using fstest::Join;
using fstest::WriteFile;

namespace {

// One expected key of a shipped language file: the section and key it must have, and the most
// characters, as fs::Utf8Length counts them, that its value may hold.
struct LanguageKey {
    std::string section, key;
    size_t capacity;
};

// Builds the full list of keys every shipped file must have, in the order each section must list
// them. The number sets have gaps (no Button11 to Button13, many Label numbers absent), and the
// shipped-file test fails on any key outside this list. The message keys are taken from
// fs::MessageTexts, so each entry of that table needs a line in every file.
std::vector<LanguageKey> EveryKey() {
    std::vector<LanguageKey> keys;
    // The section pointer is turned into a std::string on push. The capacities used are 50 for
    // buttons, page titles and short titles, 100 for most captions, and 260 for hints and
    // messages.
    auto add = [&](const char* section, const std::string& key, size_t capacity) {
        keys.push_back({section, key, capacity});
    };
    // Only these twelve button numbers are expected in the [Button] section.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 15}) add("Button", "Button" + std::to_string(n), 50);
    for (int n = 1; n <= 22; ++n) add("CheckBox", "CheckBox" + std::to_string(n), 100);
    for (int n : {1, 2, 3, 5, 7, 9, 11, 12, 13, 14, 21, 27, 28, 29, 30, 31, 33, 35, 36, 39})
        add("Label", "Label" + std::to_string(n), 100);
    for (const char* k : {"Language", "Author", "Email", "HomePage"}) add("Translation", k, 100);
    for (int n = 1; n <= 3; ++n) add("TabSheet", "TabSheet" + std::to_string(n), 50);
    add("ComboBox", "ComboBox1", 100);
    add("ComboBox", "ComboBox2", 100);
    add("RadioButton", "Radio1", 100);
    add("RadioButton", "Radio2", 100);
    for (int n = 1; n <= 3; ++n) add("GroupBox", "GroupBox" + std::to_string(n), 100);
    add("Other", "EmptyScheme", 100);
    add("Other", "Edit1Hint", 260);
    add("Other", "CommentFrameTitle", 50);
    add("Other", "LabelCommentHint", 260);
    add("Other", "FieldPickerTitle", 50);
    for (const char* k : {"PreviewMalformedRange", "PreviewUnknownModifier", "PreviewUnknownPlugin",
                          "PreviewUnknownField", "PreviewUnknownUnit", "PreviewStrayPercent",
                          "PreviewSampleUnreadable"})
        add("Other", k, 100);
    // One key per message, in table order, so each [Message] section must list its keys in that
    // same order.
    for (const fs::MessageText& m : fs::MessageTexts()) add("Message", m.key, 260);
    return keys;
}

// For each shipped file, each listed key must be present and fit its capacity. It must be
// non-empty except for the two address keys, and each section must hold exactly the listed keys in
// the listed order.
TEST(ShippedLanguages, EveryFileHasEveryTextWithinItsLength) {
    const std::vector<LanguageKey> keys = EveryKey();
    for (const char* file : {"English.lng", "German.lng", "French.lng"}) {
        SCOPED_TRACE(file);
        const std::string path = Join(fstest::BinDir(), std::string("Lng/") + file);
        ASSERT_TRUE(plat::FileExists(path));
        std::map<std::string, StringList> wanted;
        for (const LanguageKey& k : keys) {
            // The empty default makes a missing key and an empty one look alike, so both count as
            // empty here.
            const std::string value = profile::ReadString(path, k.section, k.key, "");
            // The shipped translations name no mail or web address: the keys are there, empty.
            const bool address = k.section == "Translation" && (k.key == "Email" || k.key == "HomePage");
            // value.empty() must equal address. For example, Translation.Email must read empty
            // while Button.Button1 must not.
            EXPECT_EQ(value.empty(), address) << k.section << "." << k.key;
            EXPECT_LE(fs::Utf8Length(value), k.capacity) << k.section << "." << k.key;
            wanted[k.section].push_back(k.key);
        }
        // wanted holds each section's keys in EveryKey order, and comparing whole vectors rejects
        // an extra key, a missing key or a different order.
        for (const auto& [section, names] : wanted)
            EXPECT_EQ(profile::ReadSectionKeys(path, section), names) << "no other keys in " << section;
    }
    // The title is read through LanguageFile as the dialog reads it. Its last character must be a
    // space because the scheme name is appended directly after it.
    const LanguageFile english = fstest::ShippedLanguage("English.lng");
    EXPECT_EQ(english.CommentFrameTitle.back(), ' ') << "the scheme name follows the title";
}

// A temporary folder with an empty Lng subfolder. Module() is a plug-in path in that folder, and
// the tests below put their language files in dir_/Lng for a LanguageFile built from it.
class LanguageFolder : public ::testing::Test {
protected:
    void SetUp() override { fstest::MakeDir(dir_ / "Lng"); }
    std::string Module() const { return dir_ / "Fieldscribe.wcx"; }
    fstest::TempDir dir_;
};

// ListLanguages appends to the list it is given, so "kept" must stay first. It offers any file
// whatever its extension, including a hidden one, but not a folder, even one named like a language
// file.
TEST_F(LanguageFolder, ListsEveryFileButNoFolder) {
    WriteFile(dir_ / "Lng/English.lng", "");
    WriteFile(dir_ / "Lng/notes.txt", "plain text");
    WriteFile(dir_ / ("Lng/" + fstest::HiddenName("hidden.lng")), "");
    fstest::MakeHidden(dir_ / ("Lng/" + fstest::HiddenName("hidden.lng")));
    fstest::MakeDir(dir_ / "Lng/Folder.lng");
    StringList list{"kept"};
    LanguageFile(Module()).ListLanguages(list);
    // Sorting from the second entry on keeps "kept" in front and makes the check independent of
    // the order in which the folder is read.
    std::sort(list.begin() + 1, list.end());
    StringList expected{"English.lng", fstest::HiddenName("hidden.lng"), "notes.txt"};
    std::sort(expected.begin(), expected.end());
    expected.insert(expected.begin(), "kept");
    EXPECT_EQ(list, expected);
}

// A key written with `length` characters, of which the first `capacity` must survive. slot picks
// the LanguageFile field the key is read into.
struct CutCase {
    const char* what;
    std::string section, key;
    size_t length, capacity;
    std::function<const std::string&(const LanguageFile&)> slot;
};

// Each case writes a one-key file whose value is `length` letters cycling a to z. For example,
// Button14 is written with 60 letters and keeps 50, so it ends at the second run's 'x'; Radio2's
// 10 letters, under its 100, are kept whole.
TEST_F(LanguageFolder, TextsAreCutToTheirLength) {
    const CutCase cases[] = {
        {"a check box", "CheckBox", "CheckBox7", 150, 100, [](const LanguageFile& l) -> const std::string& { return l.CheckBox[7]; }},
        {"a button", "Button", "Button14", 60, 50, [](const LanguageFile& l) -> const std::string& { return l.Button[14]; }},
        {"a page", "TabSheet", "TabSheet2", 60, 50, [](const LanguageFile& l) -> const std::string& { return l.TabSheet[2]; }},
        {"a label", "Label", "Label33", 120, 100, [](const LanguageFile& l) -> const std::string& { return l.Label[33]; }},
        {"the name hint", "Other", "Edit1Hint", 300, 260, [](const LanguageFile& l) -> const std::string& { return l.Edit1Hint; }},
        {"the comment hint", "Other", "LabelCommentHint", 300, 260, [](const LanguageFile& l) -> const std::string& { return l.LabelCommentHint; }},
        {"the comment title", "Other", "CommentFrameTitle", 70, 50, [](const LanguageFile& l) -> const std::string& { return l.CommentFrameTitle; }},
        {"a translation fact", "Translation", "Email", 130, 100, [](const LanguageFile& l) -> const std::string& { return l.Email; }},
        {"a short text", "RadioButton", "Radio2", 10, 100, [](const LanguageFile& l) -> const std::string& { return l.Radio[2]; }},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string value;
        // Plain letters keep the byte count equal to the character count, so substr(0, capacity)
        // is the exact expected cut.
        for (size_t i = 0; i < c.length; ++i) value += char('a' + i % 26);
        // The same file name is rewritten per case, so a key from an earlier case is never present
        // in a later one.
        WriteFile(dir_ / "Lng/Long.lng", "[" + c.section + "]\n" + c.key + "=" + value + "\n");
        LanguageFile language(Module());
        language.LoadLanguage("Long.lng");
        EXPECT_EQ(c.slot(language), value.substr(0, c.capacity));
    }
}

// This folder has no English.lng, so there is nothing to fall back to. Loading a missing file
// empties every text that an earlier load left, and Part.lng fills Button1 only.
TEST_F(LanguageFolder, AMissingFileOrKeyGivesEmptyTexts) {
    WriteFile(dir_ / "Lng/Part.lng", "[Button]\nButton1=Go\n");
    LanguageFile language(Module());
    language.LoadLanguage("English.lng");
    language.LoadLanguage("Missing.lng");
    // Concatenating the three fields checks that all of them are empty in one comparison.
    EXPECT_EQ(language.Button[1] + language.Edit1Hint + language.Language, "");
    language.LoadLanguage("Part.lng");
    EXPECT_EQ(language.Button[1], "Go");
    EXPECT_EQ(language.Button[2], "");
}

// A key a translation lacks takes English.lng's text beside it; a message text that
// neither gives is the built-in English. The translation facts never fall back: they
// name the file's own language and translator.
TEST_F(LanguageFolder, AKeyATranslationLacksSpeaksEnglish) {
    // This English.lng is the fallback source. It supplies Button2, Author and DeleteScheme, none
    // of which Part.lng gives.
    WriteFile(dir_ / "Lng/English.lng",
              "[Translation]\nLanguage=English\nAuthor=Someone\n[Button]\nButton1=Use\nButton2=Close\n"
              "[Message]\nDeleteScheme=Really delete \"%1\"?\n");
    WriteFile(dir_ / "Lng/Part.lng", "[Translation]\nLanguage=Teil\n[Button]\nButton1=Los\n");
    LanguageFile language(Module());
    language.LoadLanguage("Part.lng");
    EXPECT_EQ(language.Button[1], "Los");
    EXPECT_EQ(language.Button[2], "Close") << "from English.lng";
    EXPECT_EQ(language.Language, "Teil");
    EXPECT_EQ(language.Author, "") << "a translator is never borrowed";
    // Part.lng has no [Message] section, so the English.lng text is used, with %1 filled from the
    // argument.
    EXPECT_EQ(language.Say(fs::Msg::DeleteScheme, {"A"}), "Really delete \"A\"?") << "from English.lng";
    // NotWholeNumber is in neither file, so its text comes from the built-in table.
    EXPECT_EQ(language.Say(fs::Msg::NotWholeNumber, {"x"}), "\"x\" is not a whole number.") << "built in";
    // The built-in text for NoSchemes is the same string that NoSchemeWarning in DialogStory.h
    // returns.
    EXPECT_EQ(language.Say(fs::Msg::NoSchemes),
              "There is no scheme yet. Create one on the editor page;\r\nthe user's guide (Online help) tells how.");
}

// One fill: a message text, the parts given for it, and the expected result.
struct FillCase {
    const char* what;
    std::string text;
    StringList args;
    std::string filled;
};

// FillMessage puts the nth part in place of %n in one pass. A part's own percent codes are not
// expanded again, a code with no matching part (%3 with one part) stays as written, and a percent
// sign not followed by a digit stays. The two characters backslash and n become CR LF.
TEST(MessageTexts, FillInTheirPartsAndBreakLines) {
    const FillCase cases[] = {
        {"two parts in another order", "%2 found in %1.", {"/x", "3"}, "3 found in /x."},
        {"a part holding a percent code stays as given", "Delete \"%1\"?", {"%2 50%"}, "Delete \"%2 50%\"?"},
        {"a code the dialog does not fill stays", "%1 and %3", {"a"}, "a and %3"},
        {"a percent sign of the text", "100% sure: %1", {"yes"}, "100% sure: yes"},
        {"the two characters \\n break the line", "one\\ntwo", {}, "one\r\ntwo"},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fs::FillMessage(c.text, c.args), c.filled);
    }
}

// Every message of every shipped language is its own: no translation leaves one to
// English, and each names what the English names.
TEST(ShippedLanguages, EveryMessageIsTranslated) {
    // Each message is filled with the same two placeholder parts in both languages. A translation
    // must differ from the English, except for the two keys skipped below, and must contain each
    // placeholder exactly when the English does.
    const LanguageFile english = fstest::ShippedLanguage("English.lng");
    for (const char* file : {"German.lng", "French.lng"}) {
        SCOPED_TRACE(file);
        const LanguageFile other = fstest::ShippedLanguage(file);
        // fs::Msg(i) relies on the message enumeration following the order of fs::MessageTexts(),
        // the same index that Messages uses below.
        for (size_t i = 0; i < fs::MessageTexts().size(); ++i) {
            const fs::Msg m = fs::Msg(i);
            const std::string key = fs::MessageTexts()[i].key;
            // The same word in both languages.
            if ((key == "CaptionQuestion" && std::string(file) == "French.lng") || (key == "RescanIn" && std::string(file) == "German.lng"))
                continue;
            EXPECT_NE(other.Say(m, {"ARG1", "ARG2"}), english.Say(m, {"ARG1", "ARG2"})) << key;
            for (const char* arg : {"ARG1", "ARG2"})
                EXPECT_EQ(other.Say(m, {"ARG1", "ARG2"}).find(arg) != std::string::npos,
                          english.Say(m, {"ARG1", "ARG2"}).find(arg) != std::string::npos)
                    << key << " " << arg;
        }
    }
    // The built-in English table and the shipped English.lng must agree entry by entry, in table
    // order.
    for (size_t i = 0; i < fs::MessageTexts().size(); ++i)
        EXPECT_EQ(english.Messages[i], fs::MessageTexts()[i].english) << "English.lng and the built-in agree";
}

// ---- in the dialog -------------------------------------------------------------------

class ChoosingALanguage : public fstest::DialogTest {
protected:
    // Selects the chooser's item that stands for `file`, as a user picks it by its name.
    void Choose(const std::string& file) {
        // The chooser's items run parallel to LanguageChoices(), index for index.
        ConfigForm& d = Dlg();
        ASSERT_EQ(d.LanguageChoices().size(), d.languageChooser.Items.size());
        // ItemIndex is reset first, so that a file with no entry fails the assertion below instead
        // of reusing the last selection. If one file matched twice, the later index would win.
        d.languageChooser.ItemIndex = -1;
        for (size_t i = 0; i < d.LanguageChoices().size(); ++i)
            if (d.LanguageChoices()[i].file == file) {
                EXPECT_EQ(d.languageChooser.Items[i], d.LanguageChoices()[i].name);
                d.languageChooser.ItemIndex = int(i);
            }
        ASSERT_GE(d.languageChooser.ItemIndex, 0) << file;
        // This is the handler the view fires on a selection, and calling it applies the chosen
        // item.
        d.LanguageChooserChange();
    }
};

// The dialog opens in English.lng with no Language set. Choosing German recaptions the controls at
// once and stores the file in the in-memory settings, and the close button then writes it to the
// settings file.
TEST_F(ChoosingALanguage, TheChosenLanguageCaptionsTheDialogAtOnce) {
    WriteSettings();
    WriteSchemes(Section("Names", {{"Use", "c"}}));
    ConfigForm& d = Open();
    const LanguageFile english = fstest::ShippedLanguage("English.lng");
    const LanguageFile german = fstest::ShippedLanguage("German.lng");
    // Each file with the name of its language.
    EXPECT_EQ(d.languageChooser.Items, (StringList{"English.lng (English)", "French.lng (Fran\xC3\xA7" "ais)",
                                             "German.lng (Deutsch)"}));
    EXPECT_EQ(d.schemesTab.Text, english.TabSheet[1]);
    EXPECT_EQ(d.languageChooser.Text, "English.lng (English)") << "the chooser shows the language in use";
    EXPECT_EQ(d.languageChooser.Items[size_t(d.languageChooser.ItemIndex)], "English.lng (English)");
    EXPECT_EQ(d.languageChooser.Hint, english.languageChooser);
    EXPECT_FALSE(d.languageChooser.AutoComplete);

    Choose("German.lng");
    EXPECT_EQ(d.Settings().Language, "German.lng");
    EXPECT_EQ(d.editButton.Text, "&Bearbeiten");
    EXPECT_EQ(d.languageChooser.Hint, german.languageChooser);
    // Each pair ties a control to its language key, for example greyUnused to CheckBox21 and
    // sampleFolderButton to Button15. The pairs hold references, so the texts are compared without
    // being copied.
    const std::pair<const std::string&, const std::string&> shown[] = {
        {d.schemesTab.Text, german.TabSheet[1]}, {d.customColumnsTab.Text, german.TabSheet[3]},
        {d.greyUnused.Text, german.CheckBox[21]}, {d.closeButton.Text, german.Button[2]},
        {d.chooseTcSettingsButton.Text, german.Button[9]}, {d.importButton.Text, german.Button[14]},
        {d.translationLanguage.Text, german.Language}, {d.translator.Text, german.Author},
        {d.email.Text, german.Email}, {d.webSite.Text, german.HomePage},
        {d.importedNameCaption.Text, german.Label[11]}, {d.beforeHeading.Text, german.CheckBox[2]},
        {d.afterHeading.Text, german.CheckBox[6]}, {d.editorHelpLink.Text, german.Label[31]},
        {d.depthLevels.Text, german.Label[33]}, {d.counterAfter.Text, german.Radio[2]},
        {d.importPreviewGroup.Text, german.GroupBox[3]}, {d.sampleFolderButton.Text, german.Button[15]},
        {d.previewCaption.Text, german.Label[39]},
    };
    for (const auto& [actual, expected] : shown) EXPECT_EQ(actual, expected);
    // The pick-field button's "+" does not change when the language changes.
    EXPECT_EQ(d.pickFieldButton.Text, "+");

    // Texts read at their point of use follow at once, without a reload.
    EXPECT_EQ(d.schemeList.Items, (StringList{"__" + german.EmptyScheme + "__", "Names"}));
    ClickScheme("Names");
    EXPECT_EQ(d.schemeName.Hint, german.Edit1Hint);
    d.schemeList.ItemIndex = 0;
    // Index 0 is the empty-scheme entry. Deleting it only reloads the list, which rebuilds that
    // entry in German.
    d.DeleteButtonClick();  // deleting the empty-scheme entry only reloads
    EXPECT_EQ(d.schemeList.Items.front(), "__" + german.EmptyScheme + "__");

    d.CloseButtonClick();
    // Setting reads the settings file on disk, so this shows that the close button saved the
    // choice.
    EXPECT_EQ(Setting("Language"), "German.lng");
}

// The translator's mail and web addresses are links: a language that names none shows
// no link at all rather than an empty one.
TEST_F(ChoosingALanguage, ALinkWithoutAnAddressIsHidden) {
    // The module gets its own plugin folder, so only these three files are offered.
    const std::string module = dir_ / "plugin/Fieldscribe.wcx";
    fstest::MakeDir(dir_ / "plugin/Lng");
    WriteFile(dir_ / "plugin/Lng/Both.lng",
              "[Translation]\nEmail=someone@example.org\nHomePage=example.org/fs\n");
    WriteFile(dir_ / "plugin/Lng/Mail.lng", "[Translation]\nEmail=someone@example.org\n");
    WriteFile(dir_ / "plugin/Lng/None.lng", "[Translation]\nEmail=\n");
    // Starting in None.lng checks that both links are hidden right after opening, not only after a
    // change.
    WriteSettings("Language=None.lng\n");
    ConfigForm& d = Open(module);
    EXPECT_FALSE(d.email.Visible);
    EXPECT_FALSE(d.webSite.Visible);
    const struct {
        const char* file;
        bool mail, web;
    } cases[] = {{"Both.lng", true, true}, {"Mail.lng", true, false}, {"None.lng", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Choose(c.file);
        EXPECT_EQ(d.email.Visible, c.mail);
        EXPECT_EQ(d.webSite.Visible, c.web);
        EXPECT_TRUE(d.emailCaption.Visible && d.webSiteCaption.Visible) << "the headings stay";
    }
}

// Choosing xy, a two-character file name, changes nothing: the setting stays Mine.lng and the
// captions stay. notes.txt is accepted though it is not INI text, and with no English.lng beside
// it the Use button's caption becomes empty.
TEST_F(ChoosingALanguage, AnyFileIsOfferedButShortNamesAreIgnored) {
    const std::string module = dir_ / "plugin/Fieldscribe.wcx";
    fstest::MakeDir(dir_ / "plugin/Lng");
    WriteFile(dir_ / "plugin/Lng/Mine.lng", "[Button]\nButton1=Mine\n");
    WriteFile(dir_ / "plugin/Lng/xy", "[Button]\nButton1=Short\n");
    WriteFile(dir_ / "plugin/Lng/notes.txt", "just some notes\n");
    WriteSettings("Language=Mine.lng\n");
    ConfigForm& d = Open(module);
    EXPECT_EQ(d.useButton.Text, "Mine");
    // No file here names a language, so each entry is the bare file name.
    EXPECT_EQ(d.languageChooser.Items, (StringList{"Mine.lng", "notes.txt", "xy"})) << "no language name: the file's";

    Choose("xy");
    EXPECT_EQ(d.useButton.Text, "Mine");
    EXPECT_EQ(d.Settings().Language, "Mine.lng");

    Choose("notes.txt");
    EXPECT_EQ(d.Settings().Language, "notes.txt");
    EXPECT_EQ(d.useButton.Text, "");
}

// What the chooser shows for each file of the language folder: the file name, then
// the language's own name when the file gives one.
TEST_F(LanguageFolder, TheChooserNamesEachFilesLanguage) {
    // The expected order shows entries sorted by file name without regard to case: English.lng
    // comes before German.lng though written after it, and notes.txt comes before Zulu.lng. The
    // language name is trimmed of surrounding spaces. An empty name, no [Translation] section,
    // non-INI text, or Huge.lng's 1 << 20 (1048576) semicolons each give the bare file name.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::pair<std::string, std::string>> shown;  // entry, file; in order
    } cases[] = {
        {"each file with its language, in the order of the files",
         {{"German.lng", "[Translation]\nLanguage=Deutsch\n"}, {"English.lng", "[Translation]\nLanguage=English\n"},
          {"Spanish.lng", "[Translation]\nLanguage=  Espa\xC3\xB1ol  \n"}},
         {{"English.lng (English)", "English.lng"}, {"German.lng (Deutsch)", "German.lng"},
          {"Spanish.lng (Espa\xC3\xB1ol)", "Spanish.lng"}}},
        {"no name, no INI form, an empty name, a file too large to be one: the file name alone",
         {{"Mine.lng", "[Button]\nButton1=Mine\n"}, {"notes.txt", "just some notes\n"},
          {"Blank.lng", "[Translation]\nLanguage=\n"}, {"Zulu.lng", "[Translation]\nLanguage=isiZulu\n"},
          {"Huge.lng", "[Translation]\nLanguage=Huge\n" + std::string(1 << 20, ';')}},
         {{"Blank.lng", "Blank.lng"}, {"Huge.lng", "Huge.lng"}, {"Mine.lng", "Mine.lng"},
          {"notes.txt", "notes.txt"}, {"Zulu.lng (isiZulu)", "Zulu.lng"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case keeps the first case's files out of the second case's list.
        fstest::TempDir dir;
        fstest::MakeDir(dir / "Lng");
        for (const auto& [file, text] : c.files) WriteFile(dir / ("Lng/" + file), text);
        std::vector<std::pair<std::string, std::string>> shown;
        for (const fs::LanguageChoice& l : LanguageFile(dir / "Fieldscribe.wcx").ListLanguageChoices())
            shown.emplace_back(l.name, l.file);
        EXPECT_EQ(shown, c.shown);
    }
}

// main is put into [Main] ahead of the standard keys, button1 is the expected Use button caption,
// and chooser is the expected list of entries.
struct FolderCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // in Lng
    std::string main;
    std::string button1;
    StringList chooser;
};

TEST_F(ChoosingALanguage, WhichFileTheLoadStepReads) {
    const FolderCase cases[] = {
        {"no Language setting: the default file", {{"English.lng", "[Button]\nButton1=Default\n"}}, "",
         "Default", {"English.lng"}},
        {"an empty Language: the first file listed", {{"Only.lng", "[Button]\nButton1=Only\n"}},
         "Language=\n", "Only", {"Only.lng"}},
        {"the named file is missing", {{"Only.lng", "[Button]\nButton1=Only\n"}}, "", "", {"Only.lng"}},
        {"no language folder and an empty Language", {}, "Language=\n", "", {}},
    };
    int n = 0;
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string plugin = dir_ / ("plugin" + std::to_string(n++));
        fstest::MakeDir(plugin);
        // The Lng folder is made only when there are files, so the last case has no language
        // folder at all and an empty chooser.
        if (!c.files.empty()) fstest::MakeDir(Join(plugin, "Lng"));
        for (const auto& [name, text] : c.files) WriteFile(Join(plugin, "Lng/" + name), text);
        WriteSettings(c.main);
        ConfigForm& d = Open(Join(plugin, "Fieldscribe.wcx"));
        EXPECT_EQ(d.useButton.Text, c.button1);
        EXPECT_EQ(d.languageChooser.Items, c.chooser);
        d.CloseButtonClick();
        // Closing writes English.lng when the key was absent, but an empty Language stays empty
        // even though the first file was loaded.
        EXPECT_EQ(Setting("Language"), c.main.empty() ? "English.lng" : "");
    }
}

}  // namespace

namespace {

// A language file in UTF-8, with or without a byte order mark, keeps its first
// section and its accents; a file in the ANSI code page is read as before.
TEST_F(LanguageFolder, Utf8FilesWithOrWithoutMark) {
    // The body uses CR LF line ends, and Button1's value starts with a two-byte UTF-8 sequence.
    const std::string body = "[Button]\r\nButton1=\xC3\x9C" "bernehmen\r\n"
                             "[Translation]\r\nLanguage=Deutsch\r\n";
    // The first pass puts the three-byte mark before the body and the second uses the bare body.
    // Both must find [Button], the first section, and keep the value's bytes as they are.
    for (const std::string& bytes : {"\xEF\xBB\xBF" + body, body}) {
        WriteFile(dir_ / "Lng/Deutsch.lng", bytes);
        LanguageFile lang(Module());
        lang.LoadLanguage("Deutsch.lng");
        EXPECT_EQ(lang.Button[1], "\xC3\x9C" "bernehmen");
        EXPECT_EQ(lang.Language, "Deutsch");
    }
}

// The shipped translations are UTF-8: their accents arrive as characters.
TEST(ShippedLanguages, AccentsArriveAsUtf8) {
    const LanguageFile french = fstest::ShippedLanguage("French.lng");
    // The expected name is held as UTF-8 bytes, so the loaded text must come through in UTF-8, not
    // converted to another code page.
    EXPECT_EQ(french.Language, "Fran\xC3\xA7" "ais");
    for (const char* file : {"German.lng", "French.lng"}) {
        std::string bytes;
        // Each shipped translation is checked as raw bytes, read from the file without
        // LanguageFile.
        ASSERT_TRUE(plat::ReadWholeFile(Join(fstest::BinDir(), std::string("Lng/") + file), bytes));
        EXPECT_TRUE(plat::IsValidUtf8(bytes)) << file;
    }
}

}  // namespace
