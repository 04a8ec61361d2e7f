// The scheme editor page: showing a scheme, saving it, the counter position, the
// greying of edit boxes and the comment editor.
#include "ConfigForm_Internal.h"

#include "Profile.h"

namespace fs {

namespace {
constexpr size_t kUseCapacity = 20;
// The separators in the order csvSeparator lists them.
constexpr char kCsvSeparators[] = {',', ';', '\t'};

// The editor's edit box of each text of a scheme that is shown as it stands.
const std::pair<std::string SchemeStore::*, ControlModel ConfigForm::*> kTextBoxes[] = {
    {&SchemeStore::Extension, &ConfigForm::extension},       {&SchemeStore::Header, &ConfigForm::headerTemplate},
    {&SchemeStore::Before, &ConfigForm::beforeTemplate},          {&SchemeStore::Name, &ConfigForm::nameTemplate},
    {&SchemeStore::Between, &ConfigForm::betweenTemplate},         {&SchemeStore::WdxInfo, &ConfigForm::fieldsTemplate},
    {&SchemeStore::After, &ConfigForm::afterTemplate},           {&SchemeStore::Footer, &ConfigForm::footerTemplate},
    {&SchemeStore::Divider, &ConfigForm::dividerText},        {&SchemeStore::ExtensionList, &ConfigForm::extensionList},
    {&SchemeStore::AdditionalText, &ConfigForm::extraText}, {&SchemeStore::DirectoryText, &ConfigForm::folderTemplate},
};

// The check box of each letter of Use=.
const std::pair<SchemeUse, ControlModel ConfigForm::*> kUseBoxes[] = {
    {SchemeUse::Header, &ConfigForm::useHeader},        {SchemeUse::Before, &ConfigForm::useBefore},
    {SchemeUse::FileName, &ConfigForm::useName},      {SchemeUse::Between, &ConfigForm::useBetween},
    {SchemeUse::PluginFields, &ConfigForm::useFields},  {SchemeUse::After, &ConfigForm::useAfter},
    {SchemeUse::Footer, &ConfigForm::useFooter},        {SchemeUse::Divider, &ConfigForm::useDivider},
    {SchemeUse::ExtensionFilter, &ConfigForm::useExtensionList}, {SchemeUse::ExtraText, &ConfigForm::useExtraText},
    {SchemeUse::FolderLines, &ConfigForm::useFolderLines},  {SchemeUse::DepthLimit, &ConfigForm::useDepthLimit},
};

// The scheme's flags and their check boxes.
const std::pair<uint8_t SchemeStore::*, ControlModel ConfigForm::*> kFlagBoxes[] = {
    {&SchemeStore::StrReplace, &ConfigForm::useReplace},     {&SchemeStore::AddCounter, &ConfigForm::useCounter},
    {&SchemeStore::DoNotWriteEmpty, &ConfigForm::leaveOutEmpty}, {&SchemeStore::SaveErrorLog, &ConfigForm::logEmpty},
};
}  // namespace

void ConfigForm::ShowEscaping(const ValueEscaping& escaping) {
    escapeMode.ItemIndex = int(escaping.mode);
    if (size_t(escapeMode.ItemIndex) >= escapeMode.Items.size()) escapeMode.ItemIndex = 0;
    escapeMode.Text = escapeMode.Items[size_t(escapeMode.ItemIndex)];
    csvSeparator.ItemIndex = 0;
    for (size_t i = 0; i < sizeof kCsvSeparators; ++i)
        if (kCsvSeparators[i] == escaping.csvSeparator) csvSeparator.ItemIndex = int(i);
    csvSeparator.Text = csvSeparator.Items[size_t(csvSeparator.ItemIndex)];
    csvGuard.Checked = escaping.csvGuard;
    EscapeModeChange();
}

ValueEscaping ConfigForm::EditedEscaping() const {
    ValueEscaping escaping;
    if (escapeMode.ItemIndex > 0 && size_t(escapeMode.ItemIndex) < escapeMode.Items.size())
        escaping.mode = EscapeMode(escapeMode.ItemIndex);
    if (csvSeparator.ItemIndex >= 0 && size_t(csvSeparator.ItemIndex) < sizeof kCsvSeparators)
        escaping.csvSeparator = kCsvSeparators[csvSeparator.ItemIndex];
    escaping.csvGuard = csvGuard.Checked;
    return escaping;
}

void ConfigForm::EscapeModeChange() {
    const bool csv = escapeMode.ItemIndex == int(EscapeMode::Csv);
    for (ControlModel* option : {&csvSeparatorCaption, &csvSeparator, &csvGuard}) option->Enabled = csv;
    EditorChange();
}

void ConfigForm::CsvSeparatorChange() { EditorChange(); }

void ConfigForm::ShowScheme(const SchemeStore& record) {
    Guard([&] {
        ClearEditor();
        // The first entry is normally the empty-scheme entry, which names no scheme.
        if (schemeList.ItemIndex > 0) schemeName.Text = schemeList.SelectedText();
        for (const auto& [field, edit] : kTextBoxes) (this->*edit).Text = record.*field;
        counterDigits.Text = record.CounterLength > 0 ? std::to_string(record.CounterLength) : "";
        depthLimit.Text = record.RecursionDepth > 0 ? std::to_string(record.RecursionDepth) : "";
        extraTextInterval.Text = record.IntervalNbr > 0 ? std::to_string(record.IntervalNbr) : "1";
        ShowEscaping(record.Escaping);

        // The letters as stored (lower case); a run reads them in either case.
        for (const auto& [use, box] : kUseBoxes)
            if (record.Use.find(UseLetter(use)) != std::string::npos) SetChecked(this->*box, true);
        for (const auto& [flag, box] : kFlagBoxes)
            if (record.*flag) SetChecked(this->*box, true);

        const StringList codes = SplitText('|', record.StrReplaceValue);
        if (codes.size() == 2) {
            replaceFrom.Text = codes[0];
            replaceBy.Text = codes[1];
        }

        DialogModule().ExtendedMark = record.Extended != 0;
        if (record.CounterPos == 0 || record.CounterPos == 1) SetChecked(counterBefore, true);
        if (record.CounterPos == 2) SetChecked(counterAfter, true);

        if (DialogModule().ExtendedMark) {
            schemeName.Color = ControlColor::Red;
            schemeName.Hint = Say(Msg::ExtendedHint);
            schemeName.ShowHint = true;
            saveButton.Enabled = false;
        } else {
            schemeName.Color = ControlColor::White;
            schemeName.Hint = language_ ? language_->Edit1Hint : std::string();
            schemeName.ShowHint = true;
            saveButton.Enabled = true;
        }
    });
    editorBaseline_ = EditorSnapshot();
    EditorChange();
}

void ConfigForm::ClearEditor() {
    Guard([&] {
        for (const auto& [field, edit] : kTextBoxes) (this->*edit).Text.clear();
        // The name, and the numbers and the replacement pair, shown as the editor writes them.
        for (ControlModel* edit : {&schemeName, &extraTextInterval, &counterDigits, &replaceFrom, &replaceBy, &depthLimit}) edit->Text.clear();
        for (const auto& [use, box] : kUseBoxes) SetChecked(this->*box, false);
        for (const auto& [flag, box] : kFlagBoxes) SetChecked(this->*box, false);
        counterBefore.Checked = false;
        counterAfter.Checked = false;
        ShowEscaping(ValueEscaping{});
        // What the editor shows now is no extended scheme: "Use" must hand over the
        // editor's content, not copy a section by the name in schemeName.
        DialogModule().ExtendedMark = false;
        if (!saveButton.Enabled) {
            schemeName.Color = ControlColor::White;
            schemeName.Hint = language_ ? language_->Edit1Hint : std::string();
            schemeName.ShowHint = false;
            saveButton.Enabled = true;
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
    if (!ReadWholeNumber(counterDigits, counterLength, tell) || !ReadWholeNumber(extraTextInterval, interval, tell) ||
        !ReadWholeNumber(depthLimit, depth, tell))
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
    record.SetStrReplace(useReplace.Checked ? 1 : 0, replaceFrom.Text, replaceBy.Text);
    record.Escaping = EditedEscaping();
    return true;
}

bool ConfigForm::SaveEditedScheme() {
    // Blanks around a name would not survive the scheme file: they go before saving.
    schemeName.Text = TrimBlanks(schemeName.Text);
    if (schemeName.Text.empty()) {
        ShowError(Say(Msg::NameSchemeFirst));
        return true;
    }
    bool goOn = true;
    if (useCounter.Checked && !counterBefore.Checked && !counterAfter.Checked) {
        Warn(Msg::CounterPosition);
        goOn = false;
    }
    if (settings_.CheckBeforeSave && scheme_.SchemeExists(schemeName.Text)) {
        const int answer = plat::ShowMessage(Say(Msg::SchemeExists, {schemeName.Text}), Say(Msg::CaptionWarning),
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
    scheme_.DeleteScheme(schemeName.Text);
    scheme_.WriteScheme(schemeName.Text);
    // The scheme just saved is the one the user works with now, as a click on it would
    // make it (set before the reload, which writes the settings and selects it).
    if (settings_.RememberLast) settings_.SetLastScheme(schemeName.Text);
    ReloadAndSelect(schemeName.Text);
    ShowSchemeComment(schemeName.Text);
    editorBaseline_ = EditorSnapshot();
    return true;
}

void ConfigForm::SaveButtonClick() {
    Guard([&] { SaveEditedScheme(); });
}

void ConfigForm::ClearFieldsButtonClick() {
    fieldsTemplate.Text.clear();
    EditorChange();
}

void ConfigForm::ClearAllButtonClick() {
    ClearEditor();
    EditorChange();
}

void ConfigForm::CounterBeforeClick() { DialogModule().CounterPosChoice = 1; }
void ConfigForm::CounterAfterClick() { DialogModule().CounterPosChoice = 2; }

void ConfigForm::SchemeNameMouseDown(MouseButton button) {
    Guard([&] {
        if (button != MouseButton::Right || schemeName.Text.empty()) return;
        const std::string title = (language_ ? language_->CommentFrameTitle : "") + schemeName.Text;
        CommentEditor editor(view_);
        scheme_.DisplayComment = Cut(
            editor.EditComment(title, useButton.Text, scheme_.DisplayComment, closeButton.Text),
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
        if (row.radios && disable) counterBefore.Enabled = counterAfter.Enabled = !grey;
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
        if (row.radios && disable) counterBefore.Enabled = counterAfter.Enabled = on;
    }
}

void ConfigForm::ResetEditBoxes() {
    for (const GreyRow& row : greyRows_) {
        for (ControlModel* edit : row.edits) {
            edit->Color = ControlColor::White;
            edit->Enabled = true;
        }
    }
    counterBefore.Enabled = counterAfter.Enabled = true;
}

void ConfigForm::UseHeaderClick() { UseBoxClick(useHeader); }
void ConfigForm::UseBeforeClick() { UseBoxClick(useBefore); }
void ConfigForm::UseNameClick() { UseBoxClick(useName); }
void ConfigForm::UseBetweenClick() { UseBoxClick(useBetween); }
void ConfigForm::UseAfterClick() { UseBoxClick(useAfter); }
void ConfigForm::UseFooterClick() { UseBoxClick(useFooter); }
void ConfigForm::UseDividerClick() { UseBoxClick(useDivider); }
void ConfigForm::UseCounterClick() { UseBoxClick(useCounter); }
void ConfigForm::UseExtensionListClick() { UseBoxClick(useExtensionList); }
void ConfigForm::UseExtraTextClick() { UseBoxClick(useExtraText); }
void ConfigForm::UseReplaceClick() { UseBoxClick(useReplace); }
void ConfigForm::UseFolderLinesClick() { UseBoxClick(useFolderLines); }
void ConfigForm::UseDepthLimitClick() { UseBoxClick(useDepthLimit); }

}  // namespace fs
