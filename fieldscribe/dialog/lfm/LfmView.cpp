// The dialog procedure of the configuration dialog in the host's dialog engine: the
// host's events go to the form model's handlers, and after each handler every control
// whose model changed is updated through the host's messages.
#include "LfmView.h"

#include <cstring>

namespace fs::lfmview {

namespace {

// The engine runs one modal form at a time on the interface thread; the procedure
// finds its view here.
LfmView* g_view = nullptr;

intptr_t MainProc(uintptr_t dlg, char* item, intptr_t msg, intptr_t wParam, intptr_t lParam) {
    if (!g_view) return 0;
    try {
        return g_view->OnEvent(dlg, item, msg, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

constexpr int kKeyEnter = 13;
// How long a change on the editor page waits for its preview. The engine delivers no
// message from another thread, so the pause after typing is taken here instead: the
// preview is asked for at once and waited for this long at most.
constexpr PreviewWorker::Duration kPreviewWait{150};

}  // namespace

int RunConfigurationDialog(const Engine& engine, const std::string& contPlugPath,
                           const std::string& modulePath) {
    LfmView view(engine);
    DialogModule().ContentDefaultsFile = Cut(contPlugPath, 260);
    try {
        ConfigForm dialog(view, modulePath);
        dialog.FormCreate();
        return view.ShowModal(dialog);
    } catch (...) {
        return ConfigForm::kModalCancel;
    }
}

int LfmView::ShowModal(ConfigForm& dialog) {
    dialog_ = &dialog;
    dialog.SetPreviewPause(PreviewWorker::Duration(0));
    LfmView* outer = g_view;
    g_view = this;
    // Shown anew, from the model as it stands, as long as a caption the engine cannot
    // change asks for it.
    do {
        reopen_ = false;
        shown_.assign(Layout().size(), Shown());
        page_ = dialog.pages.ItemIndex < 0 ? 0 : dialog.pages.ItemIndex;
        const std::string form = FormText(dialog);
        engine_.DialogBoxLFM(reinterpret_cast<intptr_t>(form.data()), uint32_t(form.size()),
                             MainProc);
        dlg_ = 0;
    } while (reopen_ && !ended_);
    g_view = outer;
    // Closed by the window's close box: the engine tells nobody.
    if (!dialog.Closed()) {
        ended_ = true;  // the form is gone: nothing left to close
        dialog.RequestClose(/*canStay=*/false);
    }
    dialog_ = nullptr;
    return result_;
}

void LfmView::EndDialog(int modalResult) {
    result_ = modalResult;
    if (ended_) return;
    ended_ = true;
    Send(kFormName, dcx::DM_CLOSE, modalResult);
}

void LfmView::ShowPage(int index) {
    if (index < 0 || index > 2) return;
    page_ = index;
    for (int p = 0; p < 3; ++p) Send(kPagePanels[p], dcx::DM_SHOWITEM, p == index ? 1 : 0);
}

intptr_t LfmView::Send(const char* item, intptr_t msg, intptr_t wParam, intptr_t lParam) {
    if (!dlg_) return 0;
    return engine_.SendDlgMsg(dlg_, const_cast<char*>(item), msg, wParam, lParam);
}

std::string LfmView::GetText(const char* item) {
    const char* text = reinterpret_cast<const char*>(Send(item, dcx::DM_GETTEXT));
    return text ? std::string(text) : std::string();
}

const Widget* LfmView::Find(const char* item) const {
    if (!item) return nullptr;
    for (const Widget& widget : Layout())
        if (std::strcmp(widget.name, item) == 0) return &widget;
    return nullptr;
}

intptr_t LfmView::OnEvent(uintptr_t dlg, const char* item, intptr_t msg, intptr_t wParam,
                           intptr_t /*lParam*/) {
    dlg_ = dlg;
    if (!dialog_ || ended_) return 0;
    if (msg == dcx::DN_INITDIALOG) {
        // The first page is shown once; a form shown anew keeps what the pages hold.
        if (!opened_) dialog_->SchemesTabShow();
        opened_ = true;
        Refresh();
        return 0;
    }
    // The engine reports the changes our own messages make; they are no user's.
    if (refreshing_ || !item) return 0;
    for (int p = 0; p < 3; ++p) {
        if (msg == dcx::DN_CLICK && std::strcmp(item, kPageButtons[p]) == 0) {
            dialog_->SelectPage(p);
            // The editor's field picker is ready once its page is shown.
            if (p == 1) {
                dialog_->WaitForFieldMenu();
                dialog_->WaitForPreview(kPreviewWait);
            }
            Refresh();
            return 0;
        }
    }
    if (msg == dcx::DN_CLICK && std::strcmp(item, kCommentButton) == 0) {
        dialog_->SchemeNameMouseDown(MouseButton::Right);
        Refresh();
        return 0;
    }
    const Widget* widget = Find(item);
    if (!widget) return 0;
    Handle(*widget, msg, wParam);
    // Whatever changed on the editor page (a template typed, a box ticked, an escaping
    // chosen) asked for a new preview. The engine has no timer and no message reaches
    // this thread when a preview is ready, so it is waited for a moment here; one that
    // takes longer comes with the next event.
    if (widget->page == 1) dialog_->WaitForPreview(kPreviewWait);
    DeliverMenuIfBuilt();
    DeliverPreviewIfReady();
    Refresh();
    return 0;
}

void LfmView::Handle(const Widget& widget, intptr_t msg, intptr_t wParam) {
    ControlModel& model = dialog_->*(widget.model);
    const size_t index = size_t(&widget - Layout().data());
    Shown& shown = shown_[index];
    switch (widget.kind) {
        case Kind::Edit:
            if (msg == dcx::DN_CHANGE) {
                model.Text = shown.model.Text = GetText(widget.name);
                // Typing runs no handler but the preview's, and the box's own.
                if (widget.page == 1) dialog_->EditorChange();
                if (widget.click) (dialog_->*widget.click)();
                return;
            }
            if (msg == dcx::DN_KEYDOWN && wParam &&
                *reinterpret_cast<const uint16_t*>(wParam) == kKeyEnter) {
                char key = ConfigForm::kEnter;
                dialog_->FormKeyPress(key);
            }
            return;
        case Kind::Button:
        case Kind::Link:
            if (msg == dcx::DN_CLICK && widget.click) (dialog_->*widget.click)();
            return;
        case Kind::CheckBox:
            if (msg != dcx::DN_CHANGE) return;
            dialog_->SetChecked(model, Send(widget.name, dcx::DM_GETCHECK) != 0);
            return;
        case Kind::RadioButton:
            // One of a pair: a click always selects it, never clears it.
            if (msg != dcx::DN_CHANGE) return;
            shown.fresh = false;
            dialog_->SetChecked(model, true);
            return;
        case Kind::ListBox:
            if (msg == dcx::DN_CHANGE || msg == dcx::DN_CLICK) {
                const int selected = int(Send(widget.name, dcx::DM_LISTGETITEMINDEX));
                if (selected == model.ItemIndex && msg == dcx::DN_CLICK) return;
                model.ItemIndex = shown.model.ItemIndex = selected;
                if (widget.click) (dialog_->*widget.click)();
            } else if (msg == dcx::DN_DBLCLICK && widget.doubleClick) {
                (dialog_->*widget.doubleClick)();
            } else if (msg == dcx::DN_KEYDOWN && wParam &&
                       *reinterpret_cast<const uint16_t*>(wParam) == kKeyEnter) {
                char key = ConfigForm::kEnter;
                dialog_->FormKeyPress(key);
            }
            return;
        case Kind::ComboBox: {
            if (msg != dcx::DN_CHANGE) return;
            const int selected = int(Send(widget.name, dcx::DM_LISTGETITEMINDEX));
            const std::string text = GetText(widget.name);
            model.Text = shown.model.Text = text;
            // Typing into the edit part runs no handler; choosing an entry does.
            if (selected < 0 || size_t(selected) >= model.Items.size() ||
                model.Items[size_t(selected)] != text)
                return;
            model.ItemIndex = shown.model.ItemIndex = selected;
            if (widget.click) (dialog_->*widget.click)();
            return;
        }
        case Kind::Label:
        case Kind::GroupBox:
        case Kind::Memo:
            return;
    }
}

void LfmView::DeliverMenuIfBuilt() {
    if (menuBuilt_.exchange(false)) dialog_->DeliverFieldMenu();
}

void LfmView::DeliverPreviewIfReady() {
    if (previewReady_.exchange(false)) dialog_->DeliverPreview();
}

void LfmView::Refresh() {
    if (!dialog_ || !dlg_ || ended_) return;
    refreshing_ = true;
    const ControlModel* sheets[3] = {&dialog_->schemesTab, &dialog_->editorTab,
                                      &dialog_->customColumnsTab};
    for (int p = 0; p < 3; ++p) {
        if (pageCaptions_[p] == sheets[p]->Text) continue;
        pageCaptions_[p] = sheets[p]->Text;
        Send(kPageButtons[p], dcx::DM_SETTEXT, reinterpret_cast<intptr_t>(pageCaptions_[p].c_str()));
    }
    const auto& layout = Layout();
    bool relabel = false;
    for (size_t i = 0; i < layout.size(); ++i) {
        const Widget& widget = layout[i];
        const bool checkable = widget.kind == Kind::CheckBox || widget.kind == Kind::RadioButton;
        if (checkable && shown_[i].fresh && shown_[i].model.Text != (dialog_->*widget.model).Text)
            relabel = true;
        RefreshWidget(widget, shown_[i]);
    }
    refreshing_ = false;
    // The engine sets no check box's caption (a new language): the form is closed and
    // shown anew with the new captions.
    if (relabel && !reopen_) {
        reopen_ = true;
        Send(kFormName, dcx::DM_CLOSE, ConfigForm::kModalCancel);
    }
}

void LfmView::SetList(const char* item, const StringList& items) {
    // The engine has no "clear": entries go one by one.
    for (intptr_t n = Send(item, dcx::DM_LISTGETCOUNT); n > 0; --n)
        Send(item, dcx::DM_LISTDELETE, n - 1);
    for (const std::string& entry : items)
        Send(item, dcx::DM_LISTADDSTR, reinterpret_cast<intptr_t>(entry.c_str()));
}

void LfmView::RefreshWidget(const Widget& widget, Shown& shown) {
    const ControlModel& m = dialog_->*(widget.model);
    ControlModel& s = shown.model;
    const bool all = !shown.fresh;
    const char* name = widget.name;
    const bool list = widget.kind == Kind::ListBox || widget.kind == Kind::ComboBox;
    if (list && (all || s.Items != m.Items)) {
        SetList(name, m.Items);
        s.Items = m.Items;
        s.ItemIndex = -2;  // the engine forgot the selection with the entries
    }
    if (list && s.ItemIndex != m.ItemIndex) {
        Send(name, dcx::DM_LISTSETITEMINDEX, m.ItemIndex);
        s.ItemIndex = m.ItemIndex;
    }
    const bool hasText = widget.kind != Kind::ListBox;
    if (hasText && (all || s.Text != m.Text)) {
        const std::string text = ShownText(widget, m);
        Send(name, dcx::DM_SETTEXT, reinterpret_cast<intptr_t>(text.c_str()));
        s.Text = m.Text;
    }
    const bool checkable = widget.kind == Kind::CheckBox || widget.kind == Kind::RadioButton;
    if (checkable && (all || s.Checked != m.Checked)) {
        Send(name, dcx::DM_SETCHECK, m.Checked ? 1 : 0);
        s.Checked = m.Checked;
    }
    // The host's engine cannot colour a control once the form is built: an edit box the
    // dialog greys out (an unused part of the scheme) is shown disabled instead, which
    // is how the host's toolkit greys a box; ticking its part brings it back.
    const bool greyed = widget.kind == Kind::Edit && m.Color == ControlColor::DialogColor;
    const bool enabled = m.Enabled && !greyed;
    if (all || s.Enabled != enabled) {
        Send(name, dcx::DM_ENABLE, enabled ? 1 : 0);
        s.Enabled = enabled;
    }
    if (all || s.Visible != m.Visible) {
        Send(name, dcx::DM_SHOWITEM, m.Visible ? 1 : 0);
        s.Visible = m.Visible;
    }
    shown.fresh = true;
}

void LfmView::PopupFieldMenu() {
    size_t plugin = 0, field = 0;
    int unit = -1;
    // The picker is a window of its own here; the language names it.
    const LanguageFile* language = dialog_->Language();
    std::string title = language ? language->FieldPickerTitle : std::string();
    if (title.empty()) title = kFieldPickerTitle;
    const bool chosen = PickField(engine_, dialog_->fieldMenu, title, dialog_->useButton.Text,
                                  dialog_->closeButton.Text, plugin, field, unit);
    if (chosen) dialog_->FieldMenuClick(plugin, field, unit);
    Refresh();
}

void LfmView::ShowCommentWindow(CommentForm& form) { RunCommentEditor(engine_, form); }

}  // namespace fs::lfmview
