// The scheme selection page: the scheme list, the plug-in folder, the global options
// and the language chooser.
#include "ConfigForm_Internal.h"

namespace fs {


// What a rescan found, so that an empty or wrong folder is noticed at once rather than
// at the next pack.
std::string ConfigForm::RescanReport(int found, const std::string& folder, int catalogued) const {
    // A language file drops the blanks around a value: the one before "in" is ours.
    const std::string where = folder.empty() ? std::string() : " " + Say(Msg::RescanIn, {folder});
    std::string text = found == 0   ? Say(Msg::RescanNone, {where})
                       : found == 1 ? Say(Msg::RescanOne, {where})
                                    : Say(Msg::RescanMany, {where, std::to_string(found)});
    if (catalogued > found)
        text += "\r\n" + Say(Msg::RescanKept, {kShippedPlugin, std::to_string(catalogued)});
    return text;
}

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
            Warn(Msg::SelectSchemeFirst);
            return;
        }
        SelectPage(1);
    });
}

void ConfigForm::Button5Click() {
    Guard([&] {
        std::string name;
        if (!ListBox1.SelectedOrFirst(name)) return;
        // Nothing is removed without the user's word; the empty-scheme entry names no
        // scheme and only reloads, as before.
        if (scheme_.SchemeExists(name)) {
            const int answer = plat::ShowMessage(Say(Msg::DeleteScheme, {name}), Say(Msg::CaptionQuestion),
                                                 plat::MsgYesNo | plat::MsgIconQuestion);
            if (answer != plat::IdYes) return;
            scheme_.DeleteScheme(name);
        }
        ReloadDialog();
        ShowDialogAgain();
    });
}

// A cancelled folder chooser changes nothing: the catalogue is rebuilt only from a
// folder the user chose (rebuilding from a default folder would erase it).
void ConfigForm::Button9Click() {
    Guard([&] {
        if (!settings_.ChooseWdxFolder(Say(Msg::ChoosePluginFolder))) {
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
            if (!settings_.ChooseWdxFolder(Say(Msg::ChoosePluginFolder))) return;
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
        plat::ShowMessage(RescanReport(found, folder, settings_.CountPlugins()), Say(Msg::RescanCaption),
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
        // The new language becomes the dialog's at once: every text it shows, those
        // read where they are used included, and every message from now on.
        auto language = std::make_unique<LanguageFile>(modulePath_);
        language->LoadLanguage(settings_.Language);
        const std::string oldEmpty = EmptySchemeEntry();
        language_ = std::move(language);
        ApplyLanguage(*language_);
        RetranslateShownTexts(oldEmpty);
    });
}

std::string ConfigForm::EmptySchemeEntry() const {
    return "__" + (language_ ? language_->EmptyScheme : std::string()) + "__";
}

void ConfigForm::RetranslateShownTexts(const std::string& oldEmptyEntry) {
    // The empty-scheme entry takes the new name where the sorted list puts it; the
    // selected entry stays selected.
    const int at = ListBox1.IndexOfExact(oldEmptyEntry);
    if (at >= 0) {
        const std::string selected = ListBox1.SelectedText();
        StringList items = ListBox1.Items;
        items[size_t(at)] = EmptySchemeEntry();
        ListBox1.SetItems(items);
        ListBox1.ItemIndex = ListBox1.IndexOfExact(selected == oldEmptyEntry ? EmptySchemeEntry() : selected);
    }
    if (!Label34.Hint.empty()) Label34.Hint = language_->LabelCommentHint;
    Edit1.Hint = DialogModule().ExtendedMark ? Say(Msg::ExtendedHint) : language_->Edit1Hint;
    ShowPreviewStatus();
}

}  // namespace fs
