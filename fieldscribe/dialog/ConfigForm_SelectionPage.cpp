// The scheme selection page: the scheme list, the plug-in folder, the global options
// and the language chooser.
#include "ConfigForm_Internal.h"

namespace fs {

namespace {

// What a rescan found, so that an empty or wrong folder is noticed at once rather than
// at the next pack.
std::string RescanReport(int found, const std::string& folder, int catalogued) {
    std::string text = found == 0 ? "No content plug-in found"
                       : found == 1 ? "1 content plug-in found"
                                    : std::to_string(found) + " content plug-ins found";
    text += folder.empty() ? "." : " in " + folder + ".";
    if (catalogued > found)
        text += "\r\nKept " + std::string(kShippedPlugin) + " beside Fieldscribe: " +
                std::to_string(catalogued) + " in the catalogue.";
    return text;
}
}  // namespace

void ConfigForm::TabSheet1Show() {
    Guard([&] {
        std::string name;
        if (!ListBox1.SelectedOrFirst(name)) return;
        scheme_.LoadScheme(name);
        ShowScheme(scheme_);
    });
}

void ConfigForm::TabSheet1Exit() {
    Guard([&] {
        ResetEditBoxes();
        if (settings_.MaskEditBox || settings_.DisableEditBoxCompletly) MaskEditBoxes();
    });
}

void ConfigForm::ListBox1Click() {
    Guard([&] {
        std::string name;
        if (!ListBox1.SelectedOrFirst(name)) return;
        scheme_.LoadScheme(name);
        ShowScheme(scheme_);
        if (settings_.RememberLast) settings_.SetLastScheme(name);
        ShowSchemeComment(name);
    });
}

void ConfigForm::Button4Click() {
    Guard([&] {
        if (ListBox1.ItemIndex < 0) {
            Warn("Select a Scheme first");
            return;
        }
        SelectPage(1);
    });
}

void ConfigForm::Button5Click() {
    Guard([&] {
        std::string name;
        if (!ListBox1.SelectedOrFirst(name)) return;
        scheme_.DeleteScheme(name);
        ReloadDialog();
        ShowDialogAgain();
    });
}

// A cancelled folder chooser changes nothing: the catalogue is rebuilt only from a
// folder the user chose (rebuilding from a default folder would erase it).
void ConfigForm::Button9Click() {
    Guard([&] {
        if (!settings_.ChooseWdxFolder()) {
            view_.BringToFront();
            return;
        }
        settings_.RebuildPluginList(ExtractFilePath(modulePath_));
        Edit11.Text = settings_.WdxFolder;
        menuStale_ = true;
        view_.BringToFront();
    });
}

void ConfigForm::Button10Click() {
    Guard([&] {
        if (Edit11.Text.empty()) {
            if (!settings_.ChooseWdxFolder()) return;
            Edit11.Text = settings_.WdxFolder;
        } else {
            settings_.WdxFolder = Cut(ExpandEnvPath(Edit11.Text), kPathCapacity);
        }
        const int found = settings_.RebuildPluginList(ExtractFilePath(modulePath_));
        menuStale_ = true;
        settings_.WriteSettings();
        const std::string folder = settings_.WdxFolder == "List_Of_Path_In_Ini_File"
                                       ? std::string()
                                       : ExpandEnvPath(settings_.WdxFolder);
        plat::ShowMessage(RescanReport(found, folder, settings_.CountPlugins()), "Rescan folder",
                          plat::MsgOk | plat::MsgIconInformation);
        view_.BringToFront();
    });
}

void ConfigForm::CheckBox13Click() { settings_.RememberLast = CheckBox13.Checked; }
void ConfigForm::CheckBox21Click() { settings_.MaskEditBox = CheckBox21.Checked; }

// A translation without a mail or web address leaves its label empty: nothing to open.
void ConfigForm::Label8Click() {
    Guard([&] {
        if (!Label8.Text.empty()) plat::ShellOpen("mailto:" + Label8.Text);
    });
}

void ConfigForm::Label10Click() {
    Guard([&] {
        if (!Label10.Text.empty()) plat::ShellOpen("http://" + Label10.Text);
    });
}

void ConfigForm::ComboBox1Change() {
    Guard([&] {
        const int index = ComboBox1.ItemIndex;
        if (index < 0 || size_t(index) >= languageChoices_.size()) return;
        const std::string chosen = languageChoices_[size_t(index)].file;
        if (chosen.size() <= 2) return;
        settings_.SetLanguage(chosen);
        LanguageFile language(modulePath_);
        language.LoadLanguage(settings_.Language);
        ApplyLanguage(language);
    });
}

}  // namespace fs
