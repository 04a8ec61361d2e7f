// From the form model to the screen: every widget brought up to date with its control.
#include "Win32View.h"

#include <commctrl.h>

namespace fs::win32view {

namespace {

bool SizedByText(const WidgetLayout& layout) {
    return (layout.kind == WidgetKind::Label || layout.kind == WidgetKind::Link) &&
           (layout.w == 0 || layout.h == 0);
}

}  // namespace

// Every widget whose form control changed since it was last shown is brought up to
// date; the rest are left alone, so a caret or a scroll position survives.
void Win32View::Refresh() {
    if (!hwnd_ || !dialog_ || refreshing_) return;
    refreshing_ = true;
    const ControlModel* sheets[] = {&dialog_->schemesTab, &dialog_->editorTab,
                                     &dialog_->customColumnsTab};
    for (int i = 0; i < 3; ++i) {
        if (tabTextsFresh_ && tabTexts_[i] == sheets[i]->Text) continue;
        tabTexts_[i] = sheets[i]->Text;
        std::wstring text = ToWide(tabTexts_[i]);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = &text[0];
        SendMessageW(tab_, TCM_SETITEMW, WPARAM(i), LPARAM(&item));
    }
    tabTextsFresh_ = true;
    for (Widget& widget : widgets_) RefreshWidget(widget);
    refreshing_ = false;
}

namespace {
// Puts the model's items and selection into a list or combo box (the messages name
// which); true when the selection was set.
bool SyncItems(HWND hwnd, const ControlModel& model, ControlModel& shown, bool all,
               UINT resetMsg, UINT addMsg, UINT selectMsg) {
    if (all || model.Items != shown.Items) {
        SendMessageW(hwnd, resetMsg, 0, 0);
        for (const std::string& item : model.Items)
            SendMessageW(hwnd, addMsg, 0, LPARAM(ToWide(item).c_str()));
        shown.Items = model.Items;
        shown.ItemIndex = -2;
    }
    if (model.ItemIndex == shown.ItemIndex) return false;
    SendMessageW(hwnd, selectMsg, WPARAM(model.ItemIndex), 0);
    shown.ItemIndex = model.ItemIndex;
    return true;
}
}  // namespace

void Win32View::RefreshWidget(Widget& widget) {
    const ControlModel& model = Model(widget);
    ControlModel& shown = widget.shown;
    HWND hwnd = widget.hwnd;
    const bool all = !widget.fresh;
    const WidgetKind kind = widget.layout->kind;

    if (kind == WidgetKind::ListBox) {
        SyncItems(hwnd, model, shown, all, LB_RESETCONTENT, LB_ADDSTRING, LB_SETCURSEL);
    } else if (kind == WidgetKind::ComboBox) {
        // Selecting an entry writes it into the edit part, so the text follows then.
        const bool text =
            SyncItems(hwnd, model, shown, all, CB_RESETCONTENT, CB_ADDSTRING, CB_SETCURSEL) || all;
        if (text || model.Text != shown.Text) {
            SetWindowTextW(hwnd, ToWide(model.Text).c_str());
            shown.Text = model.Text;
        }
    } else if (all || model.Text != shown.Text) {
        SetWindowTextW(hwnd, ToWide(model.Text).c_str());
        shown.Text = model.Text;
        if (SizedByText(*widget.layout)) FitToText(widget);
    }

    if ((kind == WidgetKind::CheckBox || kind == WidgetKind::RadioButton) &&
        (all || model.Checked != shown.Checked)) {
        SendMessageW(hwnd, BM_SETCHECK, model.Checked ? BST_CHECKED : BST_UNCHECKED, 0);
        shown.Checked = model.Checked;
    }
    if (all || model.Enabled != shown.Enabled) {
        EnableWindow(hwnd, model.Enabled);
        shown.Enabled = model.Enabled;
    }
    if (all || model.Visible != shown.Visible) {
        ShowWindow(hwnd, model.Visible ? SW_SHOWNA : SW_HIDE);
        shown.Visible = model.Visible;
    }
    if (all || model.Color != shown.Color) {
        InvalidateRect(hwnd, nullptr, TRUE);
        shown.Color = model.Color;
    }
    RefreshTip(widget, model);
    widget.fresh = true;
}

void Win32View::RefreshTip(Widget& widget, const ControlModel& model) {
    const bool wanted = model.ShowHint && !model.Hint.empty();
    if (wanted == widget.tip && (!wanted || model.Hint == widget.shown.Hint)) return;
    std::wstring hint = ToWide(model.Hint);
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(widget.hwnd);
    tool.uId = reinterpret_cast<UINT_PTR>(widget.hwnd);
    tool.lpszText = &hint[0];
    UINT message = TTM_UPDATETIPTEXTW;
    if (!wanted) message = TTM_DELTOOLW;
    if (wanted && !widget.tip) message = TTM_ADDTOOLW;
    SendMessageW(tooltip_, message, 0, LPARAM(&tool));
    widget.tip = wanted;
    widget.shown.Hint = model.Hint;
}

// A label without a fixed size is as large as its text, as the form's labels size
// themselves.
void Win32View::FitToText(Widget& widget) {
    const WidgetLayout& layout = *widget.layout;
    HDC dc = GetDC(widget.hwnd);
    HGDIOBJ old = SelectObject(dc, layout.bold && boldFont_ ? boldFont_ : font_);
    RECT text{0, 0, 0, 0};
    UINT format = DT_CALCRECT | DT_LEFT | DT_EXPANDTABS;
    if (GetWindowLongW(widget.hwnd, GWL_STYLE) & SS_NOPREFIX) format |= DT_NOPREFIX;
    const std::string& caption = widget.shown.Text;
    DrawTextW(dc, caption.empty() ? L" " : ToWide(caption).c_str(), -1, &text, format);
    SelectObject(dc, old);
    ReleaseDC(widget.hwnd, dc);
    const int width = layout.w ? S(layout.w) : (caption.empty() ? 0 : text.right);
    const int height = layout.h ? S(layout.h) : text.bottom;
    // The label painted its new text at its old size when the text was set; resizing
    // keeps those pixels, so both the place it left and the label itself are painted
    // anew, or a text changed while shown (a language chosen) stays half old.
    HWND parent = GetParent(widget.hwnd);
    RECT before{};
    GetWindowRect(widget.hwnd, &before);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&before), 2);
    SetWindowPos(widget.hwnd, nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    InvalidateRect(parent, &before, TRUE);
    InvalidateRect(widget.hwnd, nullptr, TRUE);
}

}  // namespace fs::win32view
