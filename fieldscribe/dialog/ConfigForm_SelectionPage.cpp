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

void ConfigForm::SchemesTabShow() {
    Guard([&] {
        std::string name;
        if (!schemeList.SelectedOrFirst(name)) return;
        scheme_.LoadScheme(name);
        ShowScheme(scheme_);
    });
}

void ConfigForm::SchemesTabExit() {
    Guard([&] {
        ResetEditBoxes();
        if (settings_.MaskEditBox || settings_.DisableEditBoxCompletly) MaskEditBoxes();
    });
}

void ConfigForm::SchemeListClick() {
    Guard([&] {
        std::string name;
        if (!schemeList.SelectedOrFirst(name)) return;
        scheme_.LoadScheme(name);
        ShowScheme(scheme_);
        if (settings_.RememberLast) settings_.SetLastScheme(name);
        ShowSchemeComment(name);
    });
}

void ConfigForm::EditButtonClick() {
    Guard([&] {
        if (schemeList.ItemIndex < 0) {
            Warn(Msg::SelectSchemeFirst);
            return;
        }
        SelectPage(1);
    });
}

void ConfigForm::DeleteButtonClick() {
    Guard([&] {
        std::string name;
        if (!schemeList.SelectedOrFirst(name)) return;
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
void ConfigForm::ChooseWdxFolderButtonClick() {
    Guard([&] {
        if (!settings_.ChooseWdxFolder(Say(Msg::ChoosePluginFolder))) {
            view_.BringToFront();
            return;
        }
        settings_.RebuildPluginList(ExtractFilePath(modulePath_));
        wdxFolder.Text = settings_.WdxFolder;
        menuStale_ = true;
        view_.BringToFront();
    });
}

void ConfigForm::RescanButtonClick() {
    Guard([&] {
        if (wdxFolder.Text.empty()) {
            if (!settings_.ChooseWdxFolder(Say(Msg::ChoosePluginFolder))) return;
            wdxFolder.Text = settings_.WdxFolder;
        } else {
            settings_.WdxFolder = Cut(ExpandEnvPath(wdxFolder.Text), kPathCapacity);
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

void ConfigForm::RememberLastClick() { settings_.RememberLast = rememberLast.Checked; }
void ConfigForm::GreyUnusedClick() { settings_.MaskEditBox = greyUnused.Checked; }

// A translation without a mail or web address leaves its label empty: nothing to open.
void ConfigForm::EmailClick() {
    Guard([&] {
        if (!email.Text.empty()) plat::ShellOpen("mailto:" + email.Text);
    });
}

void ConfigForm::WebSiteClick() {
    Guard([&] {
        if (!webSite.Text.empty()) plat::ShellOpen("http://" + webSite.Text);
    });
}

void ConfigForm::LanguageChooserChange() {
    Guard([&] {
        const int index = languageChooser.ItemIndex;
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
    const int at = schemeList.IndexOfExact(oldEmptyEntry);
    if (at >= 0) {
        const std::string selected = schemeList.SelectedText();
        StringList items = schemeList.Items;
        items[size_t(at)] = EmptySchemeEntry();
        schemeList.SetItems(items);
        schemeList.ItemIndex = schemeList.IndexOfExact(selected == oldEmptyEntry ? EmptySchemeEntry() : selected);
    }
    if (!schemeComment.Hint.empty()) schemeComment.Hint = language_->LabelCommentHint;
    schemeName.Hint = DialogModule().ExtendedMark ? Say(Msg::ExtendedHint) : language_->Edit1Hint;
    ShowPreviewStatus();
}

}  // namespace fs
