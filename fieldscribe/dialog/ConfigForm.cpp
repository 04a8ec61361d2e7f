// The configuration dialog's frame: creation, the load step all pages share, the
// bottom buttons, keys, closing and the help link; and the launcher.
#include "ConfigForm_Internal.h"

#include "Profile.h"

namespace fs {

namespace {
// These are the room, as counted by Cut, that three paths are cut to: the content defaults file in
// Execute, the settings file in FormCreate, and the scheme file at each reload.
constexpr size_t kContPlugCapacity = 260;
constexpr size_t kSettingsPathCapacity = 259;
constexpr size_t kSchemePathCapacity = 260;
}  // namespace

// A function-local static gives one state per process, built on the first call. Execute stores
// ContentDefaultsFile here before the form exists, because FormCreate reads it.
DialogModuleState& DialogModule() {
    static DialogModuleState state;
    return state;
}

// Only the controls' initial looks are set here. Nothing is read from files until FormCreate runs.
ConfigForm::ConfigForm(DialogView& view, std::string modulePath)
    : view_(view), modulePath_(std::move(modulePath)) {
    pages.ItemIndex = 0;
    schemeList.Sorted = true;
    schemeList.ShowHint = true;
    languageChooser.Sorted = true;
    schemeName.ShowHint = true;
    for (ControlModel* label :
         {&schemesCaption,  &languageCaption,  &translationLanguageCaption,  &translationLanguage,  &translatorCaption,  &translator,  &emailCaption,  &email,  &webSiteCaption,
          &webSite, &schemeNameCaption, &extensionCaption, &tcSettingsCaption, &columnSetsCaption, &importedNameCaption, &beforeHeading, &nameHeading, &betweenHeading,
          &fieldsHeading, &afterHeading, &importNote, &importedBefore, &importedName, &importedBetween, &importedFields, &importedAfter, &extraTextEvery,
          &extraTextLines, &replaceByCaption, &replaceCodesCaption, &helpLink, &editorHelpLink, &depthLevels, &schemeComment, &escapeCaption,
          &csvSeparatorCaption})
        label->Color = ControlColor::DialogColor;
    schemeComment.ShowHint = true;
    for (ControlModel* link : {&email, &webSite, &helpLink, &editorHelpLink}) link->HandCursor = true;
    pickFieldButton.Text = "+";
    // The modes in the order of EscapeMode; the first entry's text is the language's.
    escapeMode.Items = {"", "CSV", "JSON", "HTML", "XML", "Markdown"};
    escapeMode.AutoComplete = false;
    // The separators in the order kCsvSeparators gives them.
    csvSeparator.Items = {",", ";", "Tab"};
    csvSeparator.AutoComplete = false;
    // This runs only after both choosers have their items, and it passes a default-constructed
    // ValueEscaping.
    ShowEscaping(ValueEscaping{});
    previewCaption.Text = "Preview";
    sampleFolderButton.Text = "...";
    for (ControlModel* label : {&previewFaults, &previewFolder, &previewCaption, &previewLines}) label->Color = ControlColor::DialogColor;
    // No role in this dialog; kept so every number of the button row exists.
    spareButton.Visible = false;
    fieldMenu.AutoHotkeys = false;

    // The use boxes that own edit boxes, in the order the greying walks them.
    greyRows_ = {
        {&useHeader, {&headerTemplate}, false},          {&useBefore, {&beforeTemplate}, false},
        {&useName, {&nameTemplate}, false},          {&useBetween, {&betweenTemplate}, false},
        {&useAfter, {&afterTemplate}, false},          {&useFolderLines, {&folderTemplate}, false},
        {&useFooter, {&footerTemplate}, false},          {&useCounter, {&counterDigits}, true},
        {&useExtraText, {&extraText, &extraTextInterval}, false}, {&useReplace, {&replaceFrom, &replaceBy}, false},
        {&useDivider, {&dividerText}, false},         {&useExtensionList, {&extensionList}, false},
        {&useDepthLimit, {&depthLimit}, false},
    };
}

// The preview is closed before the picker is released, the same order FormClose keeps.
ConfigForm::~ConfigForm() {
    ClosePreview();
    picker_.reset();
}

void ConfigForm::FormCreate() {
    Guard([&] {
        keyPreview_ = true;
        // With ready_ false, the first ReloadDialog does not write settings_ back before it has
        // ever been read.
        ready_ = false;
        schemeComments_.clear();
        settings_.FileName = Cut(SettingsFile::FindSettingsFile(DialogModule().ContentDefaultsFile),
                                 kSettingsPathCapacity);
        // The module path must be known before ReloadDialog, which builds the LanguageFile and the
        // plug-in folder from it.
        if (modulePath_.empty()) modulePath_ = plat::ModulePath();
        ReloadDialog();
        // An editor nobody has filled yet holds no edits.
        editorBaseline_ = EditorSnapshot();
    });
}

void ConfigForm::ShowDialogAgain() { view_.ShowDialog(); }

std::string ConfigForm::Say(Msg which, const std::vector<std::string>& args) const {
    // Without a loaded language, for example before the first ReloadDialog, the built-in English
    // text of the message is used, indexed by the enum value.
    if (language_) return language_->Say(which, args);
    return FillMessage(MessageTexts()[size_t(which)].english, args);
}

void ConfigForm::Warn(Msg which, const std::vector<std::string>& args) const {
    plat::ShowMessage(Say(which, args), Say(Msg::CaptionWarning), plat::MsgOk | plat::MsgIconWarning);
}

void ConfigForm::ShowError(const std::string& text) const {
    plat::ShowMessage(text, Say(Msg::CaptionError), plat::MsgOk | plat::MsgIconError);
}

// Once writing a file throws profile::WriteError, that file is remembered and every later write to
// it is skipped without a word. One unwritable file shows one error, not one per load step. Other
// exceptions pass out of this method.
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
    // When the name is not listed, IndexOfExact gives a negative index, and the selection stays
    // where ReloadDialog put it.
    const int index = schemeList.IndexOfExact(schemeName);
    if (index >= 0) schemeList.ItemIndex = index;
}

void ConfigForm::ShowSchemeComment(const std::string& name) {
    Guard([&] {
        std::string comment;
        // Entries are "name=comment". The first entry whose name matches case-insensitively wins.
        // A missing or empty comment clears the box and greys it.
        for (const std::string& line : schemeComments_) {
            const size_t eq = line.find('=');
            if (eq == std::string::npos || !SameText(line.substr(0, eq), name)) continue;
            comment = line.substr(eq + 1);
            break;
        }
        if (comment.empty()) {
            schemeComment.Text.clear();
            schemeComment.Color = ControlColor::DialogColor;
            schemeComment.Hint.clear();
            return;
        }
        schemeComment.Color = ControlColor::White;
        // The escaped marks become real line breaks. For example, "Tracks\nby album" is shown on
        // two lines.
        schemeComment.Text = ReplaceAll(comment, "\\n", "\n", true);
        schemeComment.Hint = language_ ? language_->LabelCommentHint : std::string();
    });
}

void ConfigForm::ReloadDialog() {
    Guard([&] {
        // The dialog is hidden while it is rebuilt. ReloadAndSelect shows it again afterwards.
        view_.HideDialog();
        menuStale_ = true;
        schemeComment.Text.clear();
        schemeComment.Hint.clear();
        schemeComment.Color = ControlColor::DialogColor;

        // Each load step replaces the previous LanguageFile with a fresh one.
        language_ = std::make_unique<LanguageFile>(modulePath_);
        // What the user chose since the last load step (language, Total Commander's
        // settings file, the options that act at once) must survive the re-reading.
        if (ready_) QuietWrite(settings_.FileName, [&] { settings_.WriteSettings(); });
        // Settings are read only after the write-back above, so choices made since the last load
        // survive the re-reading.
        settings_.ReadSettings();
        scheme_.FileName = Cut(settings_.ResolveSchemeFile(), kSchemePathCapacity);

        // A false setting leaves its box as it is.
        if (settings_.RememberLast) SetChecked(rememberLast, true);
        if (settings_.CheckBeforeSave) SetChecked(askBeforeOverwrite, true);
        if (settings_.AssocSchemExt) SetChecked(packByExtension, true);
        if (settings_.MaskEditBox) SetChecked(greyUnused, true);
        // When rescanning is set, the plug-in list is rebuilt from the folder beside the module at
        // every load step.
        if (settings_.VerifyWdx) {
            SetChecked(rescanAtOpening, true);
            QuietWrite(settings_.FileName, [&] { settings_.RebuildPluginList(ExtractFilePath(modulePath_)); });
        }

        // The language first: the folder chooser of a first opening speaks it too.
        StringList languages;
        language_->ListLanguages(languages);
        std::string current = settings_.Language;
        // The saved language, else the first one listed. With none at all, no language is loaded,
        // and ApplyLanguage uses whatever the new LanguageFile holds.
        if (current.empty() && !languages.empty()) current = languages.front();
        if (!current.empty()) language_->LoadLanguage(current);
        ApplyLanguage(*language_);
        // The chooser shows each file with its language's name; the setting keeps the
        // file. It shows the language in use.
        languageChoices_ = language_->ListLanguageChoices();
        StringList names;
        for (const LanguageChoice& c : languageChoices_) names.push_back(c.name);
        languageChooser.SetItems(names);
        // The choice is found by file name, case-insensitively. If no choice matches, ItemIndex is
        // left as it was.
        for (size_t i = 0; i < languageChoices_.size(); ++i)
            if (SameText(languageChoices_[i].file, current)) languageChooser.ItemIndex = int(i);
        languageChooser.Text = languageChooser.SelectedText();

        // The folder is scanned only while KnownPlugin is false. The flag becomes true even when
        // the write was refused, so the scan is not repeated at each reload.
        if (!settings_.KnownPlugin) {
            QuietWrite(settings_.FileName, [&] { settings_.ScanWdxFolder(Say(Msg::ChoosePluginFolder)); });
            settings_.KnownPlugin = true;
        }
        wdxFolder.Text = settings_.WdxFolder;
        // Run becomes true only in UseButtonClick. A reload resets it, and the write below stores
        // the reset.
        settings_.Run = false;


        StringList schemes{EmptySchemeEntry()};
        // The run scheme is deleted before the listing, so ListSchemes is not given it.
        QuietWrite(scheme_.FileName, [&] { scheme_.DeleteScheme(SchemeStore::kRunTemp); });
        scheme_.ListSchemes(schemes);
        schemeComments_.clear();
        scheme_.ListComments(schemeComments_);

        // The list always starts with the empty entry, so a size above one means at least one real
        // scheme exists.
        if (schemes.size() > 1) {
            schemeList.ClearItems();
            schemeList.SetItems(schemes);
            if (!settings_.LastScheme.empty() && settings_.RememberLast) {
                // The entry where LastScheme sorts: the equal one, else the next, else the first.
                int at = 0;
                // DialogListLess skips every entry that sorts before LastScheme. For example, with
                // "Audio", "Photos" and "Video" listed, "Music" selects "Photos". A name sorting
                // after all of them leaves at at 0.
                for (size_t i = 0; i < schemeList.Items.size(); ++i) {
                    if (DialogListLess(schemeList.Items[i], settings_.LastScheme)) continue;
                    at = int(i);
                    break;
                }
                schemeList.ItemIndex = at;
                ShowSchemeComment(schemeList.Items[size_t(at)]);
            } else {
                schemeList.ItemIndex = 0;
            }
        } else {
            plat::ShowMessage(Say(Msg::NoSchemes), Say(Msg::CaptionWarning), plat::MsgOk);
        }

        // The final write also stores Run as false. Then ready_ lets later reloads write back
        // first.
        QuietWrite(settings_.FileName, [&] { settings_.WriteSettings(); });
        ready_ = true;
    });
}

void ConfigForm::ApplyLanguage(const LanguageFile& lang) {
    schemesTab.Text = lang.TabSheet[1];
    editorTab.Text = lang.TabSheet[2];
    customColumnsTab.Text = lang.TabSheet[3];

    // Slot 0 is empty so that each index n lines up with lang.CheckBox[n]: 22 boxes here, and 10
    // buttons below, for indices 1 to 22 and 1 to 10.
    ControlModel* boxes[] = {nullptr,     &useHeader,  &useBefore,  &useName,  &useBetween,
                              &useFields,  &useAfter,  &useFooter,  &useDivider,  &useCounter,
                              &leaveOutEmpty, &logEmpty, &rescanAtOpening, &rememberLast, &askBeforeOverwrite,
                              &packByExtension, &useExtensionList, &useExtraText, &useReplace, &useFolderLines,
                              &useDepthLimit, &greyUnused, &csvGuard};
    for (size_t n = 1; n <= 22; ++n) boxes[n]->Text = lang.CheckBox[n];

    ControlModel* buttons[] = {nullptr,  &useButton, &closeButton, &aboutButton, &editButton,
                                &deleteButton, &saveButton, &clearFieldsButton, &clearAllButton, &chooseWdxFolderButton, &rescanButton};
    for (size_t n = 1; n <= 10; ++n) buttons[n]->Text = lang.Button[n];
    // Button text 9 is shared by the plug-in folder button and the settings file button.
    chooseTcSettingsButton.Text = lang.Button[9];
    importButton.Text = lang.Button[14];
    // A language file older than the preview keeps its built-in captions.
    if (!lang.Button[15].empty()) sampleFolderButton.Text = lang.Button[15];
    if (!lang.Label[39].empty()) previewCaption.Text = lang.Label[39];

    schemesCaption.Text = lang.Label[1];
    languageCaption.Text = lang.Label[2];
    translationLanguageCaption.Text = lang.Label[3];
    translationLanguage.Text = lang.Language;
    translatorCaption.Text = lang.Label[5];
    translator.Text = lang.Author;
    emailCaption.Text = lang.Label[7];
    email.Text = lang.Email;
    // A link without an address would be an empty button; its heading says enough.
    email.Visible = !lang.Email.empty();
    webSiteCaption.Text = lang.Label[9];
    webSite.Text = lang.HomePage;
    webSite.Visible = !lang.HomePage.empty();
    schemeNameCaption.Text = lang.Label[11];
    importedNameCaption.Text = lang.Label[11];
    extensionCaption.Text = lang.Label[12];
    tcSettingsCaption.Text = lang.Label[13];
    columnSetsCaption.Text = lang.Label[14];
    // The column headings reuse check box texts 2 to 6, the texts of useBefore through useAfter.
    beforeHeading.Text = lang.CheckBox[2];
    nameHeading.Text = lang.CheckBox[3];
    betweenHeading.Text = lang.CheckBox[4];
    fieldsHeading.Text = lang.CheckBox[5];
    afterHeading.Text = lang.CheckBox[6];
    importNote.Text = lang.Label[21];
    extraTextEvery.Text = lang.Label[27];
    extraTextLines.Text = lang.Label[28];
    replaceByCaption.Text = lang.Label[29];
    replaceCodesCaption.Text = lang.Label[30];
    helpLink.Text = lang.Label[31];
    editorHelpLink.Text = lang.Label[31];
    depthLevels.Text = lang.Label[33];
    escapeCaption.Text = lang.Label[35];
    csvSeparatorCaption.Text = lang.Label[36];
    // An empty language text becomes "-". The shown text follows only when that first entry is the
    // current choice.
    escapeMode.Items[0] = lang.escapeMode.empty() ? std::string("-") : lang.escapeMode;
    if (escapeMode.ItemIndex == 0) escapeMode.Text = escapeMode.Items[0];

    // The chooser shows the language in use; its old caption becomes its hint.
    languageChooser.Hint = lang.languageChooser;
    languageChooser.ShowHint = !lang.languageChooser.empty();
    counterBefore.Text = lang.Radio[1];
    counterAfter.Text = lang.Radio[2];
    translationGroup.Text = lang.GroupBox[1];
    wdxFolderGroup.Text = lang.GroupBox[2];
    importPreviewGroup.Text = lang.GroupBox[3];
    languageChooser.AutoComplete = false;
}

void ConfigForm::UseButtonClick() {
    Guard([&] {
        if (schemeList.ItemIndex < 0) {
            Warn(Msg::SelectSchemeToUse);
            return;
        }
        // A refused editor transfer stops the hand-over before any file is written.
        if (!TransferEditor()) return;
        // With ExtendedMark, the named scheme's section is copied to the run scheme; otherwise the
        // editor's scheme is written there.
        if (DialogModule().ExtendedMark)
            scheme_.CopySchemeSection(schemeName.Text, SchemeStore::kRunTemp);
        else
            scheme_.WriteScheme(SchemeStore::kRunTemp);
        settings_.VerifyWdx = rescanAtOpening.Checked;
        settings_.RememberLast = rememberLast.Checked;
        // The scheme handed over is the last one used.
        if (settings_.RememberLast) settings_.SetLastScheme(schemeList.SelectedText());
        settings_.CheckBeforeSave = askBeforeOverwrite.Checked;
        settings_.AssocSchemExt = packByExtension.Checked;
        settings_.Run = true;
        settings_.MaskEditBox = greyUnused.Checked;
        // This write goes through no QuietWrite, so CloseDialog is reached only when WriteSettings
        // returns.
        settings_.WriteSettings();
        CloseDialog(kModalOk);
    });
}

void ConfigForm::CloseButtonClick() { RequestClose(); }

std::string ConfigForm::EditorSnapshot() const {
    std::string s;
    // Each text ends with '\0', so moving characters between neighbouring boxes still changes the
    // snapshot: "ab"+"c" differs from "a"+"bc".
    for (const ControlModel* edit :
         {&schemeName, &extension, &headerTemplate, &beforeTemplate, &nameTemplate, &betweenTemplate, &fieldsTemplate, &afterTemplate, &footerTemplate, &dividerText, &extensionList,
          &extraText, &extraTextInterval, &counterDigits, &replaceFrom, &replaceBy, &folderTemplate, &depthLimit})
        s += edit->Text + '\0';
    // Each box adds one character, '1' or '0'. The two chooser indexes and the displayed comment
    // complete the snapshot compared with editorBaseline_.
    for (const ControlModel* box :
         {&useHeader, &useBefore, &useName, &useBetween, &useFields, &useAfter, &useFooter,
          &useDivider, &useCounter, &leaveOutEmpty, &logEmpty, &useExtensionList, &useExtraText, &useReplace,
          &useFolderLines, &useDepthLimit, &csvGuard, &counterBefore, &counterAfter})
        s += box->Checked ? '1' : '0';
    s += std::to_string(escapeMode.ItemIndex) + '\0' + std::to_string(csvSeparator.ItemIndex) + '\0';
    return s + scheme_.DisplayComment;
}

bool ConfigForm::EditorEdited() const {
    // An extended scheme cannot be saved from the editor: nothing to ask about.
    return saveButton.Enabled && EditorSnapshot() != editorBaseline_;
}

void ConfigForm::RequestClose(bool canStay) {
    Guard([&] {
        if (closed_) return;
        if (EditorEdited()) {
            const int answer = plat::ShowMessage(
                Say(Msg::UnsavedEdits, {schemeName.Text}), Say(Msg::CaptionQuestion),
                (canStay ? plat::MsgYesNoCancel : plat::MsgYesNo) | plat::MsgIconQuestion);
            // Cancel keeps the dialog only when staying is allowed. Without canStay, the question
            // offers Yes and No alone.
            if (answer == plat::IdCancel && canStay) return;
            // A save that is refused (no name, a bad number, Cancel to overwriting)
            // keeps the dialog open with the edits, where it can.
            if (answer == plat::IdYes) {
                // Whether the name is blank is read before the save runs. A failed save or a blank
                // name keeps the dialog open only when canStay is set; otherwise it closes anyway.
                const bool named = !TrimBlanks(schemeName.Text).empty();
                if ((!SaveEditedScheme() || !named) && canStay) return;
            }
        }
        CloseDialog(kModalCancel);
    });
}

void ConfigForm::AboutButtonClick() {
    Guard([&] {
        plat::ShowMessage(modulePath_ + "\r\n\r\n" + Say(Msg::AboutFiles) + "\r\n" +
                              settings_.FileName + "\r\n" + scheme_.FileName,
                          kAboutCaption, plat::MsgOk | plat::MsgIconInformation);
    });
}

void ConfigForm::FormKeyPress(char& key) {
    Guard([&] {
        // While a drop-down list is open, Escape and Enter are left to the list.
        if ((key == kEscape || key == kEnter) && AnyListOpen()) return;
        if (key == kEscape) {
            RequestClose();
            return;
        }
        // Enter does nothing until the first load step has finished.
        if (key != kEnter || !ready_) return;
        switch (pages.ItemIndex) {
            case 0:
                UseButtonClick();
                break;
            case 1:
                // A value the save refused, or a Cancel to its question, stops the
                // hand-over as well: the dialog stays open and no file changes.
                if (saveButton.Enabled && !SaveEditedScheme()) break;
                UseButtonClick();
                break;
            default:
                break;
        }
    });
}

bool ConfigForm::AnyListOpen() const {
    for (const ControlModel* combo : {&languageChooser, &escapeMode, &csvSeparator})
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
        // A refused write here shows its error once and does not stop the edit boxes from being
        // reset.
        QuietWrite(settings_.FileName, [&] { settings_.WriteSettings(); });
        ResetEditBoxes();
    });
}

void ConfigForm::CloseDialog(int modalResult) {
    if (closed_) return;
    // closed_ is set before FormClose, so a close request arriving while closing returns at once,
    // and FormClose runs once per dialog.
    closed_ = true;
    FormClose();
    view_.EndDialog(modalResult);
}

void ConfigForm::HelpLinkClick() {
    Guard([&] {
        // The help file is expected in the module's own folder.
        const std::string help = ExtractFilePath(modulePath_) + kHelpFile;
        if (!plat::FileExists(help)) {
            Warn(Msg::HelpMissing, {help});
            return;
        }
        plat::ShellOpen(help);
    });
}

void ConfigForm::SetChecked(ControlModel& control, bool checked) {
    // Whether the box differs is taken at entry. EditorChange then runs once after the guarded
    // part, only for a real change.
    const bool changed = control.Checked != checked;
    Guard([&] {
        if (control.Checked == checked) return;
        // The counter pair acts like radio buttons. Checking one clears the other and runs the
        // checked one's click. Unchecking just clears it, with no handler.
        if (&control == &counterBefore || &control == &counterAfter) {
            control.Checked = checked;
            if (!checked) return;
            ControlModel& other = (&control == &counterBefore) ? counterAfter : counterBefore;
            other.Checked = false;
            if (&control == &counterBefore)
                CounterBeforeClick();
            else
                CounterAfterClick();
            return;
        }
        control.Checked = checked;
        if (&control == &rememberLast) return RememberLastClick();
        if (&control == &greyUnused) return GreyUnusedClick();
        // Only the use boxes that own edit boxes run UseBoxClick. Any other box is simply set.
        for (const GreyRow& row : greyRows_)
            if (row.box == &control) return UseBoxClick(control);
    });
    if (changed) EditorChange();
}

void ConfigForm::SelectPage(int index) {
    Guard([&] {
        // Only pages 0 to 2 are accepted, and choosing the current page does nothing. Leaving page
        // 0 runs SchemesTabExit before the switch.
        if (index < 0 || index > 2 || index == pages.ItemIndex) return;
        if (pages.ItemIndex == 0) SchemesTabExit();
        pages.ItemIndex = index;
        view_.ShowPage(index);
        if (index == 0) SchemesTabShow();
        if (index == 1) EditorTabShow();
        if (index == 2) CustomColumnsTabShow();
    });
}

int DialogLauncher::Execute(const std::string& contPlugPath, DialogView& view) {
    try {
        // The path must be stored before the form is built, because FormCreate looks up the
        // settings file from it.
        DialogModule().ContentDefaultsFile = Cut(contPlugPath, kContPlugCapacity);
        ConfigForm dialog(view);
        dialog.FormCreate();
        return view.ShowModal(dialog);
    } catch (...) {
        // Any exception during creation or the modal run ends as a cancel.
        return ConfigForm::kModalCancel;
    }
}

}  // namespace fs
