// The configuration dialog inside Double Commander: a form text for the host's dialog
// engine, written from the form model when the dialog opens, and a dialog procedure
// that hands the host's events to ConfigForm's handlers and mirrors the model back
// through the host's messages. The engine (1.0.10) has no page control that code can
// switch, no radio buttons, no clickable labels and no pop-up menus: the pages are
// panels shown one at a time under three page buttons, the radio buttons are check
// boxes that behave as a pair, links are flat buttons, and the field picker is a small
// dialog of its own (see docs/double-commander-dialogs.md).
#pragma once

#include "HostExtensionApi.h"
#include "ConfigForm.h"
#include "FormLayout.h"

#include <atomic>
#include <string>
#include <vector>

namespace fs::lfmview {

// The host's dialog engine as this view uses it.
struct Engine {
    dcx::tDialogBoxLFMProc DialogBoxLFM = nullptr;
    dcx::tDlgProc SendDlgMsg = nullptr;
};

// Runs one configuration dialog modally through `engine` and returns its modal result.
int RunConfigurationDialog(const Engine& engine, const std::string& contPlugPath,
                           const std::string& modulePath);

using Kind = FormKind;

// One place of the dialog layer's layout table (FormLayout.h) as this view draws it:
// pixels inside its page, or inside the bottom bar.
struct Widget {
    ControlModel ConfigForm::*model;
    const char* name;  // the control's name in the form text: the model's own name
    Kind kind;
    int page;  // 0 to 2, or kBottomBar
    int x, y, w, h;
    unsigned style;  // form_style flags
    void (ConfigForm::*click)();
    void (ConfigForm::*doubleClick)();
};
constexpr int kBottomBar = kFormBottomBar;
const std::vector<Widget>& Layout();

// An upper bound of the width the host's dialog font gives a text on one line, in the
// layout table's units.
int HostTextWidth(const std::string& utf8);
// The text a control shows for its model: a path too long for its place loses its middle.
std::string ShownText(const Widget& widget, const ControlModel& model);

// Names of the frame's own controls.
constexpr const char* kFormName = "FieldscribeDlg";
extern const char* const kPagePanels[3];   // "Page1".."Page3"
extern const char* const kPageButtons[3];  // the model's schemesTab, editorTab, customColumnsTab
// Opens the comment editor of the scheme in the editor: the engine reports no right
// click on an edit box, which is how the Windows dialog opens it.
constexpr const char* kCommentButton = "CommentButton";
// The field picker's title when the language gives none.
constexpr const char* kFieldPickerTitle = "Plug-in fields";
// The page buttons above the pages, the pages, then the bottom bar.
constexpr int kPageTop = 34;
constexpr int kPageHeight = FormFrame::kPagesHeight;
constexpr int kBarHeight = 46;
constexpr int kClientWidth = FormFrame::kClientWidth;
constexpr int kClientHeight = kPageTop + kPageHeight + kBarHeight;
// A page's controls sit this far right of the window's left border, so that they have
// as much room on the left as the page's right edge leaves on the right (the engine
// draws no frame around a page, as a tab control would).
constexpr int kPageLeft = (kClientWidth - FormFrame::kPageRight) / 2;

// An LFM string literal: printable ASCII quoted, every other character as #code.
std::string LfmString(const std::string& utf8);
// The whole form text for the dialog as the model stands.
std::string FormText(const ConfigForm& dialog);

class LfmView final : public DialogView {
public:
    explicit LfmView(const Engine& engine) : engine_(engine) {}

    int ShowModal(ConfigForm& dialog) override;
    void EndDialog(int modalResult) override;
    void HideDialog() override {}
    void ShowDialog() override { Refresh(); }
    void BringToFront() override {}
    void ShowPage(int index) override;
    void PopupFieldMenu() override;
    void FieldMenuBuilt() override { menuBuilt_.store(true); }
    void PreviewReady() override { previewReady_.store(true); }
    void ShowCommentWindow(CommentForm& form) override;

    // The dialog procedure's work for one event of the main form.
    intptr_t OnEvent(uintptr_t dlg, const char* item, intptr_t msg, intptr_t wParam,
                     intptr_t lParam);

private:
    struct Shown {
        bool fresh = false;
        ControlModel model;
    };

    intptr_t Send(const char* item, intptr_t msg, intptr_t wParam = 0, intptr_t lParam = 0);
    std::string GetText(const char* item);
    void Refresh();
    void RefreshWidget(const Widget& widget, Shown& shown);
    void SetList(const char* item, const StringList& items);
    const Widget* Find(const char* item) const;
    void ReadBack(const Widget& widget, ControlModel& model);
    void Handle(const Widget& widget, intptr_t msg, intptr_t wParam);
    void DeliverMenuIfBuilt();
    void DeliverPreviewIfReady();

    Engine engine_;
    ConfigForm* dialog_ = nullptr;
    uintptr_t dlg_ = 0;
    bool refreshing_ = false;
    bool ended_ = false;
    bool opened_ = false;  // the form has been shown once
    bool reopen_ = false;  // the form is closing to be shown anew
    int result_ = ConfigForm::kModalCancel;
    int page_ = -1;
    std::vector<Shown> shown_;
    std::string pageCaptions_[3];
    std::atomic<bool> menuBuilt_{false};
    std::atomic<bool> previewReady_{false};
};

// The field picker: every catalogued plug-in's fields and their units in one list;
// false when the user cancelled. `plugin`, `field`, `unit` (-1 for a field entry)
// receive the choice.
bool PickField(const Engine& engine, const PopupMenu& menu, const std::string& caption,
               const std::string& okCaption, const std::string& cancelCaption, size_t& plugin,
               size_t& field, int& unit);
// The picker's list: "plug-in: field" lines, each unit indented beneath its field.
struct PickerEntry {
    std::string text;
    size_t plugin, field;
    int unit;
};
std::vector<PickerEntry> PickerEntries(const PopupMenu& menu);

// The comment editor through the engine.
void RunCommentEditor(const Engine& engine, CommentForm& form);

}  // namespace fs::lfmview
