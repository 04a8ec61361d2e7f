// Painting: the colours of the form's controls and the panels drawn behind them.
#include "Win32View.h"

namespace fs::win32view {

namespace {

// Only these kinds get a colour from OnColor. Check boxes, radio buttons, group boxes and buttons
// fall to the default, so OnColor returns 0 for them.
bool TakesColour(WidgetKind kind) {
    switch (kind) {
        case WidgetKind::Edit:
        case WidgetKind::ListBox:
        case WidgetKind::ComboBox:
        case WidgetKind::Label:
        case WidgetKind::Link:
        case WidgetKind::Memo:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Returns the brush the control's background is filled with, as the dialog procedure's result, or
// 0 to leave the painting to the system. The background colour set on the device context matches
// that brush, so the cells behind the text blend with the fill.
INT_PTR Win32View::OnColor(HDC dc, HWND control) {
    Widget* widget = Find(control);
    // The combo box's edit child has its own id, which Find rejects, so its parent combo box is
    // looked up instead.
    if (!widget) widget = Find(GetParent(control));  // the edit part of the combo box
    if (!widget || !dialog_ || !TakesColour(widget->layout->kind)) return 0;
    // A disabled control gets grey text, but its background still follows the model's colour.
    if (!IsWindowEnabled(control)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    switch (Model(*widget).Color) {
        case ControlColor::Red:
            SetBkColor(dc, RGB(255, 0, 0));
            return reinterpret_cast<INT_PTR>(redBrush_);
        case ControlColor::White:
            SetBkColor(dc, RGB(255, 255, 255));
            return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
        case ControlColor::DialogColor:
            break;
    }
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
}

// Draws a raised edge around the pages panel and another around the bar directly beneath it, since
// the bar's top is pages.bottom.
void Win32View::PaintPanels(HWND hwnd) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT pages{0, 0, S(FrameMetrics::kClientWidth), S(FrameMetrics::kPagesPanelHeight)};
    RECT bar{0, pages.bottom, pages.right, pages.bottom + S(FrameMetrics::kBarHeight)};
    DrawEdge(dc, &pages, BDR_RAISEDINNER, BF_RECT);
    DrawEdge(dc, &bar, BDR_RAISEDINNER, BF_RECT);
    EndPaint(hwnd, &paint);
}

}  // namespace fs::win32view
