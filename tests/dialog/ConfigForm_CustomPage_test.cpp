// The custom fields page: a column set of Total Commander's settings file becomes a scheme.
#include "DialogStory.h"

using fs::ConfigForm;
using fs::StringList;
using fstest::ReadFile;

namespace {

// The fixture writes a Total Commander settings file with three column sets. Their fields are
// split into lines by "\n" marks: three lines, one line holding two fields, and seven lines, which
// is more than the five templates a scheme has.
class CustomFields : public fstest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        fstest::WriteFile(TcIni(),
                          "[Configuration]\nShowHidden=1\n"
                          "[CustomFields]\n"
                          "Titles=Photos|Music Files|Wide\n"
                          "Contents1=[=testplugin.Name]\\n[=testplugin.Length.chars]\\n[=testplugin.Echo]\n"
                          "Contents2=[=audio.Artist][=audio.Title]\n"
                          "Contents3=[=p.a]\\n[=p.b]\\n[=p.c]\\n[=p.d]\\n[=p.e]\\n[=p.f]\\n[=p.g]\n");
    }
    // The file sits in a subfolder of the temp directory, so the chooser's starting folder can be
    // checked against that subfolder.
    std::string TcIni() const { return dir_ / "tc/wincmd.ini"; }
    // This acts as a click would: the index is set first, then the click handler runs and fills
    // the preview boxes from the chosen set.
    void SelectColumnSet(int index) {
        Dlg().columnSetList.ItemIndex = index;
        Dlg().ColumnSetListClick();
    }
};

// The settings carry no TCIni, so the list starts empty. It fills only once the chooser answers
// with the file. The chooser is asked for ini files and starts at %COMMANDER_PATH%.
TEST_F(CustomFields, AColumnSetIsChosenPreviewedAndImported) {
    WriteSettings();
    WriteSchemes(Section("Names", {{"Use", "c"}}));
    ConfigForm& d = Open();
    d.SelectPage(2);
    EXPECT_TRUE(d.columnSetList.Items.empty()) << "no Total Commander settings file yet";

    fileAnswer_ = TcIni();
    d.ChooseTcSettingsButtonClick();
    ASSERT_EQ(fileRequests_.size(), 1u);
    EXPECT_EQ(fileRequests_[0].first, "TCMD INI|*.ini");
    EXPECT_EQ(fileRequests_[0].second, "%COMMANDER_PATH%");
    EXPECT_EQ(d.tcSettingsFile.Text, TcIni());
    EXPECT_EQ(d.columnSetList.Items, (StringList{"Photos", "Music Files", "Wide"}));

    SelectColumnSet(0);
    EXPECT_EQ(d.importedSchemeName.Text, "Photos");
    EXPECT_EQ(d.importedBefore.Text, "@Mod=Name@testplugin.wdx");
    EXPECT_EQ(d.importedName.Text, "@Mod=Length.chars@testplugin.wdx");
    EXPECT_EQ(d.importedBetween.Text, "@Mod=Echo@testplugin.wdx");
    EXPECT_EQ(d.importedFields.Text + d.importedAfter.Text, "");

    messages_.clear();
    view_.Events.clear();
    // The import writes the scheme without asking and reloads the view, which records "hide" then
    // "show". The stored before gets "%P%N;" in front of the first column. No use letters are
    // written, and DoNotWriteEmpty and SaveErrorLog are both written as 1.
    d.ImportButtonClick();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(view_.Events, (StringList{"hide", "show"}));
    EXPECT_EQ(SchemeKey("Photos", "before"), "%P%N;@Mod=Name@testplugin.wdx");
    EXPECT_EQ(SchemeKey("Photos", "name"), "@Mod=Length.chars@testplugin.wdx");
    EXPECT_EQ(SchemeKey("Photos", "between"), "@Mod=Echo@testplugin.wdx");
    EXPECT_EQ(SchemeKey("Photos", "wdxinfo"), "");
    EXPECT_EQ(SchemeKey("Photos", "after"), "");
    EXPECT_EQ(SchemeKey("Photos", "use"), "") << "the user switches the parts on";
    EXPECT_EQ(SchemeKey("Photos", "DoNotWriteEmpty"), "1");
    EXPECT_EQ(SchemeKey("Photos", "SaveErrorLog"), "1");
    EXPECT_EQ(d.schemeList.SelectedText(), "Photos");
    EXPECT_EQ(d.schemeName.Text, "Photos");
    EXPECT_EQ(d.beforeTemplate.Text, "%P%N;@Mod=Name@testplugin.wdx");

    // Closing the dialog stores the chosen settings file as TCIni in the settings.
    d.CloseButtonClick();
    EXPECT_EQ(Setting("TCIni"), TcIni());
}

// A TCIni already in the settings fills the file box on opening. "Wide" has seven lines: d goes to
// fields, and e, f and g are all joined into after, each with a leading ";".
TEST_F(CustomFields, ColumnsBeyondTheFifthShareTheLastTemplate) {
    WriteSettings("TCIni=" + TcIni() + "\n");
    ConfigForm& d = Open();
    d.SelectPage(2);
    EXPECT_EQ(d.tcSettingsFile.Text, TcIni());
    SelectColumnSet(2);
    EXPECT_EQ(d.importedFields.Text, "@Mod=d@p.wdx");
    EXPECT_EQ(d.importedAfter.Text, ";@Mod=e@p.wdx;@Mod=f@p.wdx;@Mod=g@p.wdx");
    // Two fields on one line with no mark between them both land in before, joined by ";".
    SelectColumnSet(1);
    EXPECT_EQ(d.importedSchemeName.Text, "Music Files");
    EXPECT_EQ(d.importedBefore.Text, "@Mod=Artist@audio.wdx;@Mod=Title@audio.wdx");
}

// main holds the settings lines, answer is queued for the message box, and asked says whether a
// question is expected.
struct ImportCase {
    const char* what;
    std::string main;
    int answer;
    bool asked;
    std::string before;  // of the scheme "Photos" afterwards
};

// With CheckBeforeSave=1, importing over an existing "Photos" asks OK or Cancel: OK replaces the
// before template and Cancel keeps "old". With CheckBeforeSave=0 the scheme is replaced even
// though Cancel is queued, because nothing is asked.
TEST_F(CustomFields, ImportingOverAnExistingScheme) {
    const ImportCase cases[] = {
        {"OK replaces", "CheckBeforeSave=1\n", plat::IdOk, true, "%P%N;@Mod=Name@testplugin.wdx"},
        {"Cancel keeps", "CheckBeforeSave=1\n", plat::IdCancel, true, "old"},
        {"without the option it is replaced unasked", "CheckBeforeSave=0\n", plat::IdCancel, false,
         "%P%N;@Mod=Name@testplugin.wdx"},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings(c.main + "TCIni=" + TcIni() + "\n");
        WriteSchemes(Section("Photos", {{"Use", "b"}, {"before", "old"}}));
        ConfigForm& d = Open();
        d.SelectPage(2);
        SelectColumnSet(0);
        messages_.clear();
        answers_ = {c.answer};
        d.ImportButtonClick();
        if (c.asked) {
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_EQ(messages_[0].text, "A scheme named \"Photos\" already exists. Overwrite it?");
            EXPECT_EQ(messages_[0].caption, "Warning");
            // The import's question uses the question icon, while the editor's own save question
            // uses the warning icon.
            EXPECT_EQ(messages_[0].flags, plat::MsgOkCancel | plat::MsgIconQuestion);
        } else {
            EXPECT_TRUE(messages_.empty());
        }
        EXPECT_EQ(SchemeKey("Photos", "before"), c.before);
        EXPECT_EQ(d.schemeList.SelectedText(), "Photos");
        // In every case the editor ends on "Photos" as the file holds it. After a Cancel it
        // therefore shows "old", not the preview.
        EXPECT_EQ(d.beforeTemplate.Text, c.before) << "the editor shows the scheme as the file holds it";
    }
}

// Importing with no column set chosen shows a warning and empties the name template that "Names"
// had filled with "%N". The scheme file stays byte for byte as it was.
TEST_F(CustomFields, ImportingWithoutAChosenColumnSetOnlyClearsTheEditor) {
    WriteSettings("TCIni=" + TcIni() + "\n");
    WriteSchemes(Section("Names", {{"Use", "c"}, {"Name", "%N"}}));
    ConfigForm& d = Open();
    ClickScheme("Names");
    d.SelectPage(2);
    const std::string before = ReadFile(SchemeFile());
    messages_.clear();
    d.ImportButtonClick();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Select the column set to import.");
    EXPECT_EQ(messages_[0].caption, "Warning");
    EXPECT_EQ(messages_[0].flags, plat::MsgOk | plat::MsgIconWarning);
    EXPECT_EQ(d.nameTemplate.Text, "");
    EXPECT_EQ(ReadFile(SchemeFile()), before);
}

// TCIni names a file that does not exist, so no column sets are listed. With no fileAnswer_ the
// chooser returns nothing and the box keeps the old path, which closing writes back unchanged.
TEST_F(CustomFields, ACancelledFileChooserOrAMissingFileChangesNothing) {
    WriteSettings("TCIni=" + (dir_ / "missing.ini") + "\n");
    ConfigForm& d = Open();
    d.SelectPage(2);
    EXPECT_TRUE(d.columnSetList.Items.empty());
    d.ChooseTcSettingsButtonClick();  // cancelled
    EXPECT_EQ(fileRequests_.size(), 1u);
    EXPECT_EQ(d.tcSettingsFile.Text, dir_ / "missing.ini");
    d.CloseButtonClick();
    EXPECT_EQ(Setting("TCIni"), dir_ / "missing.ini");
}

// A path typed into the settings file box is taken as typed: the column sets of the
// file it names are listed, and it is the file from then on. The chooser starts in the
// folder of the file named now.
TEST_F(CustomFields, ATypedPathIsTakenAndTheChooserStartsBesideIt) {
    WriteSettings();
    ConfigForm& d = Open();
    d.SelectPage(2);
    EXPECT_TRUE(d.columnSetList.Items.empty());
    d.tcSettingsFile.Text = TcIni();
    // Each change of the box's text rereads the file it names, so a path typed in full lists its
    // three column sets.
    d.TcSettingsFileChange();
    EXPECT_EQ(d.columnSetList.Items, (StringList{"Photos", "Music Files", "Wide"}));
    d.tcSettingsFile.Text = dir_ / "tc/nothing.ini";
    // A path to a file that does not exist empties the list instead of keeping the previous sets.
    d.TcSettingsFileChange();
    EXPECT_TRUE(d.columnSetList.Items.empty()) << "a name typed half way lists nothing";
    d.tcSettingsFile.Text = TcIni();
    d.TcSettingsFileChange();
    d.ChooseTcSettingsButtonClick();  // cancelled
    ASSERT_EQ(fileRequests_.size(), 1u);
    // The chooser starts in the folder of the path in the box now, with the path delimiter D
    // appended, not at %COMMANDER_PATH%.
    EXPECT_EQ(fileRequests_[0].second, dir_ / "tc" + D) << "beside the file named now";
    d.CloseButtonClick();
    EXPECT_EQ(Setting("TCIni"), TcIni());
}

}  // namespace

namespace {

// A column set whose title holds brackets, imported under a name the user left a
// blank after: the scheme is saved under the trimmed name, once, and reads back
// with its templates.
TEST_F(CustomFields, BracketedTitleWithTrailingBlankImportsAsOneScheme) {
    // The title holds brackets, which in the scheme file could look like a section header. The
    // test below counts the headers to check that the scheme is written once.
    fstest::WriteFile(TcIni(),
                      "[CustomFields]\n"
                      "Titles=Photos [EXIF]\n"
                      "Contents1=[=testplugin.Name]\\n[=testplugin.Length.chars]\\n[=testplugin.Echo]\n");
    WriteSettings();
    WriteSchemes(Section("Names", {{"Use", "c"}}));
    ConfigForm& d = Open();
    d.SelectPage(2);
    fileAnswer_ = TcIni();
    d.ChooseTcSettingsButtonClick();
    ASSERT_EQ(d.columnSetList.Items, (StringList{"Photos [EXIF]"}));
    SelectColumnSet(0);
    // A blank is typed after the name. The selection and the stored section use the name without
    // it.
    d.importedSchemeName.Text = "Photos [EXIF] ";
    d.ImportButtonClick();

    EXPECT_EQ(d.schemeList.SelectedText(), "Photos [EXIF]");
    EXPECT_EQ(d.beforeTemplate.Text, "%P%N;@Mod=Name@testplugin.wdx");
    EXPECT_EQ(SchemeKey("Photos [EXIF]", "name"), "@Mod=Length.chars@testplugin.wdx");
    const std::string file = ReadFile(SchemeFile());
    size_t heads = 0;
    // Every "[Photos" in the file is counted. The search restarts one character after each hit, so
    // a second header, for example one written under the untrimmed name, would make the count 2.
    for (size_t at = file.find("[Photos"); at != std::string::npos; at = file.find("[Photos", at + 1))
        ++heads;
    EXPECT_EQ(heads, 1u) << file;
}

}  // namespace
