// The configuration dialog: its form model, every handler of its three pages, and the
// view interface through which a screen (or a test script) shows it.
#pragma once

#include "CommentEditor.h"
#include "ColumnSets.h"
#include "SchemeStore.h"
#include "Settings.h"
#include "LanguageFile.h"
#include "FormControls.h"
#include "PickerWorker.h"
#include "PreviewWorker.h"
#include "Version.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs {

class ConfigForm;

// What the dialog asks of the screen. Message boxes, the folder and file choosers and
// shell open come from the platform layer. The view forwards the user's events to the
// dialog's handlers on the interface thread: it writes what the user changed into the
// controls first (typed text, a selection, a page), sets check boxes and radio buttons
// through ConfigForm::SetChecked, switches pages through ConfigForm::SelectPage, runs
// SchemesTabExit when the focus leaves the first page for a control outside it, closes
// through ConfigForm::CloseDialog, and may refresh every widget from the controls after
// each handler returns.
class DialogView : public CommentWindowHost {
public:
    // Shows the dialog modally and returns the result handed to EndDialog. The first
    // page is active; the view runs SchemesTabShow when it appears.
    virtual int ShowModal(ConfigForm& dialog) = 0;
    // The dialog has closed (FormClose has run): leave the modal loop.
    virtual void EndDialog(int modalResult) = 0;
    // Around a reload of the pages. Showing again does not run any page's Show handler.
    virtual void HideDialog() = 0;
    virtual void ShowDialog() = 0;
    virtual void BringToFront() = 0;
    // Brings a page (0, 1 or 2) to the front; the dialog runs the page handlers itself.
    virtual void ShowPage(int index) = 0;
    // Opens fieldMenu at the mouse cursor; a click on an entry is forwarded to
    // ConfigForm::FieldMenuClick.
    virtual void PopupFieldMenu() = 0;
    // Called on the field picker's worker thread when the menu data is complete; the
    // view then runs ConfigForm::DeliverFieldMenu on the interface thread.
    virtual void FieldMenuBuilt() = 0;
    // Called on the preview worker's thread when a preview is rendered; the view then
    // runs ConfigForm::DeliverPreview on the interface thread.
    virtual void PreviewReady() = 0;
};

// State of the configuration dialog that lives as long as the plug-in is loaded and
// carries over from one opening to the next.
struct DialogModuleState {
    std::string ContentDefaultsFile;  // 260: the host's contplug.ini, handed to content plug-ins
    int CounterPosChoice = 0;  // 1 or 2 after a click on counterBefore or counterAfter
    bool ExtendedMark = false; // the scheme shown in the editor is an extended scheme
    // The editor page's preview: where its lines come from (set by the plug-in before
    // the dialog opens; none, no preview), the sample folder it starts with, and the
    // folder the user chose instead, kept for the next opening.
    std::function<std::shared_ptr<PreviewSource>()> PreviewSources;
    std::string DefaultSampleFolder;
    std::string ChosenSampleFolder;
};
DialogModuleState& DialogModule();

enum class MouseButton { Left, Right, Middle };

class ConfigForm {
public:
    static constexpr const char* kCaption = "Fieldscribe";
    static constexpr const char* kAboutCaption = "Fieldscribe v" FS_VERSION;
    // The user's guide ships beside the plug-in in every package, so the help links
    // open it without a network.
    static constexpr const char* kHelpFile = "Fieldscribe.html";
    // OpenDialog1 of the custom fields page.
    static constexpr const char* kOpenDialogFilter = "TCMD INI|*.ini";
    static constexpr const char* kOpenDialogInitialDir = "%COMMANDER_PATH%";
    static constexpr char kEnter = 13;
    static constexpr char kEscape = 27;
    static constexpr int kModalOk = 1;
    static constexpr int kModalCancel = 2;
    static constexpr size_t kCommentCapacity = 260;
    // The preview shows at most this many lines of the listing, then "\u2026".
    static constexpr size_t kPreviewLines = 30;
    static constexpr const char* kPreviewMore = "\u2026";

    // `modulePath` is the plug-in file: the about box names it and the language files
    // are in the folder "Lng" beside it.
    explicit ConfigForm(DialogView& view, std::string modulePath = std::string());
    // Waits for a running field picker.
    ~ConfigForm();
    ConfigForm(const ConfigForm&) = delete;
    ConfigForm& operator=(const ConfigForm&) = delete;

    // ---- controls -------------------------------------------------------------------
    ControlModel pages;  // ItemIndex: the active page, 0 to 2
    ControlModel schemesTab, editorTab, customColumnsTab;
    ControlModel schemeList, columnSetList, languageChooser;
    // The editor's escaping of values: the mode, and the csv separator.
    ControlModel escapeMode, csvSeparator;
    ControlModel schemeName, extension, headerTemplate, beforeTemplate, nameTemplate, betweenTemplate, fieldsTemplate, afterTemplate, footerTemplate, dividerText, wdxFolder,
        tcSettingsFile, importedSchemeName, extensionList, extraText, extraTextInterval, counterDigits, replaceFrom, replaceBy, folderTemplate, depthLimit;
    ControlModel useHeader, useBefore, useName, useBetween, useFields, useAfter, useFooter,
        useDivider, useCounter, leaveOutEmpty, logEmpty, rescanAtOpening, rememberLast, askBeforeOverwrite,
        packByExtension, useExtensionList, useExtraText, useReplace, useFolderLines, useDepthLimit, greyUnused,
        csvGuard;
    ControlModel counterBefore, counterAfter;
    ControlModel schemesCaption, languageCaption, translationLanguageCaption, translationLanguage, translatorCaption, translator, emailCaption, email, webSiteCaption, webSite,
        schemeNameCaption, extensionCaption, tcSettingsCaption, columnSetsCaption, importedNameCaption, beforeHeading, nameHeading, betweenHeading, fieldsHeading, afterHeading,
        importNote, importedBefore, importedName, importedBetween, importedFields, importedAfter, extraTextEvery, extraTextLines, replaceByCaption, replaceCodesCaption,
        helpLink, editorHelpLink, depthLevels, schemeComment, escapeCaption, csvSeparatorCaption;
    ControlModel translationGroup, wdxFolderGroup, importPreviewGroup;
    ControlModel useButton, closeButton, aboutButton, editButton, deleteButton, saveButton, clearFieldsButton, clearAllButton, chooseWdxFolderButton,
        rescanButton, pickFieldButton, chooseTcSettingsButton, spareButton, importButton;
    PopupMenu fieldMenu;
    // The preview pane of the editor page: previewLines holds the lines (Items) and their text
    // (Text), previewFaults names the scheme's mistakes, previewFolder the sample folder, previewCaption
    // is the pane's caption and sampleFolderButton chooses another sample folder.
    ControlModel previewLines, previewFaults, previewFolder, previewCaption, sampleFolderButton;

    // ---- frame ----------------------------------------------------------------------
    void FormCreate();
    void ReloadDialog();
    void ShowSchemeComment(const std::string& name);
    void ApplyLanguage(const LanguageFile& language);
    void UseButtonClick();
    void CloseButtonClick();
    void AboutButtonClick();
    void FormKeyPress(char& key);
    void FormClose();
    void HelpLinkClick();
    void EditorHelpLinkClick() { HelpLinkClick(); }
    void SchemeListDblClick() { UseButtonClick(); }

    // ---- scheme selection page ------------------------------------------------------
    void SchemesTabShow();
    void SchemesTabExit();
    void SchemeListClick();
    void EditButtonClick();
    void DeleteButtonClick();
    void ChooseWdxFolderButtonClick();
    void RescanButtonClick();
    void RememberLastClick();
    void GreyUnusedClick();
    void EmailClick();
    void WebSiteClick();
    void LanguageChooserChange();

    // ---- scheme editor page ---------------------------------------------------------
    void ShowScheme(const SchemeStore& record);
    void ClearEditor();
    void ResetEditBoxes();
    void MaskEditBoxes();
    void SaveButtonClick();
    void ClearFieldsButtonClick();
    void ClearAllButtonClick();
    void CounterBeforeClick();
    void CounterAfterClick();
    void UseHeaderClick();
    void UseBeforeClick();
    void UseNameClick();
    void UseBetweenClick();
    void UseAfterClick();
    void UseFooterClick();
    void UseDividerClick();
    void UseCounterClick();
    void UseExtensionListClick();
    void UseExtraTextClick();
    void UseReplaceClick();
    void UseFolderLinesClick();
    void UseDepthLimitClick();
    void SchemeNameMouseDown(MouseButton button);
    // A mode chosen in escapeMode: the csv options are for csv only.
    void EscapeModeChange();
    void CsvSeparatorChange();

    // ---- preview --------------------------------------------------------------------
    // Any change on the editor page (typed text, a box, a radio button): asks for a new
    // preview, rendered a short pause after the last change. The view calls it after
    // writing what the user typed into the control.
    void EditorChange();
    // Interface thread, after the view heard PreviewReady: the lines go into previewLines, the
    // mistakes into previewFaults.
    void DeliverPreview();
    // Waits (at most `bound`) for the newest preview and delivers it; false when none
    // came.
    bool WaitForPreview(PreviewWorker::Duration bound = std::chrono::seconds(30));
    // The pause after the last change before a preview is rendered; a view whose
    // engine cannot hear from another thread waits for the preview itself instead.
    // Takes effect when the editor page is first shown.
    void SetPreviewPause(PreviewWorker::Duration pause) { previewPause_ = pause; }
    // Choose another sample folder with the folder chooser.
    void SampleFolderButtonClick();
    // The folder the preview lists.
    std::string SampleFolder() const;

    // ---- custom fields page ---------------------------------------------------------
    void CustomColumnsTabShow();
    void ChooseTcSettingsButtonClick();
    // A path typed into tcSettingsFile is Total Commander's settings file from then on.
    void TcSettingsFileChange();
    void ColumnSetListClick();
    void ImportButtonClick();

    // ---- field picker ---------------------------------------------------------------
    void EditorTabShow();
    void PrepareFieldMenu();
    void PickFieldButtonClick();
    // Interface thread, after the view heard FieldMenuBuilt: the built entries go into
    // fieldMenu and pickFieldButton is enabled again.
    void DeliverFieldMenu();
    // Waits for a running field picker and delivers its menu.
    void WaitForFieldMenu();
    // A click on a field entry (unit < 0) or on a unit entry of fieldMenu.
    void FieldMenuClick(size_t plugin, size_t field, int unit = -1);

    // ---- what a view needs besides the handlers -------------------------------------
    // Sets a check box or radio button as a click or the code does, and runs its click
    // handler when the state changes (a radio button's only when it becomes checked; the
    // other radio button is unchecked).
    void SetChecked(ControlModel& control, bool checked);
    // Makes a page (0 to 2) the active one, as a click on its tab does: leaving the first
    // page runs SchemesTabExit, and the new page's Show handler runs.
    void SelectPage(int index);
    // Closes the dialog whichever way the user chose (closeButton, Escape, the close box):
    // FormClose runs once, then the view ends the modal loop.
    void CloseDialog(int modalResult = kModalCancel);
    // The user asks to close (Close, Escape, the close box). Edits of the editor that
    // are not saved are asked about first: Yes saves them, No drops them, Cancel keeps
    // the dialog open. `canStay` false: the window is already gone (a host that tells
    // only afterwards), so the question has no Cancel.
    void RequestClose(bool canStay = true);
    // The editor page differs from what was last shown or saved there.
    bool EditorEdited() const;

    // ---- read access ----------------------------------------------------------------
    const SettingsFile& Settings() const { return settings_; }
    const SchemeStore& Scheme() const { return scheme_; }
    const LanguageFile* Language() const { return language_.get(); }
    // The file behind each of the language chooser's items, in the items' order.
    const std::vector<LanguageChoice>& LanguageChoices() const { return languageChoices_; }
    const std::string& ModulePath() const { return modulePath_; }
    bool Ready() const { return ready_; }
    bool MenuStale() const { return menuStale_; }
    bool Closed() const { return closed_; }
    bool KeyPreview() const { return keyPreview_; }

private:
    struct GreyRow {
        ControlModel* box;
        std::vector<ControlModel*> edits;
        bool radios;
    };

    template <typename F>
    void Guard(F&& body) noexcept;
    void ShowDialogAgain();
    // A message box's text in the dialog's language (English where it says none).
    std::string Say(Msg which, const std::vector<std::string>& args = {}) const;
    // A warning box with the language's caption.
    void Warn(Msg which, const std::vector<std::string>& args = {}) const;
    void ShowError(const std::string& text) const;
    // A combo box's list is open: Enter and Escape are the list's.
    bool AnyListOpen() const;
    // Everything the editor page would save, as one text, to notice edits.
    std::string EditorSnapshot() const;
    // A write the load and close steps make on their own. A file that refuses it is
    // reported once and then left alone for the rest of the session, so the dialog
    // still works on what it could read; a write the user asks for is always tried.
    void QuietWrite(const std::string& file, const std::function<void()>& write);
    // Reloads the pages after a scheme was written and selects it in the scheme list.
    void ReloadAndSelect(const std::string& schemeName);
    void UseBoxClick(ControlModel& box);
    void ShowEscaping(const ValueEscaping& escaping);
    ValueEscaping EditedEscaping() const;
    bool TransferEditor();
    // The editor page into `record`; with `tell`, a number box that holds no whole
    // number is reported and false returned, else it counts as 0.
    bool FillRecord(SchemeStore& record, bool tell);
    void StartPreview();
    void ClosePreview();
    // Saves the editor's scheme. False when nothing may follow: the user cancelled,
    // or a value was refused; true also when the save was refused for want of a name.
    bool SaveEditedScheme();
    bool ReadWholeNumber(const ControlModel& edit, int& value, bool tell = true);
    void FillColumnSets();
    std::string RescanReport(int found, const std::string& folder, int catalogued) const;
    // "__" + the language's name of the empty scheme + "__".
    std::string EmptySchemeEntry() const;
    // After a language change: the texts the captions do not cover.
    void RetranslateShownTexts(const std::string& oldEmptyEntry);
    // previewFaults from the last preview's mistakes, in the dialog's language.
    void ShowPreviewStatus();

    DialogView& view_;
    SettingsFile settings_;
    SchemeStore scheme_;
    ColumnSets custom_;
    bool ready_ = false;
    std::unique_ptr<LanguageFile> language_;
    std::vector<LanguageChoice> languageChoices_;  // languageChooser's items, in their order
    bool menuStale_ = false;
    std::string modulePath_;
    StringList schemeComments_;  // "name=comment", one per scheme
    bool keyPreview_ = false;
    bool closed_ = false;
    std::vector<GreyRow> greyRows_;
    std::unique_ptr<PickerWorker> picker_;
    std::unique_ptr<PreviewWorker> preview_;
    StringList previewNames_, previewPaths_;  // the catalogue, read when page 2 shows
    PreviewWorker::Duration previewPause_ = PreviewWorker::kPause;
    StringList refusedFiles_;  // files that refused a write of QuietWrite
    PreviewResult lastPreview_;   // the mistakes of the preview shown (its lines are not kept)
    std::string editorBaseline_;  // EditorSnapshot() when a scheme was last shown or saved
};

// The launcher: runs one configuration dialog and returns when it is closed.
class DialogLauncher {
public:
    // `contPlugPath` is the host's contplug.ini; every lasting effect of the dialog is in
    // the settings and scheme files. The result is the dialog's modal result.
    int Execute(const std::string& contPlugPath, DialogView& view);
};

}  // namespace fs
