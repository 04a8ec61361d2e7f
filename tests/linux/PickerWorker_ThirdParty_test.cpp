// The field picker over a content plug-in written by others: Debian's doublecmd-plugins
// ship audioinfo.wdx with its own language file beside it.
#include "DialogStory.h"

using fs::MenuItem;
using fs::ConfigForm;
using fs::StringList;

namespace {

const char* kAudioFolder = "/usr/lib/doublecmd/plugins/wdx/audioinfo";

// A missing hint records a failure and returns the plug-in's own item, so the caller still gets a
// valid reference and the test goes on.
const MenuItem& Field(const MenuItem& plugin, const std::string& hint) {
    for (const MenuItem& f : plugin.Items)
        if (f.Hint == hint) return f;
    ADD_FAILURE() << "no field " << hint;
    return plugin;
}

class AudioInfoPicker : public fstest::DialogTest {};

TEST_F(AudioInfoPicker, TranslatedCaptionsInsertThePluginsOwnNames) {
    ASSERT_TRUE(plat::FileExists(std::string(kAudioFolder) + "/audioinfo.wdx"))
        << "install Debian's doublecmd-plugins package";
    // FRA selects the French captions from the language file beside the plug-in.
    WriteSettings("Wdx_lng=FRA\n");
    ConfigForm& d = Open();
    // The order matters: folder typed, rescan, then the second page, whose field menu is built
    // asynchronously and must be waited for.
    d.wdxFolder.Text = kAudioFolder;  // the plug-in folder typed on the first page
    d.RescanButtonClick();
    d.SelectPage(1);
    d.WaitForFieldMenu();

    ASSERT_EQ(d.fieldMenu.Items.size(), 1u);
    const MenuItem& plugin = d.fieldMenu.Items[0];
    EXPECT_EQ(plugin.Caption, "audioinfo.wdx");
    const std::pair<std::string, std::string> translated[] = {
        {"Channels", "Canaux"},
        {"Sample rate", "\xC3\x89" "chantillonnage"},  // the file's own UTF-8 bytes
        {"Duration (H:M:S)", "Duree (H:M:S)"},
        {"Full text", "Texte"},
    };
    // Hint keeps the plug-in's field name; Caption is the translated text.
    for (const auto& [name, caption] : translated) EXPECT_EQ(Field(plugin, name).Caption, caption) << name;

    const MenuItem& rate = Field(plugin, "Sample rate");
    ASSERT_EQ(rate.Items.size(), 2u);
    EXPECT_EQ(rate.Items[1].Hint, "kHz");
    EXPECT_EQ(rate.Items[1].Caption, "kHz") << "the file has no key for a single unit";
    EXPECT_TRUE(Field(plugin, "Channels").Items.empty()) << "its choices are no units";

    // A hint that is not found leaves its index at 0.
    size_t rateIndex = 0, titleIndex = 0;
    for (size_t i = 0; i < plugin.Items.size(); ++i) {
        if (plugin.Items[i].Hint == "Sample rate") rateIndex = i;
        if (plugin.Items[i].Hint == "Title") titleIndex = i;
    }
    // Plug-in 0, the sample-rate field, its unit 1 (kHz); then Title without a unit, and the two
    // are joined with ";".
    d.FieldMenuClick(0, rateIndex, 1);
    d.FieldMenuClick(0, titleIndex);
    EXPECT_EQ(d.fieldsTemplate.Text, "@Mod=Sample rate.kHz@audioinfo.wdx;@Mod=Title@audioinfo.wdx");
}

}  // namespace
