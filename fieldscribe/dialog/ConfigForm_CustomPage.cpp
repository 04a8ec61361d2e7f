// The custom fields page: Total Commander's custom column sets turned into schemes.
#include "ConfigForm_Internal.h"

namespace fs {

// Loads the column sets from the path stored in settings_.TCIni and lists their titles, so the
// list always matches the stored path rather than the edit box.
void ConfigForm::FillColumnSets() {
    custom_.LoadColumnSets(settings_.TCIni);
    columnSetList.SetItems(custom_.Titles);
}

void ConfigForm::CustomColumnsTabShow() {
    Guard([&] {
        // The edit box shows the stored path before the list is filled from that same path.
        tcSettingsFile.Text = settings_.TCIni;
        FillColumnSets();
    });
}

void ConfigForm::ChooseTcSettingsButtonClick() {
    Guard([&] {
        // The chooser starts where the file named now lies; without one, in the host's folder.
        const std::string current = tcSettingsFile.Text.empty() ? settings_.TCIni : tcSettingsFile.Text;
        const std::string start = current.empty() ? std::string(kOpenDialogInitialDir) : ExtractFilePath(current);
        std::string chosen;
        // A cancelled chooser returns before anything changes. An ExtractFilePath result that is
        // empty falls back to the default folder.
        if (!plat::ChooseFile(kOpenDialogFilter, start.empty() ? kOpenDialogInitialDir : start, chosen)) return;
        settings_.SetTCIni(chosen);
        // The box shows the path as SetTCIni stored it, which may differ from what was chosen.
        tcSettingsFile.Text = settings_.TCIni;
        FillColumnSets();
    });
}

void ConfigForm::TcSettingsFileChange() {
    Guard([&] {
        // A text equal to the stored path neither stores it again nor reloads the list.
        if (tcSettingsFile.Text == settings_.TCIni) return;
        settings_.SetTCIni(tcSettingsFile.Text);
        FillColumnSets();
    });
}

void ConfigForm::ColumnSetListClick() {
    Guard([&] {
        // ItemIndex is negative when nothing is selected. Both checks keep GetColumnFields and
        // SelectedText within the list.
        if (columnSetList.ItemIndex < 0 || size_t(columnSetList.ItemIndex) >= columnSetList.Items.size()) return;
        importedSchemeName.Text = columnSetList.SelectedText();
        const StringList texts = custom_.GetColumnFields(size_t(columnSetList.ItemIndex));
        ControlModel* previews[] = {&importedBefore, &importedName, &importedBetween, &importedFields, &importedAfter};
        // The five previews take the field texts in order. With only three texts, importedFields
        // and importedAfter are emptied.
        for (size_t i = 0; i < 5; ++i) previews[i]->Text = i < texts.size() ? texts[i] : "";
    });
}

void ConfigForm::ImportButtonClick() {
    Guard([&] {
        ClearEditor();
        importedSchemeName.Text = TrimBlanks(importedSchemeName.Text);
        if (importedSchemeName.Text.empty()) {
            Warn(Msg::SelectColumnSet);
            return;
        }
        bool goOn = true;
        // Cancelling the overwrite question skips only the writing: the list is still reloaded,
        // and the editor stays cleared.
        if (settings_.CheckBeforeSave && scheme_.SchemeExists(importedSchemeName.Text)) {
            const int answer =
                plat::ShowMessage(Say(Msg::SchemeExists, {importedSchemeName.Text}), Say(Msg::CaptionWarning),
                                  plat::MsgOkCancel | plat::MsgIconQuestion);
            if (answer != plat::IdOk) goOn = false;
        }
        if (goOn) {
            scheme_.ClearScheme();
            scheme_.Set(&SchemeStore::Before, "%P%N;" + importedBefore.Text);
            scheme_.Set(&SchemeStore::Name, importedName.Text);
            scheme_.Set(&SchemeStore::Between, importedBetween.Text);
            scheme_.Set(&SchemeStore::WdxInfo, importedFields.Text);
            scheme_.Set(&SchemeStore::After, importedAfter.Text);
            // Deleting first means no key left from an older section of the same name survives the
            // write.
            scheme_.DeleteScheme(importedSchemeName.Text);
            scheme_.WriteScheme(importedSchemeName.Text);
        }
        ReloadAndSelect(importedSchemeName.Text);
        // Without a selection after the reload, the editor keeps the cleared state from the start
        // of the import.
        if (schemeList.ItemIndex < 0) return;
        scheme_.LoadScheme(schemeList.SelectedText());
        ShowScheme(scheme_);
    });
}

}  // namespace fs
