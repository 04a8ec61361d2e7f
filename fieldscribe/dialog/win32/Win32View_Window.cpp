// Building the dialog's windows: the frame, its pages and one widget per form control.
#include "Win32View.h"

#include <commctrl.h>

namespace fs::win32view {

// Build keeps this order: the frame, then the pages, then the widgets. BuildPages measures tab_,
// and BuildWidgets places most widgets inside pages_.
void Win32View::Build(HWND hwnd) {
    hwnd_ = hwnd;
    HDC screen = GetDC(nullptr);
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // A screen that reports no vertical resolution is treated as 96 per inch.
    if (dpi_ <= 0) dpi_ = 96;
    font_ = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    LOGFONTW bold{};
    // The bold copy is made only when the dialog's font can be read. Otherwise boldFont_ stays
    // unset, and CreateWidget falls back to font_.
    if (font_ && GetObjectW(font_, sizeof bold, &bold)) {
        bold.lfWeight = FW_BOLD;
        boldFont_ = CreateFontIndirectW(&bold);
    }
    // Created once here and handed out by OnColor for ControlColor::Red.
    redBrush_ = CreateSolidBrush(RGB(255, 0, 0));
    SetWindowTextW(hwnd, ToWide(ConfigForm::kCaption).c_str());
    BuildFrame();
    BuildPages();
    BuildWidgets();
}

// AdjustWindowRectEx grows the client rectangle by the borders and caption of the current styles.
// The resulting window is then centred in the work area. For example, a 1920-wide work area and a
// width of 600 give x = (1920 - 600) / 2 = 660.
void Win32View::BuildFrame() {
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
    // Without an owner, the monitor is the frame's own; a window on no monitor falls back to the
    // primary one.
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
    // Three tabs with empty text, one for each of the three pages BuildPages creates.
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

// Maps the tab control's screen rectangle into the frame's client coordinates. TCM_ADJUSTRECT with
// FALSE then shrinks it to the display area below the tabs, and every page is sized to that area.
void Win32View::BuildPages() {
    RECT area{0, 0, 0, 0};
    GetWindowRect(tab_, &area);
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&area), 2);
    SendMessageW(tab_, TCM_ADJUSTRECT, FALSE, LPARAM(&area));
    const std::vector<DWORD> page = DialogTemplate(WS_CHILD | DS_CONTROL, WS_EX_CONTROLPARENT,
                                                   nullptr, 0);
    for (int i = 0; i < 3; ++i) {
        // Each page is a modeless child dialog from the empty in-memory template, and PageProc
        // receives this view as its creation parameter.
        pages_[i] = CreateDialogIndirectParamW(ThisModule(),
                                               reinterpret_cast<LPCDLGTEMPLATEW>(page.data()),
                                               hwnd_, PageProc, reinterpret_cast<LPARAM>(this));
        // The template carries no control id, so the page's id is set afterwards.
        SetWindowLongPtrW(pages_[i], GWLP_ID, PageId(i));
        SetWindowPos(pages_[i], nullptr, area.left, area.top, area.right - area.left,
                     area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The tab control lies under its pages.
    SetWindowPos(tab_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Page 0 is passed to ShowPageWindows only once all three pages exist.
    ShowPageWindows(0);
}

// byId_ maps a control id to an index, not a pointer, because push_back may reallocate widgets_.
// With a duplicate id, the later widget takes the map entry, and the earlier one can no longer be
// found by id.
void Win32View::BuildWidgets() {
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

HWND Win32View::CreateWidget(const WidgetLayout& layout) {
    // Labels and links keep the STATIC class; every kind also ORs in its layout's own style bits.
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
        case WidgetKind::Memo:
            // Lines to read and scroll through; the caret and selection serve copying.
            windowClass = L"EDIT";
            style |= WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
            if (!layout.wrapLines) style |= WS_HSCROLL | ES_AUTOHSCROLL;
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
    // Bar widgets are children of the frame, so their y is shifted by the pages panel height. For
    // example, y = 4 on the bar becomes S(kPagesPanelHeight + 4). Page widgets are placed relative
    // to their page.
    const bool onBar = layout.page == kBottomBar;
    HWND parent = onBar ? hwnd_.load() : pages_[layout.page];
    const int top = onBar ? FrameMetrics::kPagesPanelHeight : 0;
    // A width or height of 0 in the layout is passed on as 0, not through S.
    HWND hwnd = CreateWindowExW(exStyle, windowClass, L"", style, S(layout.x), S(top + layout.y),
                                layout.w ? S(layout.w) : 0, layout.h ? S(layout.h) : 0, parent,
                                reinterpret_cast<HMENU>(INT_PTR(layout.id)), ThisModule(), nullptr);
    SendMessageW(hwnd, WM_SETFONT, WPARAM(layout.bold && boldFont_ ? boldFont_ : font_), FALSE);
    return hwnd;
}

// The id lookup alone could match another window that shares the id, so the found widget must also
// own this very handle. A null handle finds nothing.
Win32View::Widget* Win32View::Find(HWND hwnd) {
    if (!hwnd) return nullptr;
    Widget* widget = FindById(GetDlgCtrlID(hwnd));
    return widget && widget->hwnd == hwnd ? widget : nullptr;
}

// An unknown id gives nullptr. A returned pointer lasts only until widgets_ is cleared or grown by
// BuildWidgets.
Win32View::Widget* Win32View::FindById(int id) {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &widgets_[it->second];
}

}  // namespace fs::win32view
