// The configuration dialog's frame: creation, the load step all pages share, the
// bottom buttons, keys, closing and the help link; and the launcher.
#include "ConfigForm_Internal.h"

#include "Profile.h"

namespace fs {

namespace {
constexpr size_t kContPlugCapacity = 260;
constexpr size_t kSettingsPathCapacity = 259;
constexpr size_t kSchemePathCapacity = 260;
}  // namespace

DialogModuleState& DialogModule() {
    static DialogModuleState state;
    return state;
}

ConfigForm::ConfigForm(DialogView& view, std::string modulePath)
    : view_(view), modulePath_(std::move(modulePath)) {
    PageControl1.ItemIndex = 0;
    ListBox1.Sorted = true;
    ListBox1.ShowHint = true;
    ComboBox1.Sorted = true;
    Edit1.ShowHint = true;
    for (ControlModel* label :
         {&Label1,  &Label2,  &Label3,  &Label4,  &Label5,  &Label6,  &Label7,  &Label8,  &Label9,
          &Label10, &Label11, &Label12, &Label13, &Label14, &Label15, &Label16, &Label17, &Label18,
          &Label19, &Label20, &Label21, &Label22, &Label23, &Label24, &Label25, &Label26, &Label27,
          &Label28, &Label29, &Label30, &Label31, &Label32, &Label33, &Label34, &Label35,
          &Label36})
        label->Color = ControlColor::DialogColor;
    Label34.ShowHint = true;
    for (ControlModel* link : {&Label8, &Label10, &Label31, &Label32}) link->HandCursor = true;
    Button11.Text = "+";
    // The modes in the order of EscapeMode; the first entry's text is the language's.
    ComboBox2.Items = {"", "CSV", "JSON", "HTML", "XML", "Markdown"};
    ComboBox2.AutoComplete = false;
    // The separators in the order kCsvSeparators gives them.
    ComboBox3.Items = {",", ";", "Tab"};
    ComboBox3.AutoComplete = false;
    ShowEscaping(ValueEscaping{});
    Label39.Text = "Preview";
    Button15.Text = "...";
    for (ControlModel* label : {&Label37, &Label38, &Label39, &Memo2}) label->Color = ControlColor::DialogColor;
    // No role in this dialog; kept so every number of the button row exists.
    Button13.Visible = false;
    PopupMenu1.AutoHotkeys = false;

    // The use boxes that own edit boxes, in the order the greying walks them.
    greyRows_ = {
        {&CheckBox1, {&Edit3}, false},          {&CheckBox2, {&Edit4}, false},
        {&CheckBox3, {&Edit5}, false},          {&CheckBox4, {&Edit6}, false},
        {&CheckBox6, {&Edit8}, false},          {&CheckBox19, {&Edit20}, false},
        {&CheckBox7, {&Edit9}, false},          {&CheckBox9, {&Edit17}, true},
        {&CheckBox17, {&Edit15, &Edit16}, false}, {&CheckBox18, {&Edit18, &Edit19}, false},
        {&CheckBox8, {&Edit10}, false},         {&CheckBox16, {&Edit14}, false},
        {&CheckBox20, {&Edit21}, false},
    };
}

ConfigForm::~ConfigForm() {
    ClosePreview();
    picker_.reset();
}

void ConfigForm::FormCreate() {
    Guard([&] {
        keyPreview_ = true;
        ready_ = false;
        schemeComments_.clear();
        settings_.FileName = Cut(SettingsFile::FindSettingsFile(DialogModule().ContPlugPath),
                                 kSettingsPathCapacity);
        if (modulePath_.empty()) modulePath_ = plat::ModulePath();
        ReloadDialog();
        // An editor nobody has filled yet holds no edits.
        editorBaseline_ = EditorSnapshot();
    });
}

void ConfigForm::ShowDialogAgain() { view_.ShowDialog(); }

std::string ConfigForm::Say(Msg which, const std::vector<std::string>& args) const {
    if (language_) return language_->Say(which, args);
    return FillMessage(MessageTexts()[size_t(which)].english, args);
}

void ConfigForm::Warn(Msg which, const std::vector<std::string>& args) const {
    plat::ShowMessage(Say(which, args), Say(Msg::CaptionWarning), plat::MsgOk | plat::MsgIconWarning);
}

void ConfigForm::ShowError(const std::string& text) const {
    plat::ShowMessage(text, Say(Msg::CaptionError), plat::MsgOk | plat::MsgIconError);
}

void ConfigForm::QuietWrite(const std::string& file, const std::function<void()>& write) {
    for (const std::string& refused : refusedFiles_)
        if (refused == file) return;
    try {
        write();
    } catch (const profile::WriteError& e) {
        refusedFiles_.push_back(file);
        ShowError(e.what());
    }
}

void ConfigForm::ReloadAndSelect(const std::string& schemeName) {
    ReloadDialog();
    ShowDialogAgain();
    const int index = ListBox1.IndexOfExact(schemeName);
    if (index >= 0) ListBox1.ItemIndex = index;
}

void ConfigForm::ShowSchemeComment(const std::string& name) {
    Guard([&] {
        std::string comment;
        for (const std::string& line : schemeComments_) {
            const size_t eq = line.find('=');
            if (eq == std::string::npos || !SameText(line.substr(0, eq), name)) continue;
            comment = line.substr(eq + 1);
            break;
        }
        if (comment.empty()) {
            Label34.Text.clear();
            Label34.Color = ControlColor::DialogColor;
            Label34.Hint.clear();
            return;
        }
        Label34.Color = ControlColor::White;
        Label34.Text = ReplaceAll(comment, "\\n", "\n", true);
        Label34.Hint = language_ ? language_->LabelCommentHint : std::string();
    });
}

void ConfigForm::ReloadDialog() {
    Guard([&] {
        view_.HideDialog();
        menuStale_ = true;
        Label34.Text.clear();
        Label34.Hint.clear();
        Label34.Color = ControlColor::DialogColor;

        language_ = std::make_unique<LanguageFile>(modulePath_);
        // What the user chose since the last load step (language, Total Commander's
        // settings file, the options that act at once) must survive the re-reading.
        if (ready_) QuietWrite(settings_.FileName, [&] { settings_.WriteSettings(); });
        settings_.ReadSettings();
        scheme_.FileName = Cut(settings_.ResolveSchemeFile(), kSchemePathCapacity);

        // A false setting leaves its box as it is.
        if (settings_.RememberLast) SetChecked(CheckBox13, true);
        if (settings_.CheckBeforeSave) SetChecked(CheckBox14, true);
        if (settings_.AssocSchemExt) SetChecked(CheckBox15, true);
        if (settings_.MaskEditBox) SetChecked(CheckBox21, true);
        if (settings_.VerifyWdx) {
            SetChecked(CheckBox12, true);
            QuietWrite(settings_.FileName, [&] { settings_.RebuildPluginList(ExtractFilePath(modulePath_)); });
        }

        // The language first: the folder chooser of a first opening speaks it too.
        StringList languages;
        language_->ListLanguages(languages);
        std::string current = settings_.Language;
        if (current.empty() && !languages.empty()) current = languages.front();
        if (!current.empty()) language_->LoadLanguage(current);
        ApplyLanguage(*language_);
        // The chooser shows each file with its language's name; the setting keeps the
        // file. It shows the language in use.
        languageChoices_ = language_->ListLanguageChoices();
        StringList names;
        for (const LanguageChoice& c : languageChoices_) names.push_back(c.name);
        ComboBox1.SetItems(names);
        for (size_t i = 0; i < languageChoices_.size(); ++i)
            if (SameText(languageChoices_[i].file, current)) ComboBox1.ItemIndex = int(i);
        ComboBox1.Text = ComboBox1.SelectedText();

        if (!settings_.KnownPlugin) {
            QuietWrite(settings_.FileName, [&] { settings_.ScanWdxFolder(Say(Msg::ChoosePluginFolder)); });
            settings_.KnownPlugin = true;
        }
        Edit11.Text = settings_.WdxFolder;
        settings_.Run = false;


        StringList schemes{EmptySchemeEntry()};
        QuietWrite(scheme_.FileName, [&] { scheme_.DeleteScheme(SchemeStore::kRunTemp); });
        scheme_.ListSchemes(schemes);
        schemeComments_.clear();
        scheme_.ListComments(schemeComments_);

        if (schemes.size() > 1) {
            ListBox1.ClearItems();
            ListBox1.SetItems(schemes);
            if (!settings_.LastScheme.empty() && settings_.RememberLast) {
                // The entry where LastScheme sorts: the equal one, else the next, else the first.
                int at = 0;
                for (size_t i = 0; i < ListBox1.Items.size(); ++i) {
                    if (DialogListLess(ListBox1.Items[i], settings_.LastScheme)) continue;
                    at = int(i);
                    break;
                }
                ListBox1.ItemIndex = at;
                ShowSchemeComment(ListBox1.Items[size_t(at)]);
            } else {
                ListBox1.ItemIndex = 0;
            }
        } else {
            plat::ShowMessage(Say(Msg::NoSchemes), Say(Msg::CaptionWarning), plat::MsgOk);
        }

        QuietWrite(settings_.FileName, [&] { settings_.WriteSettings(); });
        ready_ = true;
    });
}

void ConfigForm::ApplyLanguage(const LanguageFile& lang) {
    TabSheet1.Text = lang.TabSheet[1];
    TabSheet2.Text = lang.TabSheet[2];
    TabSheet3.Text = lang.TabSheet[3];

    ControlModel* boxes[] = {nullptr,     &CheckBox1,  &CheckBox2,  &CheckBox3,  &CheckBox4,
                              &CheckBox5,  &CheckBox6,  &CheckBox7,  &CheckBox8,  &CheckBox9,
                              &CheckBox10, &CheckBox11, &CheckBox12, &CheckBox13, &CheckBox14,
                              &CheckBox15, &CheckBox16, &CheckBox17, &CheckBox18, &CheckBox19,
                              &CheckBox20, &CheckBox21, &CheckBox22};
    for (size_t n = 1; n <= 22; ++n) boxes[n]->Text = lang.CheckBox[n];

    ControlModel* buttons[] = {nullptr,  &Button1, &Button2, &Button3, &Button4,
                                &Button5, &Button6, &Button7, &Button8, &Button9, &Button10};
    for (size_t n = 1; n <= 10; ++n) buttons[n]->Text = lang.Button[n];
    Button12.Text = lang.Button[9];
    Button14.Text = lang.Button[14];
    // A language file older than the preview keeps its built-in captions.
    if (!lang.Button[15].empty()) Button15.Text = lang.Button[15];
    if (!lang.Label[39].empty()) Label39.Text = lang.Label[39];

    Label1.Text = lang.Label[1];
    Label2.Text = lang.Label[2];
    Label3.Text = lang.Label[3];
    Label4.Text = lang.Language;
    Label5.Text = lang.Label[5];
    Label6.Text = lang.Author;
    Label7.Text = lang.Label[7];
    Label8.Text = lang.Email;
    // A link without an address would be an empty button; its heading says enough.
    Label8.Visible = !lang.Email.empty();
    Label9.Text = lang.Label[9];
    Label10.Text = lang.HomePage;
    Label10.Visible = !lang.HomePage.empty();
    Label11.Text = lang.Label[11];
    Label15.Text = lang.Label[11];
    Label12.Text = lang.Label[12];
    Label13.Text = lang.Label[13];
    Label14.Text = lang.Label[14];
    Label16.Text = lang.CheckBox[2];
    Label17.Text = lang.CheckBox[3];
    Label18.Text = lang.CheckBox[4];
    Label19.Text = lang.CheckBox[5];
    Label20.Text = lang.CheckBox[6];
    Label21.Text = lang.Label[21];
    Label27.Text = lang.Label[27];
    Label28.Text = lang.Label[28];
    Label29.Text = lang.Label[29];
    Label30.Text = lang.Label[30];
    Label31.Text = lang.Label[31];
    Label32.Text = lang.Label[31];
    Label33.Text = lang.Label[33];
    Label35.Text = lang.Label[35];
    Label36.Text = lang.Label[36];
    ComboBox2.Items[0] = lang.ComboBox2.empty() ? std::string("-") : lang.ComboBox2;
    if (ComboBox2.ItemIndex == 0) ComboBox2.Text = ComboBox2.Items[0];

    // The chooser shows the language in use; its old caption becomes its hint.
    ComboBox1.Hint = lang.ComboBox1;
    ComboBox1.ShowHint = !lang.ComboBox1.empty();
    RadioButton1.Text = lang.Radio[1];
    RadioButton2.Text = lang.Radio[2];
    GroupBox1.Text = lang.GroupBox[1];
    GroupBox2.Text = lang.GroupBox[2];
    GroupBox3.Text = lang.GroupBox[3];
    ComboBox1.AutoComplete = false;
}

void ConfigForm::Button1Click() {
    Guard([&] {
        if (ListBox1.ItemIndex < 0) {
            Warn(Msg::SelectSchemeToUse);
            return;
        }
        if (!TransferEditor()) return;
        if (DialogModule().ExtendedMark)
            scheme_.CopySchemeSection(Edit1.Text, SchemeStore::kRunTemp);
        else
            scheme_.WriteScheme(SchemeStore::kRunTemp);
        settings_.VerifyWdx = CheckBox12.Checked;
        settings_.RememberLast = CheckBox13.Checked;
        // The scheme handed over is the last one used.
        if (settings_.RememberLast) settings_.SetLastScheme(ListBox1.SelectedText());
        settings_.CheckBeforeSave = CheckBox14.Checked;
        settings_.AssocSchemExt = CheckBox15.Checked;
        settings_.Run = true;
        settings_.MaskEditBox = CheckBox21.Checked;
        settings_.WriteSettings();
        CloseDialog(kModalOk);
    });
}

void ConfigForm::Button2Click() { RequestClose(); }

std::string ConfigForm::EditorSnapshot() const {
    std::string s;
    for (const ControlModel* edit :
         {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5, &Edit6, &Edit7, &Edit8, &Edit9, &Edit10, &Edit14,
          &Edit15, &Edit16, &Edit17, &Edit18, &Edit19, &Edit20, &Edit21})
        s += edit->Text + '\0';
    for (const ControlModel* box :
         {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4, &CheckBox5, &CheckBox6, &CheckBox7,
          &CheckBox8, &CheckBox9, &CheckBox10, &CheckBox11, &CheckBox16, &CheckBox17, &CheckBox18,
          &CheckBox19, &CheckBox20, &CheckBox22, &RadioButton1, &RadioButton2})
        s += box->Checked ? '1' : '0';
    s += std::to_string(ComboBox2.ItemIndex) + '\0' + std::to_string(ComboBox3.ItemIndex) + '\0';
    return s + scheme_.DisplayComment;
}

bool ConfigForm::EditorEdited() const {
    // An extended scheme cannot be saved from the editor: nothing to ask about.
    return Button6.Enabled && EditorSnapshot() != editorBaseline_;
}

void ConfigForm::RequestClose(bool canStay) {
    Guard([&] {
        if (closed_) return;
        if (EditorEdited()) {
            const int answer = plat::ShowMessage(
                Say(Msg::UnsavedEdits, {Edit1.Text}), Say(Msg::CaptionQuestion),
                (canStay ? plat::MsgYesNoCancel : plat::MsgYesNo) | plat::MsgIconQuestion);
            if (answer == plat::IdCancel && canStay) return;
            // A save that is refused (no name, a bad number, Cancel to overwriting)
            // keeps the dialog open with the edits, where it can.
            if (answer == plat::IdYes) {
                const bool named = !TrimBlanks(Edit1.Text).empty();
                if ((!SaveEditedScheme() || !named) && canStay) return;
            }
        }
        CloseDialog(kModalCancel);
    });
}

void ConfigForm::Button3Click() {
    Guard([&] {
        plat::ShowMessage(modulePath_ + "\r\n\r\n" + Say(Msg::AboutFiles) + "\r\n" +
                              settings_.FileName + "\r\n" + scheme_.FileName,
                          kAboutCaption, plat::MsgOk | plat::MsgIconInformation);
    });
}

void ConfigForm::FormKeyPress(char& key) {
    Guard([&] {
        if ((key == kEscape || key == kEnter) && AnyListOpen()) return;
        if (key == kEscape) {
            RequestClose();
            return;
        }
        if (key != kEnter || !ready_) return;
        switch (PageControl1.ItemIndex) {
            case 0:
                Button1Click();
                break;
            case 1:
                // A value the save refused, or a Cancel to its question, stops the
                // hand-over as well: the dialog stays open and no file changes.
                if (Button6.Enabled && !SaveEditedScheme()) break;
                Button1Click();
                break;
            default:
                break;
        }
    });
}

bool ConfigForm::AnyListOpen() const {
    for (const ControlModel* combo : {&ComboBox1, &ComboBox2, &ComboBox3})
        if (combo->DroppedDown) return true;
    return false;
}

void ConfigForm::FormClose() {
    Guard([&] {
        // The field picker must be done before the dialog and its controls go.
        if (picker_) picker_->WaitFor();
        // So is the preview, as far as a plug-in lets it: one stuck in a call is left
        // to finish on its own thread, holding nothing of the dialog.
        ClosePreview();
        QuietWrite(settings_.FileName, [&] { settings_.WriteSettings(); });
        ResetEditBoxes();
    });
}

void ConfigForm::CloseDialog(int modalResult) {
    if (closed_) return;
    closed_ = true;
    FormClose();
    view_.EndDialog(modalResult);
}

void ConfigForm::Label31Click() {
    Guard([&] {
        const std::string help = ExtractFilePath(modulePath_) + kHelpFile;
        if (!plat::FileExists(help)) {
            Warn(Msg::HelpMissing, {help});
            return;
        }
        plat::ShellOpen(help);
    });
}

void ConfigForm::SetChecked(ControlModel& control, bool checked) {
    const bool changed = control.Checked != checked;
    Guard([&] {
        if (control.Checked == checked) return;
        if (&control == &RadioButton1 || &control == &RadioButton2) {
            control.Checked = checked;
            if (!checked) return;
            ControlModel& other = (&control == &RadioButton1) ? RadioButton2 : RadioButton1;
            other.Checked = false;
            if (&control == &RadioButton1)
                RadioButton1Click();
            else
                RadioButton2Click();
            return;
        }
        control.Checked = checked;
        if (&control == &CheckBox13) return CheckBox13Click();
        if (&control == &CheckBox21) return CheckBox21Click();
        for (const GreyRow& row : greyRows_)
            if (row.box == &control) return UseBoxClick(control);
    });
    if (changed) EditorChange();
}

void ConfigForm::SelectPage(int index) {
    Guard([&] {
        if (index < 0 || index > 2 || index == PageControl1.ItemIndex) return;
        if (PageControl1.ItemIndex == 0) TabSheet1Exit();
        PageControl1.ItemIndex = index;
        view_.ShowPage(index);
        if (index == 0) TabSheet1Show();
        if (index == 1) TabSheet2Show();
        if (index == 2) TabSheet3Show();
    });
}

int MonDial::Execute(const std::string& contPlugPath, DialogView& view) {
    try {
        DialogModule().ContPlugPath = Cut(contPlugPath, kContPlugCapacity);
        ConfigForm dialog(view);
        dialog.FormCreate();
        return view.ShowModal(dialog);
    } catch (...) {
        return ConfigForm::kModalCancel;
    }
}

}  // namespace fs
