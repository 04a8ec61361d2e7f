// The custom fields page: Total Commander's custom column sets turned into schemes.
#include "ConfigForm_Internal.h"

namespace fs {

void ConfigForm::FillColumnSets() {
    custom_.LoadColumnSets(settings_.TCIni);
    ListBox2.SetItems(custom_.Titles);
}

void ConfigForm::TabSheet3Show() {
    Guard([&] {
        Edit12.Text = settings_.TCIni;
        FillColumnSets();
    });
}

void ConfigForm::Button12Click() {
    Guard([&] {
        // The chooser starts where the file named now lies; without one, in the host's folder.
        const std::string current = Edit12.Text.empty() ? settings_.TCIni : Edit12.Text;
        const std::string start = current.empty() ? std::string(kOpenDialogInitialDir) : ExtractFilePath(current);
        std::string chosen;
        if (!plat::ChooseFile(kOpenDialogFilter, start.empty() ? kOpenDialogInitialDir : start, chosen)) return;
        settings_.SetTCIni(chosen);
        Edit12.Text = settings_.TCIni;
        FillColumnSets();
    });
}

void ConfigForm::Edit12Change() {
    Guard([&] {
        if (Edit12.Text == settings_.TCIni) return;
        settings_.SetTCIni(Edit12.Text);
        FillColumnSets();
    });
}

void ConfigForm::ListBox2Click() {
    Guard([&] {
        if (ListBox2.ItemIndex < 0 || size_t(ListBox2.ItemIndex) >= ListBox2.Items.size()) return;
        Edit13.Text = ListBox2.SelectedText();
        const StringList texts = custom_.GetColumnFields(size_t(ListBox2.ItemIndex));
        ControlModel* previews[] = {&Label22, &Label23, &Label24, &Label25, &Label26};
        for (size_t i = 0; i < 5; ++i) previews[i]->Text = i < texts.size() ? texts[i] : "";
    });
}

void ConfigForm::Button14Click() {
    Guard([&] {
        ClearEditor();
        Edit13.Text = TrimBlanks(Edit13.Text);
        if (Edit13.Text.empty()) {
            Warn(Msg::SelectColumnSet);
            return;
        }
        bool goOn = true;
        if (settings_.CheckBeforeSave && scheme_.SchemeExists(Edit13.Text)) {
            const int answer =
                plat::ShowMessage(Say(Msg::SchemeExists, {Edit13.Text}), Say(Msg::CaptionWarning),
                                  plat::MsgOkCancel | plat::MsgIconQuestion);
            if (answer != plat::IdOk) goOn = false;
        }
        if (goOn) {
            scheme_.ClearScheme();
            scheme_.Set(&SchemeStore::Before, "%P%N;" + Label22.Text);
            scheme_.Set(&SchemeStore::Name, Label23.Text);
            scheme_.Set(&SchemeStore::Between, Label24.Text);
            scheme_.Set(&SchemeStore::WdxInfo, Label25.Text);
            scheme_.Set(&SchemeStore::After, Label26.Text);
            scheme_.DeleteScheme(Edit13.Text);
            scheme_.WriteScheme(Edit13.Text);
        }
        ReloadAndSelect(Edit13.Text);
        if (ListBox1.ItemIndex < 0) return;
        scheme_.LoadScheme(ListBox1.SelectedText());
        ShowScheme(scheme_);
    });
}

}  // namespace fs
