// From the screen to the form model: the window procedures, the key preview, commands,
// page changes and focus moves, each routed to the form's handler.
#include "Win32View.h"

#include <commctrl.h>

namespace fs::win32view {

namespace {

std::string WindowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(size_t(length) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, &text[0], length + 1);
    text.resize(size_t(got > 0 ? got : 0));
    return FromWide(text);
}

}  // namespace

// The form sees Enter and Escape before the focused control: the dialog's key handler
// runs first, then the key goes on to the control (unless the dialog has closed),
// without the dialog manager turning it into a default-button or cancel command. A
// push button does nothing with a key-down of Enter itself, so Enter on a focused
// button is its click, as the form's buttons behave.
bool Win32View::PreviewKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE))
        return false;
    HWND hwnd = hwnd_;
    if (msg.hwnd != hwnd && !IsChild(hwnd, msg.hwnd)) return false;
    char key = msg.wParam == VK_RETURN ? ConfigForm::kEnter : ConfigForm::kEscape;
    // An open drop-down list takes Enter (its entry) and Escape (closing it) itself;
    // the form learns which lists are open as the key arrives.
    for (Widget& widget : widgets_)
        if (widget.layout->kind == WidgetKind::ComboBox)
            Model(widget).DroppedDown = SendMessageW(widget.hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
    dialog_->FormKeyPress(key);
    Refresh();
    if (ended_ || key == 0) return true;
    const Widget* focused = Find(msg.hwnd);
    if (key == ConfigForm::kEnter && focused && focused->layout->kind == WidgetKind::Button &&
        IsWindowEnabled(msg.hwnd))
        SendMessageW(msg.hwnd, BM_CLICK, 0, 0);
    else
        DispatchMessageW(&msg);
    return true;
}

// The first page's exit handler runs when the keyboard focus moves from a control of
// that page to another control of the dialog while the page is shown.
void Win32View::FollowFocus() {
    HWND focus = GetFocus();
    if (focus == lastFocus_) return;
    HWND previous = lastFocus_;
    lastFocus_ = focus;
    HWND hwnd = hwnd_;
    if (ended_ || !dialog_ || !previous || !focus || !hwnd) return;
    const bool left = IsChild(pages_[0], previous) && !IsChild(pages_[0], focus);
    const bool stayed = focus == hwnd || IsChild(hwnd, focus);
    if (!left || !stayed || dialog_->pages.ItemIndex != 0) return;
    dialog_->SchemesTabExit();
    Refresh();
}

void Win32View::OnCommand(int id, int code, HWND control) {
    if (!dialog_) return;
    Widget* widget = FindById(id);
    if (!widget) {
        // The close box, Alt+F4 and the system menu end up here.
        if (id == IDCANCEL) dialog_->RequestClose();
        return;
    }
    // While the view writes into a widget, the widget's echo is no news.
    if (refreshing_) return;
    ControlModel& model = Model(*widget);
    const WidgetLayout& layout = *widget->layout;
    switch (layout.kind) {
        case WidgetKind::Edit:
            if (code != EN_CHANGE) return;
            model.Text = widget->shown.Text = WindowText(control);
            // Typing runs no handler but the preview's, which only posts a request, and
            // the box's own where it has one (a typed path is taken as it is typed).
            if (layout.page == 1) dialog_->EditorChange();
            if (!layout.click) return;
            (dialog_->*layout.click)();
            break;
        case WidgetKind::Button:
            if (code != BN_CLICKED || !layout.click) return;
            (dialog_->*layout.click)();
            break;
        case WidgetKind::CheckBox:
            if (code != BN_CLICKED) return;
            dialog_->SetChecked(model, !model.Checked);
            break;
        case WidgetKind::RadioButton:
            if (code != BN_CLICKED) return;
            dialog_->SetChecked(model, true);
            break;
        case WidgetKind::Label:
        case WidgetKind::Link:
            if (code != STN_CLICKED || !layout.click) return;
            (dialog_->*layout.click)();
            break;
        case WidgetKind::ListBox:
            if (code == LBN_SELCHANGE) {
                model.ItemIndex = widget->shown.ItemIndex =
                    int(SendMessageW(control, LB_GETCURSEL, 0, 0));
                if (layout.click) (dialog_->*layout.click)();
            } else if (code == LBN_DBLCLK && layout.doubleClick) {
                (dialog_->*layout.doubleClick)();
            } else {
                return;
            }
            break;
        case WidgetKind::ComboBox:
            if (code == CBN_SELCHANGE) {
                const int index = int(SendMessageW(control, CB_GETCURSEL, 0, 0));
                model.ItemIndex = widget->shown.ItemIndex = index;
                if (index >= 0 && size_t(index) < model.Items.size())
                    model.Text = widget->shown.Text = model.Items[size_t(index)];
                if (layout.click) (dialog_->*layout.click)();
                // The combo box writes the chosen entry into its edit part after this
                // notification; the text of the control goes back on top afterwards.
                PostMessageW(hwnd_, kResyncComboMessage, WPARAM(id), 0);
            } else if (code == CBN_EDITCHANGE) {
                model.Text = widget->shown.Text = WindowText(control);
                return;
            } else if (code == CBN_DROPDOWN) {
                model.DroppedDown = true;
                return;
            } else if (code == CBN_CLOSEUP) {
                model.DroppedDown = false;
                PostMessageW(hwnd_, kResyncComboMessage, WPARAM(id), 0);
                return;
            } else {
                return;
            }
            break;
        case WidgetKind::GroupBox:
        case WidgetKind::Memo:
            return;
    }
    Refresh();
}

void Win32View::OnTabChange() {
    if (!dialog_) return;
    dialog_->SelectPage(int(SendMessageW(tab_, TCM_GETCURSEL, 0, 0)));
    // A page the dialog did not take is not shown either.
    if (int(SendMessageW(tab_, TCM_GETCURSEL, 0, 0)) != dialog_->pages.ItemIndex)
        ShowPage(dialog_->pages.ItemIndex);
    Refresh();
}

void Win32View::ShowPage(int index) {
    if (!hwnd_ || index < 0 || index > 2) return;
    SendMessageW(tab_, TCM_SETCURSEL, WPARAM(index), 0);
    ShowPageWindows(index);
}

void Win32View::ShowPageWindows(int index) {
    HWND focus = GetFocus();
    for (int i = 0; i < 3; ++i) ShowWindow(pages_[i], i == index ? SW_SHOW : SW_HIDE);
    // The first page hands the keyboard to the scheme list; elsewhere the focus must
    // not stay on a control that has just been hidden.
    if (index == 0) {
        if (Widget* list = FindById(ListBoxId(1))) SetFocus(list->hwnd);
        return;
    }
    if (focus && IsChild(hwnd_, focus) && !IsWindowVisible(focus)) SetFocus(tab_);
}

bool Win32View::OnSetCursor(HWND target) {
    Widget* widget = Find(target);
    if (!widget || !dialog_ || !Model(*widget).HandCursor) return false;
    SetCursor(LoadCursor(nullptr, IDC_HAND));
    return true;
}

INT_PTR CALLBACK Win32View::FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        reinterpret_cast<Win32View*>(lParam)->Build(hwnd);
        return FALSE;  // the view places the focus itself
    }
    auto* view = reinterpret_cast<Win32View*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!view) return FALSE;
    switch (message) {
        case WM_COMMAND:
            view->OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return TRUE;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->hwndFrom != view->tab_ || header->code != TCN_SELCHANGE) return FALSE;
            view->OnTabChange();
            return TRUE;
        }
        case WM_CLOSE:
            if (view->dialog_) {
                view->dialog_->RequestClose();
                view->Refresh();
            }
            return TRUE;
        case WM_PAINT:
            view->PaintPanels(hwnd);
            return TRUE;
        case WM_HELP:
            return TRUE;  // the help is the online help labels' business
        case kFieldMenuBuiltMessage:
            if (!view->dialog_) return TRUE;
            view->dialog_->DeliverFieldMenu();
            view->Refresh();
            return TRUE;
        case kPreviewReadyMessage:
            if (!view->dialog_) return TRUE;
            view->dialog_->DeliverPreview();
            view->Refresh();
            return TRUE;
        case kResyncComboMessage:
            if (Widget* combo = view->FindById(int(wParam))) {
                combo->shown.Text = WindowText(combo->hwnd);
                view->Refresh();
            }
            return TRUE;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORLISTBOX:
            return view->OnColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK Win32View::PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        return FALSE;
    }
    auto* view = reinterpret_cast<Win32View*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!view) return FALSE;
    switch (message) {
        case WM_COMMAND:
            view->OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return TRUE;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORLISTBOX:
            return view->OnColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_SETCURSOR:
            if (!view->OnSetCursor(reinterpret_cast<HWND>(wParam))) return FALSE;
            SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, TRUE);
            return TRUE;
        default:
            return FALSE;
    }
}

LRESULT CALLBACK Win32View::SchemeNameProc(HWND hwnd, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    auto* view = static_cast<Win32View*>(GetPropW(hwnd, kViewProperty));
    if (!view) return DefWindowProcW(hwnd, message, wParam, lParam);
    WNDPROC base = view->schemeNameProc_;
    if (view->dialog_) {
        if (message == WM_RBUTTONDOWN) {
            view->dialog_->SchemeNameMouseDown(MouseButton::Right);
            view->Refresh();
            return 0;
        }
        // The right button of a named scheme belongs to the comment editor.
        if (message == WM_CONTEXTMENU && !view->dialog_->schemeName.Text.empty()) return 0;
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
        RemovePropW(hwnd, kViewProperty);
    }
    return CallWindowProcW(base, hwnd, message, wParam, lParam);
}

}  // namespace fs::win32view
