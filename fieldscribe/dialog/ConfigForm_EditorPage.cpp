// The scheme editor page: showing a scheme, saving it, the counter position, the
// greying of edit boxes and the comment editor.
#include "ConfigForm_Internal.h"

#include "Profile.h"

namespace fs {

namespace {
constexpr size_t kUseCapacity = 20;
// The separators in the order ComboBox3 lists them.
constexpr char kCsvSeparators[] = {',', ';', '\t'};

// The editor's edit box of each text of a scheme that is shown as it stands.
const std::pair<std::string SchemeStore::*, ControlModel ConfigForm::*> kTextBoxes[] = {
    {&SchemeStore::Extension, &ConfigForm::Edit2},       {&SchemeStore::Header, &ConfigForm::Edit3},
    {&SchemeStore::Before, &ConfigForm::Edit4},          {&SchemeStore::Name, &ConfigForm::Edit5},
    {&SchemeStore::Between, &ConfigForm::Edit6},         {&SchemeStore::WdxInfo, &ConfigForm::Edit7},
    {&SchemeStore::After, &ConfigForm::Edit8},           {&SchemeStore::Footer, &ConfigForm::Edit9},
    {&SchemeStore::Divider, &ConfigForm::Edit10},        {&SchemeStore::ExtensionList, &ConfigForm::Edit14},
    {&SchemeStore::AdditionalText, &ConfigForm::Edit15}, {&SchemeStore::DirectoryText, &ConfigForm::Edit20},
};

// The check box of each letter of Use=.
const std::pair<SchemeUse, ControlModel ConfigForm::*> kUseBoxes[] = {
    {SchemeUse::Header, &ConfigForm::CheckBox1},        {SchemeUse::Before, &ConfigForm::CheckBox2},
    {SchemeUse::FileName, &ConfigForm::CheckBox3},      {SchemeUse::Between, &ConfigForm::CheckBox4},
    {SchemeUse::PluginFields, &ConfigForm::CheckBox5},  {SchemeUse::After, &ConfigForm::CheckBox6},
    {SchemeUse::Footer, &ConfigForm::CheckBox7},        {SchemeUse::Divider, &ConfigForm::CheckBox8},
    {SchemeUse::ExtensionFilter, &ConfigForm::CheckBox16}, {SchemeUse::ExtraText, &ConfigForm::CheckBox17},
    {SchemeUse::FolderLines, &ConfigForm::CheckBox19},  {SchemeUse::DepthLimit, &ConfigForm::CheckBox20},
};

// The scheme's flags and their check boxes.
const std::pair<uint8_t SchemeStore::*, ControlModel ConfigForm::*> kFlagBoxes[] = {
    {&SchemeStore::StrReplace, &ConfigForm::CheckBox18},     {&SchemeStore::AddCounter, &ConfigForm::CheckBox9},
    {&SchemeStore::DoNotWriteEmpty, &ConfigForm::CheckBox10}, {&SchemeStore::SaveErrorLog, &ConfigForm::CheckBox11},
};
}  // namespace

void ConfigForm::ShowEscaping(const ValueEscaping& escaping) {
    ComboBox2.ItemIndex = int(escaping.mode);
    if (size_t(ComboBox2.ItemIndex) >= ComboBox2.Items.size()) ComboBox2.ItemIndex = 0;
    ComboBox2.Text = ComboBox2.Items[size_t(ComboBox2.ItemIndex)];
    ComboBox3.ItemIndex = 0;
    for (size_t i = 0; i < sizeof kCsvSeparators; ++i)
        if (kCsvSeparators[i] == escaping.csvSeparator) ComboBox3.ItemIndex = int(i);
    ComboBox3.Text = ComboBox3.Items[size_t(ComboBox3.ItemIndex)];
    CheckBox22.Checked = escaping.csvGuard;
    ComboBox2Change();
}

ValueEscaping ConfigForm::EditedEscaping() const {
    ValueEscaping escaping;
    if (ComboBox2.ItemIndex > 0 && size_t(ComboBox2.ItemIndex) < ComboBox2.Items.size())
        escaping.mode = EscapeMode(ComboBox2.ItemIndex);
    if (ComboBox3.ItemIndex >= 0 && size_t(ComboBox3.ItemIndex) < sizeof kCsvSeparators)
        escaping.csvSeparator = kCsvSeparators[ComboBox3.ItemIndex];
    escaping.csvGuard = CheckBox22.Checked;
    return escaping;
}

void ConfigForm::ComboBox2Change() {
    const bool csv = ComboBox2.ItemIndex == int(EscapeMode::Csv);
    for (ControlModel* option : {&Label36, &ComboBox3, &CheckBox22}) option->Enabled = csv;
    EditorChange();
}

void ConfigForm::ComboBox3Change() { EditorChange(); }

void ConfigForm::ShowScheme(const SchemeStore& record) {
    Guard([&] {
        ClearEditor();
        // The first entry is normally the empty-scheme entry, which names no scheme.
        if (ListBox1.ItemIndex > 0) Edit1.Text = ListBox1.SelectedText();
        for (const auto& [field, edit] : kTextBoxes) (this->*edit).Text = record.*field;
        Edit17.Text = record.CounterLength > 0 ? std::to_string(record.CounterLength) : "";
        Edit21.Text = record.RecursionDepth > 0 ? std::to_string(record.RecursionDepth) : "";
        Edit16.Text = record.IntervalNbr > 0 ? std::to_string(record.IntervalNbr) : "1";
        ShowEscaping(record.Escaping);

        // The letters as stored (lower case); a run reads them in either case.
        for (const auto& [use, box] : kUseBoxes)
            if (record.Use.find(UseLetter(use)) != std::string::npos) SetChecked(this->*box, true);
        for (const auto& [flag, box] : kFlagBoxes)
            if (record.*flag) SetChecked(this->*box, true);

        const StringList codes = SplitText('|', record.StrReplaceValue);
        if (codes.size() == 2) {
            Edit18.Text = codes[0];
            Edit19.Text = codes[1];
        }

        DialogModule().ExtendedMark = record.Extended != 0;
        if (record.CounterPos == 0 || record.CounterPos == 1) SetChecked(RadioButton1, true);
        if (record.CounterPos == 2) SetChecked(RadioButton2, true);

        if (DialogModule().ExtendedMark) {
            Edit1.Color = ControlColor::Red;
            Edit1.Hint = Say(Msg::ExtendedHint);
            Edit1.ShowHint = true;
            Button6.Enabled = false;
        } else {
            Edit1.Color = ControlColor::White;
            Edit1.Hint = language_ ? language_->Edit1Hint : std::string();
            Edit1.ShowHint = true;
            Button6.Enabled = true;
        }
    });
    editorBaseline_ = EditorSnapshot();
    EditorChange();
}

void ConfigForm::ClearEditor() {
    Guard([&] {
        for (const auto& [field, edit] : kTextBoxes) (this->*edit).Text.clear();
        // The name, and the numbers and the replacement pair, shown as the editor writes them.
        for (ControlModel* edit : {&Edit1, &Edit16, &Edit17, &Edit18, &Edit19, &Edit21}) edit->Text.clear();
        for (const auto& [use, box] : kUseBoxes) SetChecked(this->*box, false);
        for (const auto& [flag, box] : kFlagBoxes) SetChecked(this->*box, false);
        RadioButton1.Checked = false;
        RadioButton2.Checked = false;
        ShowEscaping(ValueEscaping{});
        // What the editor shows now is no extended scheme: "Use" must hand over the
        // editor's content, not copy a section by the name in Edit1.
        DialogModule().ExtendedMark = false;
        if (!Button6.Enabled) {
            Edit1.Color = ControlColor::White;
            Edit1.Hint = language_ ? language_->Edit1Hint : std::string();
            Edit1.ShowHint = false;
            Button6.Enabled = true;
        }
    });
}

bool ConfigForm::ReadWholeNumber(const ControlModel& edit, int& value, bool tell) {
    value = 0;
    if (edit.Text.empty()) return true;
    if (profile::ParseInteger(edit.Text, value)) return true;
    value = 0;
    if (!tell) return true;
    ShowError(Say(Msg::NotWholeNumber, {edit.Text}));
    return false;
}

bool ConfigForm::TransferEditor() { return FillRecord(scheme_, true); }

bool ConfigForm::FillRecord(SchemeStore& record, bool tell) {
    // All three numbers are checked before the record changes, so a refused number
    // leaves the record as it was.
    int counterLength = 0, interval = 0, depth = 0;
    if (!ReadWholeNumber(Edit17, counterLength, tell) || !ReadWholeNumber(Edit16, interval, tell) ||
        !ReadWholeNumber(Edit21, depth, tell))
        return false;

    std::string use;
    for (const auto& [letter, box] : kUseBoxes)
        if ((this->*box).Checked) use += UseLetter(letter);

    record.Set(&SchemeStore::Use, Cut(use, kUseCapacity));
    for (const auto& [field, edit] : kTextBoxes) record.Set(field, (this->*edit).Text);
    for (const auto& [flag, box] : kFlagBoxes) record.*flag = (this->*box).Checked ? 1 : 0;
    record.CounterPos = DialogModule().CounterPosChoice;
    record.CounterLength = counterLength;
    record.IntervalNbr = interval;
    record.RecursionDepth = depth;
    record.SetStrReplace(CheckBox18.Checked ? 1 : 0, Edit18.Text, Edit19.Text);
    record.Escaping = EditedEscaping();
    return true;
}

bool ConfigForm::SaveEditedScheme() {
    // Blanks around a name would not survive the scheme file: they go before saving.
    Edit1.Text = TrimBlanks(Edit1.Text);
    if (Edit1.Text.empty()) {
        ShowError(Say(Msg::NameSchemeFirst));
        return true;
    }
    bool goOn = true;
    if (CheckBox9.Checked && !RadioButton1.Checked && !RadioButton2.Checked) {
        Warn(Msg::CounterPosition);
        goOn = false;
    }
    if (settings_.CheckBeforeSave && scheme_.SchemeExists(Edit1.Text)) {
        const int answer = plat::ShowMessage(Say(Msg::SchemeExists, {Edit1.Text}), Say(Msg::CaptionWarning),
                                             plat::MsgOkCancel | plat::MsgIconWarning);
        if (answer != plat::IdOk) goOn = false;
    }
    // A Cancel to the overwrite question, or a counter without its position, leaves
    // every file as it was: nothing saved, no reload (which writes the settings), and
    // nothing handed over either (Enter would otherwise close the dialog with a scheme
    // the user never saved, as [RunTemp] with Run=1). The dialog stays as it is, the
    // editor keeping what was typed.
    if (!goOn) return false;
    if (!TransferEditor()) return false;
    // Written anew, so keys the editor does not know leave the section.
    scheme_.DeleteScheme(Edit1.Text);
    scheme_.WriteScheme(Edit1.Text);
    // The scheme just saved is the one the user works with now, as a click on it would
    // make it (set before the reload, which writes the settings and selects it).
    if (settings_.RememberLast) settings_.SetLastScheme(Edit1.Text);
    ReloadAndSelect(Edit1.Text);
    ShowSchemeComment(Edit1.Text);
    editorBaseline_ = EditorSnapshot();
    return true;
}

void ConfigForm::Button6Click() {
    Guard([&] { SaveEditedScheme(); });
}

void ConfigForm::Button7Click() {
    Edit7.Text.clear();
    EditorChange();
}

void ConfigForm::Button8Click() {
    ClearEditor();
    EditorChange();
}

void ConfigForm::RadioButton1Click() { DialogModule().CounterPosChoice = 1; }
void ConfigForm::RadioButton2Click() { DialogModule().CounterPosChoice = 2; }

void ConfigForm::Edit1MouseDown(MouseButton button) {
    Guard([&] {
        if (button != MouseButton::Right || Edit1.Text.empty()) return;
        const std::string title = (language_ ? language_->CommentFrameTitle : "") + Edit1.Text;
        CommentEditor editor(view_);
        scheme_.DisplayComment = Cut(
            editor.EditComment(title, Button1.Text, scheme_.DisplayComment, Button2.Text),
            kCommentCapacity);
    });
}

// ---- greying of edit boxes ------------------------------------------------------------

void ConfigForm::UseBoxClick(ControlModel& box) {
    for (const GreyRow& row : greyRows_) {
        if (row.box != &box) continue;
        const bool grey = settings_.MaskEditBox && !box.Checked;
        const bool disable = settings_.DisableEditBoxCompletly;
        for (ControlModel* edit : row.edits) {
            edit->Color = grey ? ControlColor::DialogColor : ControlColor::White;
            if (disable) edit->Enabled = !grey;
        }
        if (row.radios && disable) RadioButton1.Enabled = RadioButton2.Enabled = !grey;
        return;
    }
}

void ConfigForm::MaskEditBoxes() {
    const bool disable = settings_.DisableEditBoxCompletly;
    for (const GreyRow& row : greyRows_) {
        const bool on = row.box->Checked;
        for (ControlModel* edit : row.edits) {
            edit->Color = on ? ControlColor::White : ControlColor::DialogColor;
            if (disable) edit->Enabled = on;
        }
        if (row.radios && disable) RadioButton1.Enabled = RadioButton2.Enabled = on;
    }
}

void ConfigForm::ResetEditBoxes() {
    for (const GreyRow& row : greyRows_) {
        for (ControlModel* edit : row.edits) {
            edit->Color = ControlColor::White;
            edit->Enabled = true;
        }
    }
    RadioButton1.Enabled = RadioButton2.Enabled = true;
}

void ConfigForm::CheckBox1Click() { UseBoxClick(CheckBox1); }
void ConfigForm::CheckBox2Click() { UseBoxClick(CheckBox2); }
void ConfigForm::CheckBox3Click() { UseBoxClick(CheckBox3); }
void ConfigForm::CheckBox4Click() { UseBoxClick(CheckBox4); }
void ConfigForm::CheckBox6Click() { UseBoxClick(CheckBox6); }
void ConfigForm::CheckBox7Click() { UseBoxClick(CheckBox7); }
void ConfigForm::CheckBox8Click() { UseBoxClick(CheckBox8); }
void ConfigForm::CheckBox9Click() { UseBoxClick(CheckBox9); }
void ConfigForm::CheckBox16Click() { UseBoxClick(CheckBox16); }
void ConfigForm::CheckBox17Click() { UseBoxClick(CheckBox17); }
void ConfigForm::CheckBox18Click() { UseBoxClick(CheckBox18); }
void ConfigForm::CheckBox19Click() { UseBoxClick(CheckBox19); }
void ConfigForm::CheckBox20Click() { UseBoxClick(CheckBox20); }

}  // namespace fs
