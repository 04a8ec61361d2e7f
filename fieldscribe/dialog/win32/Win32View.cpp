// The configuration dialog's frame on the Windows screen: the window, its pages, the
// binding of every widget to its form control, the modal loop and the key preview.
#include "Win32View.h"

#include "TextCodec.h"

#include <commctrl.h>

namespace fs::win32view {

namespace {

const wchar_t kViewProperty[] = L"FieldscribeView";

std::string WindowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(size_t(length) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, &text[0], length + 1);
    text.resize(size_t(got > 0 ? got : 0));
    return FromWide(text);
}

bool SizedByText(const WidgetLayout& layout) {
    return (layout.kind == WidgetKind::Label || layout.kind == WidgetKind::Link) &&
           (layout.w == 0 || layout.h == 0);
}

bool TakesColour(WidgetKind kind) {
    switch (kind) {
        case WidgetKind::Edit:
        case WidgetKind::ListBox:
        case WidgetKind::ComboBox:
        case WidgetKind::Label:
        case WidgetKind::Link:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::wstring ToWide(const std::string& text) {
    const std::u16string wide = plat::Utf8ToUtf16(text);
    return std::wstring(reinterpret_cast<const wchar_t*>(wide.data()), wide.size());
}

std::string FromWide(const std::wstring& text) {
    return plat::Utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

int RunConfigurationDialog(HWND owner, const std::string& contPlugPath) {
    // Only a top-level window can own the dialog and be kept from input meanwhile.
    if (owner && (GetWindowLongW(owner, GWL_STYLE) & WS_CHILD)) owner = GetAncestor(owner, GA_ROOT);
    TWin32View view(owner);
    MonDial launcher;
    return launcher.Execute(contPlugPath, view);
}

TWin32View::TWin32View(HWND owner) : owner_(owner) {}

TWin32View::~TWin32View() {
    if (boldFont_) DeleteObject(boldFont_);
    if (redBrush_) DeleteObject(redBrush_);
}

// ---- the modal run ----------------------------------------------------------------------

int TWin32View::ShowModal(TPagesDlg& dialog) {
    dialog_ = &dialog;
    ended_ = false;
    result_ = TPagesDlg::kModalCancel;

    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    const std::vector<DWORD> frame = DialogTemplate(
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT,
        WS_EX_CONTEXTHELP | WS_EX_CONTROLPARENT, L"MS Shell Dlg", 8);
    HWND hwnd = CreateDialogIndirectParamW(
        ThisModule(), reinterpret_cast<LPCDLGTEMPLATEW>(frame.data()), owner_, FrameProc,
        reinterpret_cast<LPARAM>(this));
    if (!hwnd) {
        // No window: close at once, so the settings are still written.
        dialog.CloseDialog(TPagesDlg::kModalCancel);
        dialog_ = nullptr;
        return result_;
    }

    dialog.TabSheet1Show();
    Refresh();
    // Modal as the system's own dialog boxes are: the owner keeps painting but takes
    // no input until this window has gone.
    const bool disableOwner = owner_ && IsWindowEnabled(owner_);
    if (disableOwner) EnableWindow(owner_, FALSE);
    ShowWindow(hwnd, SW_SHOW);
    if (Widget* list = FindById(ListBoxId(1))) SetFocus(list->hwnd);
    lastFocus_ = GetFocus();

    RunMessageLoop();

    // The owner is enabled before this window goes, so it gets the activation back.
    if (disableOwner) EnableWindow(owner_, TRUE);
    hwnd_ = nullptr;
    DestroyWindow(hwnd);
    widgets_.clear();
    byId_.clear();
    dialog_ = nullptr;
    return result_;
}

void TWin32View::RunMessageLoop() {
    MSG msg;
    while (!ended_) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The program is quitting: close, and leave the request for its own loop.
            dialog_->CloseDialog(TPagesDlg::kModalCancel);
            PostQuitMessage(int(msg.wParam));
            break;
        }
        if (got == -1) break;
        if (!PreviewKey(msg) && !IsDialogMessageW(hwnd_, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        FollowFocus();
    }
    if (!ended_) dialog_->CloseDialog(TPagesDlg::kModalCancel);
}

void TWin32View::EndDialog(int modalResult) {
    ended_ = true;
    result_ = modalResult;
    // A handler run by a sent message does not return from GetMessage: wake the loop.
    if (HWND hwnd = hwnd_) PostMessageW(hwnd, WM_NULL, 0, 0);
}

void TWin32View::HideDialog() {
    if (HWND hwnd = hwnd_) ShowWindow(hwnd, SW_HIDE);
}

void TWin32View::ShowDialog() {
    if (HWND hwnd = hwnd_) ShowWindow(hwnd, SW_SHOW);
}

void TWin32View::BringToFront() {
    HWND hwnd = hwnd_;
    if (!hwnd) return;
    BringWindowToTop(hwnd);
    SetForegroundWindow(hwnd);
}

void TWin32View::FieldMenuBuilt() {
    // Worker thread: the interface thread takes the menu when it reads this message.
    if (HWND hwnd = hwnd_) PostMessageW(hwnd, kFieldMenuBuiltMessage, 0, 0);
}

void TWin32View::ShowCommentWindow(TForm1& form) {
    HWND hwnd = hwnd_;
    RunCommentEditor(hwnd ? hwnd : owner_, form);
}

// The form sees Enter and Escape before the focused control: the dialog's key handler
// runs first, then the key goes on to the control (unless the dialog has closed),
// without the dialog manager turning it into a default-button or cancel command. A
// push button does nothing with a key-down of Enter itself, so Enter on a focused
// button is its click, as the form's buttons behave.
bool TWin32View::PreviewKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE))
        return false;
    HWND hwnd = hwnd_;
    if (msg.hwnd != hwnd && !IsChild(hwnd, msg.hwnd)) return false;
    char key = msg.wParam == VK_RETURN ? TPagesDlg::kEnter : TPagesDlg::kEscape;
    dialog_->FormKeyPress(key);
    Refresh();
    if (ended_ || key == 0) return true;
    const Widget* focused = Find(msg.hwnd);
    if (key == TPagesDlg::kEnter && focused && focused->layout->kind == WidgetKind::Button &&
        IsWindowEnabled(msg.hwnd))
        SendMessageW(msg.hwnd, BM_CLICK, 0, 0);
    else
        DispatchMessageW(&msg);
    return true;
}

// The first page's exit handler runs when the keyboard focus moves from a control of
// that page to another control of the dialog while the page is shown.
void TWin32View::FollowFocus() {
    HWND focus = GetFocus();
    if (focus == lastFocus_) return;
    HWND previous = lastFocus_;
    lastFocus_ = focus;
    HWND hwnd = hwnd_;
    if (ended_ || !dialog_ || !previous || !focus || !hwnd) return;
    const bool left = IsChild(pages_[0], previous) && !IsChild(pages_[0], focus);
    const bool stayed = focus == hwnd || IsChild(hwnd, focus);
    if (!left || !stayed || dialog_->PageControl1.ItemIndex != 0) return;
    dialog_->TabSheet1Exit();
    Refresh();
}

// ---- building the window ------------------------------------------------------------------

void TWin32View::Build(HWND hwnd) {
    hwnd_ = hwnd;
    HDC screen = GetDC(nullptr);
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (dpi_ <= 0) dpi_ = 96;
    font_ = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    LOGFONTW bold{};
    if (font_ && GetObjectW(font_, sizeof bold, &bold)) {
        bold.lfWeight = FW_BOLD;
        boldFont_ = CreateFontIndirectW(&bold);
    }
    redBrush_ = CreateSolidBrush(RGB(255, 0, 0));
    SetWindowTextW(hwnd, ToWide(TPagesDlg::kCaption).c_str());
    BuildFrame();
    BuildPages();
    BuildWidgets();
}

void TWin32View::BuildFrame() {
    HWND hwnd = hwnd_;
    const DWORD style = DWORD(GetWindowLongW(hwnd, GWL_STYLE));
    const DWORD exStyle = DWORD(GetWindowLongW(hwnd, GWL_EXSTYLE));
    RECT outer{0, 0, S(FrameMetrics::kClientWidth), S(FrameMetrics::kClientHeight)};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    // Centred on the screen that shows the host.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner_ ? owner_ : hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    SetWindowPos(hwnd, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);

    const int inset = S(FrameMetrics::kPanelInset);
    tab_ = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS,
                           inset, inset, S(FrameMetrics::kClientWidth) - 2 * inset,
                           S(FrameMetrics::kPagesPanelHeight) - 2 * inset, hwnd,
                           reinterpret_cast<HMENU>(INT_PTR(kPageControlId)), ThisModule(), nullptr);
    SendMessageW(tab_, WM_SETFONT, WPARAM(font_), FALSE);
    for (int i = 0; i < 3; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(L"");
        SendMessageW(tab_, TCM_INSERTITEMW, WPARAM(i), LPARAM(&item));
    }

    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                               WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr,
                               ThisModule(), nullptr);
    // Hints of several lines (a scheme's comment) break at their line feeds.
    SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, S(400));
}

void TWin32View::BuildPages() {
    RECT area{0, 0, 0, 0};
    GetWindowRect(tab_, &area);
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&area), 2);
    SendMessageW(tab_, TCM_ADJUSTRECT, FALSE, LPARAM(&area));
    const std::vector<DWORD> page = DialogTemplate(WS_CHILD | DS_CONTROL, WS_EX_CONTROLPARENT,
                                                   nullptr, 0);
    for (int i = 0; i < 3; ++i) {
        pages_[i] = CreateDialogIndirectParamW(ThisModule(),
                                               reinterpret_cast<LPCDLGTEMPLATEW>(page.data()),
                                               hwnd_, PageProc, reinterpret_cast<LPARAM>(this));
        SetWindowLongPtrW(pages_[i], GWLP_ID, PageId(i));
        SetWindowPos(pages_[i], nullptr, area.left, area.top, area.right - area.left,
                     area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The tab control lies under its pages.
    SetWindowPos(tab_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowPageWindows(0);
}

void TWin32View::BuildWidgets() {
    widgets_.clear();
    byId_.clear();
    for (const WidgetLayout& layout : Layout()) {
        Widget widget;
        widget.layout = &layout;
        widget.hwnd = CreateWidget(layout);
        byId_[layout.id] = widgets_.size();
        widgets_.push_back(widget);
    }
    // A right click in the scheme name opens the comment editor.
    if (Widget* name = FindById(EditId(1))) {
        SetPropW(name->hwnd, kViewProperty, this);
        schemeNameProc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            name->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SchemeNameProc)));
    }
}

HWND TWin32View::CreateWidget(const WidgetLayout& layout) {
    const wchar_t* windowClass = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE | layout.style;
    DWORD exStyle = 0;
    switch (layout.kind) {
        case WidgetKind::Label:
            // SS_NOTIFY: a label answers the mouse, for its hint and its clicks.
            style |= SS_NOTIFY;
            break;
        case WidgetKind::Link:
            style |= SS_NOTIFY | SS_NOPREFIX;
            break;
        case WidgetKind::Edit:
            windowClass = L"EDIT";
            style |= WS_TABSTOP | ES_AUTOHSCROLL;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case WidgetKind::ListBox:
            windowClass = L"LISTBOX";
            style |= WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case WidgetKind::ComboBox:
            windowClass = L"COMBOBOX";
            style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
            break;
        case WidgetKind::CheckBox:
            // The view checks it, through the dialog, not the button itself.
            windowClass = L"BUTTON";
            style |= WS_TABSTOP | BS_CHECKBOX;
            break;
        case WidgetKind::RadioButton:
            windowClass = L"BUTTON";
            style |= WS_TABSTOP | BS_RADIOBUTTON;
            break;
        case WidgetKind::GroupBox:
            windowClass = L"BUTTON";
            style |= BS_GROUPBOX;
            break;
        case WidgetKind::Button:
            windowClass = L"BUTTON";
            style |= WS_TABSTOP | BS_PUSHBUTTON;
            break;
    }
    const bool onBar = layout.page == kBottomBar;
    HWND parent = onBar ? hwnd_.load() : pages_[layout.page];
    const int top = onBar ? FrameMetrics::kPagesPanelHeight : 0;
    HWND hwnd = CreateWindowExW(exStyle, windowClass, L"", style, S(layout.x), S(top + layout.y),
                                layout.w ? S(layout.w) : 0, layout.h ? S(layout.h) : 0, parent,
                                reinterpret_cast<HMENU>(INT_PTR(layout.id)), ThisModule(), nullptr);
    SendMessageW(hwnd, WM_SETFONT, WPARAM(layout.bold && boldFont_ ? boldFont_ : font_), FALSE);
    return hwnd;
}

TWin32View::Widget* TWin32View::Find(HWND hwnd) {
    if (!hwnd) return nullptr;
    Widget* widget = FindById(GetDlgCtrlID(hwnd));
    return widget && widget->hwnd == hwnd ? widget : nullptr;
}

TWin32View::Widget* TWin32View::FindById(int id) {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &widgets_[it->second];
}

// ---- from the model to the screen ---------------------------------------------------------

// Every widget whose form control changed since it was last shown is brought up to
// date; the rest are left alone, so a caret or a scroll position survives.
void TWin32View::Refresh() {
    if (!hwnd_ || !dialog_ || refreshing_) return;
    refreshing_ = true;
    const TControlModel* sheets[] = {&dialog_->TabSheet1, &dialog_->TabSheet2,
                                     &dialog_->TabSheet3};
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
bool SyncItems(HWND hwnd, const TControlModel& model, TControlModel& shown, bool all,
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

void TWin32View::RefreshWidget(Widget& widget) {
    const TControlModel& model = Model(widget);
    TControlModel& shown = widget.shown;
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

void TWin32View::RefreshTip(Widget& widget, const TControlModel& model) {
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
void TWin32View::FitToText(Widget& widget) {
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

// ---- from the screen to the model ---------------------------------------------------------

void TWin32View::OnCommand(int id, int code, HWND control) {
    if (!dialog_) return;
    Widget* widget = FindById(id);
    if (!widget) {
        // The close box, Alt+F4 and the system menu end up here.
        if (id == IDCANCEL) dialog_->CloseDialog(TPagesDlg::kModalCancel);
        return;
    }
    // While the view writes into a widget, the widget's echo is no news.
    if (refreshing_) return;
    TControlModel& model = Model(*widget);
    const WidgetLayout& layout = *widget->layout;
    switch (layout.kind) {
        case WidgetKind::Edit:
            if (code != EN_CHANGE) return;
            model.Text = widget->shown.Text = WindowText(control);
            return;  // typing runs no handler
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
            } else if (code == CBN_CLOSEUP) {
                PostMessageW(hwnd_, kResyncComboMessage, WPARAM(id), 0);
                return;
            } else {
                return;
            }
            break;
        case WidgetKind::GroupBox:
            return;
    }
    Refresh();
}

void TWin32View::OnTabChange() {
    if (!dialog_) return;
    dialog_->SelectPage(int(SendMessageW(tab_, TCM_GETCURSEL, 0, 0)));
    // A page the dialog did not take is not shown either.
    if (int(SendMessageW(tab_, TCM_GETCURSEL, 0, 0)) != dialog_->PageControl1.ItemIndex)
        ShowPage(dialog_->PageControl1.ItemIndex);
    Refresh();
}

void TWin32View::ShowPage(int index) {
    if (!hwnd_ || index < 0 || index > 2) return;
    SendMessageW(tab_, TCM_SETCURSEL, WPARAM(index), 0);
    ShowPageWindows(index);
}

void TWin32View::ShowPageWindows(int index) {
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

INT_PTR TWin32View::OnColor(HDC dc, HWND control) {
    Widget* widget = Find(control);
    if (!widget) widget = Find(GetParent(control));  // the edit part of the combo box
    if (!widget || !dialog_ || !TakesColour(widget->layout->kind)) return 0;
    if (!IsWindowEnabled(control)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    switch (Model(*widget).Color) {
        case TControlColor::Red:
            SetBkColor(dc, RGB(255, 0, 0));
            return reinterpret_cast<INT_PTR>(redBrush_);
        case TControlColor::White:
            SetBkColor(dc, RGB(255, 255, 255));
            return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
        case TControlColor::DialogColor:
            break;
    }
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
}

bool TWin32View::OnSetCursor(HWND target) {
    Widget* widget = Find(target);
    if (!widget || !dialog_ || !Model(*widget).HandCursor) return false;
    SetCursor(LoadCursor(nullptr, IDC_HAND));
    return true;
}

void TWin32View::PaintPanels(HWND hwnd) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT pages{0, 0, S(FrameMetrics::kClientWidth), S(FrameMetrics::kPagesPanelHeight)};
    RECT bar{0, pages.bottom, pages.right, pages.bottom + S(FrameMetrics::kBarHeight)};
    DrawEdge(dc, &pages, BDR_RAISEDINNER, BF_RECT);
    DrawEdge(dc, &bar, BDR_RAISEDINNER, BF_RECT);
    EndPaint(hwnd, &paint);
}

// ---- window procedures ----------------------------------------------------------------------

INT_PTR CALLBACK TWin32View::FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        reinterpret_cast<TWin32View*>(lParam)->Build(hwnd);
        return FALSE;  // the view places the focus itself
    }
    auto* view = reinterpret_cast<TWin32View*>(GetWindowLongPtrW(hwnd, DWLP_USER));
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
            if (view->dialog_) view->dialog_->CloseDialog(TPagesDlg::kModalCancel);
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

INT_PTR CALLBACK TWin32View::PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        return FALSE;
    }
    auto* view = reinterpret_cast<TWin32View*>(GetWindowLongPtrW(hwnd, DWLP_USER));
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

LRESULT CALLBACK TWin32View::SchemeNameProc(HWND hwnd, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    auto* view = static_cast<TWin32View*>(GetPropW(hwnd, kViewProperty));
    if (!view) return DefWindowProcW(hwnd, message, wParam, lParam);
    WNDPROC base = view->schemeNameProc_;
    if (view->dialog_) {
        if (message == WM_RBUTTONDOWN) {
            view->dialog_->Edit1MouseDown(TMouseButton::Right);
            view->Refresh();
            return 0;
        }
        // The right button of a named scheme belongs to the comment editor.
        if (message == WM_CONTEXTMENU && !view->dialog_->Edit1.Text.empty()) return 0;
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
        RemovePropW(hwnd, kViewProperty);
    }
    return CallWindowProcW(base, hwnd, message, wParam, lParam);
}

}  // namespace fs::win32view
