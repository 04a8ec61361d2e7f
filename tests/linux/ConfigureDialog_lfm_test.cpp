// The configuration dialog in Double Commander's dialog engine, played without the
// program: the built plug-in is loaded through the real loader, introduced to a host
// whose dialog engine and message box are the published interface played by
// FakeDialogEngine, and ConfigurePacker is called; the stories are those the Windows
// view plays, with the host's events. The settings and scheme files are read afterwards.
#include "FakeDialogEngine.h"
#include "HostHarness.h"
#include "Profile.h"
#include "StartupRecord.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace fstest {
namespace {

using InitFn = void (*)(dcx::tExtensionStartupInfo*);
using FinalFn = void (*)(void*);

std::vector<ShownMessage>& HostBoxMessages() {
    static std::vector<ShownMessage> m;
    return m;
}
int32_t HostBox(char* text, char* caption, int32_t flags) {
    HostBoxMessages().push_back({text, caption, unsigned(flags)});
    return plat::IdOk;
}

class ConfigureDialogInHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plugin_.loaded()) << WcxName();
        lib_ = plat::LoadLib(BinFile(WcxName()));
        init_ = reinterpret_cast<InitFn>(plat::LibSymbol(lib_, "ExtensionInitialize"));
        final_ = reinterpret_cast<FinalFn>(plat::LibSymbol(lib_, "ExtensionFinalize"));
        ASSERT_TRUE(init_ && final_);
        MakeDir(dir_ / "tc");
        MakeDir(dir_ / "wdx");
        WriteFile(dir_ / "wdx/testplugin.wdx", ReadFile(BinFile(WdxName("testplugin"))));
        WriteFile(SettingsPath(), "[Main]\nKnownPlugin=1\nWdxFolder=" + (dir_ / "wdx") +
                                      "\nLanguage=English.lng\nRememberLast=1\nCheckBeforeSave=0\n"
                                      "LastScheme=Inventory\n[PluginList]\ntestplugin.wdx=" +
                                      (dir_ / "wdx/testplugin.wdx") + "\n");
        WriteFile(SchemeFile(),
                  "[Paths]\nUse=c\nName=\"%P%N\"\nExtension=\".lst\"\n"
                  "[Inventory]\nUse=ce\nName=\"%N\"\nwdxinfo=\"@Mod=Name@testplugin.wdx\"\n"
                  "DisplayComment=\"first line\\nsecond line\"\n");
        HostBoxMessages().clear();
        ShownMessages().clear();
        info_ = std::make_unique<dcx::tExtensionStartupInfo>();
        info_->StructSize = sizeof(dcx::tExtensionStartupInfo);
        info_->MessageBox = HostBox;
        info_->DialogBoxLFM = FakeDialogEngine::DialogBoxLFM;
        info_->SendDlgMsg = FakeDialogEngine::SendDlgMsg;
        init_(info_.get());
        plugin_.SetDefaultParams(dir_ / "tc/wcx.ini");
    }
    void TearDown() override {
        if (final_) final_(nullptr);
        if (lib_) plat::FreeLib(lib_);
    }

    std::string SettingsPath() const { return dir_ / "tc/Fieldscribe.ini"; }
    std::string SchemeFile() const { return dir_ / "tc/Scheme.ini"; }
    std::string Setting(const std::string& key) const {
        return profile::ReadString(SettingsPath(), "Main", key, "<missing>");
    }
    std::string SchemeKey(const std::string& section, const std::string& key) const {
        return profile::ReadString(SchemeFile(), section, key, "<missing>");
    }
    std::vector<std::string> HostTexts() const {
        std::vector<std::string> t;
        for (const ShownMessage& m : HostBoxMessages()) t.push_back(m.text);
        return t;
    }

    // What the host offered, and what the plug-in showed instead of the form: where it
    // did not take the dialog engine, it told the user through a message box.
    std::string Instead() const {
        std::string out = DescribeStartupRecord(*info_, {"DialogBoxLFM", "SendDlgMsg"});
        for (const ShownMessage& m : HostBoxMessages()) out += "\nin the host's message box: " + m.text;
        for (const ShownMessage& m : ShownMessages()) out += "\nin the loading program's message box: " + m.text;
        return out;
    }

    // Opens the dialog through ConfigurePacker and plays the story against its form.
    void Play(std::function<void(FakeForm&)> story) {
        engine_.Stories["FieldscribeDlg"].push_back(std::move(story));
        plugin_.ConfigurePacker(nullptr, nullptr);
        ASSERT_FALSE(engine_.Shown.empty()) << "no form was shown\n" << Instead();
        EXPECT_EQ(engine_.Shown.front(), "FieldscribeDlg");
    }

    TempDir dir_;
    PluginHost plugin_;
    plat::LibHandle lib_ = nullptr;
    InitFn init_ = nullptr;
    FinalFn final_ = nullptr;
    std::unique_ptr<dcx::tExtensionStartupInfo> info_;
    FakeDialogEngine engine_;
};

TEST_F(ConfigureDialogInHost, OpensOnTheFirstPageAndTheTabsSwitchPages) {
    bool played = false;
    Play([&](FakeForm& f) {
        played = true;
        EXPECT_EQ(f.caption, "Fieldscribe");
        EXPECT_EQ(f.At("TabSheet1").text, "Schemes");
        EXPECT_EQ(f.At("TabSheet2").text, "Scheme editor");
        EXPECT_EQ(f.At("TabSheet3").text, "Custom columns");
        EXPECT_EQ(f.At("Button1").text, "&Use") << "Alt+U presses it";
        EXPECT_EQ(f.At("Button2").text, "&Close");
        EXPECT_EQ(f.At("Button2").props["Cancel"], "True") << "Escape closes";
        EXPECT_EQ(f.At("ListBox1").items,
                  (std::vector<std::string>{"__Empty scheme__", "Inventory", "Paths"}));
        EXPECT_EQ(f.At("ListBox1").itemIndex, 1) << "the last scheme is selected";
        EXPECT_EQ(f.At("Label34").text, "first line\nsecond line");
        EXPECT_TRUE(f.Showing("ListBox1"));
        EXPECT_FALSE(f.Showing("Edit1"));
        EXPECT_EQ(f.At("Label3").parent, "GroupBox1") << "drawn inside its group box";

        f.Click("TabSheet2");
        EXPECT_TRUE(f.Showing("Edit1"));
        EXPECT_FALSE(f.Showing("ListBox1"));
        EXPECT_EQ(f.At("Edit1").text, "Inventory");
        EXPECT_TRUE(f.At("CheckBox3").checked);
        EXPECT_EQ(f.At("Edit5").text, "%N");
        f.Click("TabSheet3");
        EXPECT_TRUE(f.Showing("ListBox2"));
        EXPECT_FALSE(f.Showing("Edit1"));
        f.Click("Button2");
        EXPECT_TRUE(f.closed);
    });
    EXPECT_TRUE(played);
    EXPECT_EQ(engine_.Unknown, 0) << "every message named a control of the form";
}

TEST_F(ConfigureDialogInHost, SavesTheSchemeTypedIntoTheEditor) {
    Play([&](FakeForm& f) {
        f.Click("TabSheet2");
        f.Click("Button8");  // clear all
        EXPECT_EQ(f.At("Edit1").text, "");
        EXPECT_FALSE(f.At("CheckBox3").checked);
        f.Click("Button6");
        EXPECT_EQ(HostTexts(), std::vector<std::string>{"Give the scheme a name first."})
            << "the message reached the host's message box";

        f.Type("Edit1", "Photo list");
        f.Type("Edit2", ".txt");
        f.Toggle("CheckBox1");
        f.Type("Edit3", "Photos:");
        f.Toggle("CheckBox3");
        f.Type("Edit5", "%N");
        f.Toggle("CheckBox9");
        f.Type("Edit17", "3");
        f.Toggle("RadioButton2");
        EXPECT_FALSE(f.At("RadioButton1").checked) << "the two behave as a pair";
        EXPECT_TRUE(f.At("RadioButton2").checked);
        f.Toggle("RadioButton2");  // a second click leaves it selected
        EXPECT_TRUE(f.At("RadioButton2").checked);
        f.Click("Button6");

        const auto& items = f.At("ListBox1").items;
        ASSERT_EQ(items.size(), 4u);
        EXPECT_EQ(items[size_t(f.At("ListBox1").itemIndex)], "Photo list");
        EXPECT_EQ(f.At("Edit1").text, "Photo list");
        f.Click("Button2");
    });
    EXPECT_EQ(SchemeKey("Photo list", "Use"), "ac");
    EXPECT_EQ(SchemeKey("Photo list", "Extension"), ".txt");
    EXPECT_EQ(SchemeKey("Photo list", "Header"), "Photos:");
    EXPECT_EQ(SchemeKey("Photo list", "Name"), "%N");
    EXPECT_EQ(SchemeKey("Photo list", "AddCounter"), "1");
    EXPECT_EQ(SchemeKey("Photo list", "CounterLength"), "3");
    EXPECT_EQ(SchemeKey("Photo list", "CounterPos"), "2");
    EXPECT_EQ(Setting("Run"), "0") << "saving hands nothing over";
}

// The host's engine cannot colour a box after the form is built: with "Grey out unused
// edit boxes" on, the box of a part that is not ticked is shown disabled, and ticking
// the part brings it back. With the option off every box stays usable.
TEST_F(ConfigureDialogInHost, UnusedEditBoxesAreGreyedWhenAsked) {
    for (const bool grey : {true, false}) {
        profile::WriteString(SettingsPath(), "Main", "MaskEditBox", grey ? "1" : "0");
        Play([&](FakeForm& f) {
            f.Click("TabSheet2");
            ASSERT_FALSE(f.At("CheckBox1").checked) << "Inventory has no header";
            EXPECT_EQ(f.At("Edit3").enabled, !grey) << "the header's box, option " << grey;
            EXPECT_TRUE(f.At("Edit5").enabled) << "the file name's box: its part is ticked";
            f.Toggle("CheckBox1");
            EXPECT_TRUE(f.At("Edit3").enabled) << "ticked, option " << grey;
            f.Toggle("CheckBox1");
            EXPECT_EQ(f.At("Edit3").enabled, !grey) << "unticked again, option " << grey;
            f.Click("Button2");
        });
    }
}

TEST_F(ConfigureDialogInHost, EnterHandsTheSelectedSchemeOver) {
    Play([&](FakeForm& f) {
        f.Select("ListBox1", "Paths");
        EXPECT_EQ(f.At("Label34").text, "") << "Paths has no comment";
        f.Key("ListBox1", 13);
        EXPECT_TRUE(f.closed) << "Enter hands over and closes";
        EXPECT_EQ(f.result, 1);
    });
    EXPECT_EQ(Setting("Run"), "1");
    EXPECT_EQ(Setting("LastScheme"), "Paths");
    EXPECT_EQ(SchemeKey("RunTemp", "Name"), "%P%N");
    EXPECT_EQ(SchemeKey("RunTemp", "Extension"), ".lst");
}

TEST_F(ConfigureDialogInHost, EnterInAnEditorBoxSavesAndThenHandsOver) {
    Play([&](FakeForm& f) {
        f.Click("TabSheet2");
        f.Toggle("CheckBox1");
        f.Type("Edit3", "All files");
        f.Key("Edit3", 13);
        EXPECT_TRUE(f.closed);
    });
    EXPECT_EQ(SchemeKey("Inventory", "Use"), "ace");
    EXPECT_EQ(SchemeKey("RunTemp", "Header"), "All files");
    EXPECT_EQ(Setting("Run"), "1");
}

TEST_F(ConfigureDialogInHost, FieldPickerListsFieldsAndUnitsAndWritesReferences) {
    std::vector<std::string> listed;
    std::string title;
    engine_.Stories["FieldPicker"].push_back([&](FakeForm& p) {
        listed = p.At("FieldList").items;
        title = p.caption;
        p.Select("FieldList", "testplugin.wdx / Name");
        p.Click("PickOk");
        EXPECT_TRUE(p.closed);
    });
    engine_.Stories["FieldPicker"].push_back([&](FakeForm& p) {
        p.Select("FieldList", "testplugin.wdx / Length / chars");
        p.DoubleClick("FieldList");
    });
    engine_.Stories["FieldPicker"].push_back([&](FakeForm& p) {
        p.Select("FieldList", 0);
        p.Click("PickCancel");
    });
    Play([&](FakeForm& f) {
        f.Click("TabSheet2");
        EXPECT_TRUE(f.At("Button11").enabled) << "the picker's worker finished";
        f.Click("Button7");
        EXPECT_EQ(f.At("Edit7").text, "");
        f.Click("Button11");
        EXPECT_EQ(f.At("Edit7").text, "@Mod=Name@testplugin.wdx");
        f.Click("Button11");
        EXPECT_EQ(f.At("Edit7").text, "@Mod=Name@testplugin.wdx;@Mod=Length.chars@testplugin.wdx");
        f.Click("Button11");  // cancelled: nothing added
        EXPECT_EQ(f.At("Edit7").text, "@Mod=Name@testplugin.wdx;@Mod=Length.chars@testplugin.wdx");
        f.Click("Button2");
    });
    EXPECT_EQ(title, "Pick a plug-in field") << "the picker's own title";
    // A field without units is one entry, a field with units one entry per unit.
    ASSERT_GE(listed.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + 5),
              (std::vector<std::string>{"testplugin.wdx / Name", "testplugin.wdx / Echo",
                                        "testplugin.wdx / Length / chars",
                                        "testplugin.wdx / Length / double",
                                        "testplugin.wdx / Big"}));
}

TEST_F(ConfigureDialogInHost, CommentEditorShowsTheLinesAndJoinsThemOnConfirm) {
    std::string shownMemo, shownCaption;
    engine_.Stories["CommentEditor"].push_back([&](FakeForm& c) {
        shownMemo = c.At("Memo1").text;
        shownCaption = c.caption;
        c.Type("Memo1", "changed");
        c.Click("Button2");  // cancel
    });
    engine_.Stories["CommentEditor"].push_back([&](FakeForm& c) {
        c.Type("Memo1", "one\ntwo\n\nlast");
        c.Click("Button1");
    });
    Play([&](FakeForm& f) {
        f.Click("TabSheet2");
        f.Click("CommentButton");
        f.Click("CommentButton");
        f.Click("Button6");  // save
        f.Click("Button2");
    });
    EXPECT_EQ(shownMemo, "first line\r\nsecond line");
    EXPECT_NE(shownCaption.find("Inventory"), std::string::npos) << shownCaption;
    EXPECT_EQ(SchemeKey("Inventory", "DisplayComment"), "one\\ntwo\\n\\nlast");
}

// The engine relabels buttons and labels but not check boxes: the form is shown anew
// in the chosen language, on the same page with the same scheme selected.
TEST_F(ConfigureDialogInHost, ChoosingALanguageRelabelsTheDialog) {
    bool reopened = false;
    engine_.Stories["FieldscribeDlg"].push_back([&](FakeForm& f) {
        EXPECT_EQ(f.At("ComboBox1").text, "English.lng (English)") << "the language in use";
        EXPECT_EQ(f.At("CheckBox13").text, "Remember the last scheme");
        EXPECT_EQ(f.At("ComboBox1").items, (std::vector<std::string>{"English.lng (English)",
                                                                      "French.lng (Fran\xC3\xA7" "ais)",
                                                                      "German.lng (Deutsch)"}));
        f.Select("ComboBox1", "German.lng (Deutsch)");
        EXPECT_EQ(f.At("Button1").text, "&Verwenden");
        EXPECT_TRUE(f.closed) << "closed to be shown anew";
    });
    engine_.Stories["FieldscribeDlg"].push_back([&](FakeForm& f) {
        reopened = true;
        EXPECT_EQ(f.At("TabSheet1").text, "Schemata");
        EXPECT_EQ(f.At("CheckBox13").text, "Letztes Schema merken");
        EXPECT_EQ(f.At("CheckBox5").text, "Plugin-Felder (mit + ausw\xC3\xA4hlen)");
        EXPECT_EQ(f.At("RadioButton1").text, "Vor der Zeile");
        EXPECT_EQ(f.At("ComboBox1").text, "German.lng (Deutsch)");
        EXPECT_TRUE(f.Showing("ListBox1"));
        EXPECT_EQ(f.At("ListBox1").itemIndex, 1);
        f.Click("Button2");
        EXPECT_TRUE(f.closed);
    });
    plugin_.ConfigurePacker(nullptr, nullptr);
    EXPECT_EQ(engine_.Shown, (std::vector<std::string>{"FieldscribeDlg", "FieldscribeDlg"}));
    EXPECT_TRUE(reopened);
    EXPECT_EQ(Setting("Language"), "German.lng");
    EXPECT_EQ(Setting("Run"), "0");
}

TEST_F(ConfigureDialogInHost, LinksWithoutAnAddressAreLeftOut) {
    Play([&](FakeForm& f) {
        // The shipped languages name no mail or web address.
        EXPECT_EQ(f.At("Label8").props["Visible"], "False");
        EXPECT_EQ(f.At("Label10").props["Visible"], "False");
        EXPECT_TRUE(f.Showing("Label31"));
        f.Click("Button2");
    });
}

// The shipped sample folder beside the plug-in, as the preview lists it for the
// scheme "Inventory" (Use "ce": the name, then the test plug-in's Name field).
TEST_F(ConfigureDialogInHost, ThePreviewFollowsWhatIsTyped) {
    Play([&](FakeForm& f) {
        f.Click("TabSheet2");
        {
            // The sample folder beside the plug-in; a long path loses its middle.
            const std::string sample = BinFile("Sample") + "/", shown = f.At("Label38").text;
            const size_t cut = shown.find("\xE2\x80\xA6");
            const std::string start = shown.substr(0, cut), end = cut == std::string::npos ? "" : shown.substr(cut + 3);
            EXPECT_EQ(sample.rfind(start, 0), 0u) << shown;
            EXPECT_TRUE(sample.size() >= end.size() && sample.compare(sample.size() - end.size(), end.size(), end) == 0) << shown;
            EXPECT_NE(shown.find("/Sample/"), std::string::npos) << shown;
        }
        EXPECT_EQ(f.At("Memo2").text, "inventory.csvinventory.csv\r\nreadme.txtreadme.txt\r\n"
                                      "docs/guide.mdguide.md\r\ndocs/drafts/draft1.txtdraft1.txt\r\n"
                                      "photos/beach.txtbeach.txt\r\nphotos/trip-notes.txttrip-notes.txt");
        f.Type("Edit7", "@Mod=Nmae@testplugin.wdx");
        f.Type("Edit5", "[%O]:1-3");
        // No such field: its value is empty, the range's text stays.
        EXPECT_EQ(f.At("Memo2").text.substr(0, 10), "inv\r\nrea\r\n") << f.At("Memo2").text;
        EXPECT_EQ(f.At("Label37").text, "unknown field: Nmae@testplugin.wdx");
        f.Click("Button2");
    });
    EXPECT_EQ(SchemeKey("Inventory", "Name"), "%N") << "the preview saves nothing";
}

// A packing run from a folder makes it the preview's sample for the next opening.
TEST_F(ConfigureDialogInHost, ThePreviewListsTheFolderPackedFromLast) {
    MakeDir(dir_ / "photos");
    MakeDir(dir_ / "out");
    WriteFile(dir_ / "photos/one.jpg", "1");
    ASSERT_EQ(plugin_.Pack(dir_ / "out/list.lst", dir_ / "photos/", {"one.jpg"}), 0);
    Play([&](FakeForm& f) {
        f.Click("TabSheet2");
        EXPECT_EQ(f.At("Memo2").text, "one.jpgone.jpg");
        f.Click("Button2");
    });
}

// The host's text engine shows nothing of a text that is not UTF-8: a name with such
// bytes shows with U+FFFD. The escaping chosen and the formula guard ticked show at
// once, as typing does, not with the next key.
TEST_F(ConfigureDialogInHost, ThePreviewShowsValidTextAndFollowsTheEscaping) {
    MakeDir(dir_ / "sample");
    MakeDir(dir_ / "out");
    WriteFile(dir_ / "sample/=sum.txt", "1");
    WriteFile(dir_ / "sample/caf\xE9.txt", "2");
    ASSERT_EQ(plugin_.Pack(dir_ / "out/list.lst", dir_ / "sample/", {"=sum.txt"}), 0);
    Play([&](FakeForm& f) {
        f.Click("TabSheet2");
        EXPECT_EQ(f.At("Memo2").text, "=sum.txt=sum.txt\r\ncaf\xEF\xBF\xBD.txtcaf\xEF\xBF\xBD.txt");
        f.Select("ComboBox2", "CSV");
        EXPECT_TRUE(f.At("CheckBox22").enabled);
        f.Toggle("CheckBox22");
        EXPECT_EQ(f.At("Memo2").text.substr(0, 10), "'=sum.txt'") << f.At("Memo2").text;
        f.Toggle("CheckBox22");
        EXPECT_EQ(f.At("Memo2").text.substr(0, 9), "=sum.txt=") << f.At("Memo2").text;
        f.Click("Button2");
    });
}

TEST_F(ConfigureDialogInHost, ClosedByTheWindowFrameTheDialogStillFinishes) {
    Play([&](FakeForm& f) {
        f.Select("ListBox1", "Paths");  // and the user closes the window
    });
    EXPECT_EQ(Setting("LastScheme"), "Paths") << "the close handler ran";
    EXPECT_EQ(Setting("Run"), "0");
}

TEST_F(ConfigureDialogInHost, WithoutADialogEngineTheFilesAreNamed) {
    final_(nullptr);
    dcx::tExtensionStartupInfo small{};
    // A record from a host that knows the folders and the message box only.
    small.StructSize = uint32_t(offsetof(dcx::tExtensionStartupInfo, DialogBoxLFM));
    small.MessageBox = HostBox;
    small.DialogBoxLFM = FakeDialogEngine::DialogBoxLFM;  // past the record's end: unread
    small.SendDlgMsg = FakeDialogEngine::SendDlgMsg;
    init_(&small);
    plugin_.ConfigurePacker(nullptr, nullptr);
    EXPECT_TRUE(engine_.Shown.empty());
    ASSERT_EQ(HostBoxMessages().size(), 1u);
    EXPECT_NE(HostBoxMessages()[0].text.find(SettingsPath()), std::string::npos);
}

}  // namespace
}  // namespace fstest
