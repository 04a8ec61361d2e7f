// The configuration dialog on the Windows screen: native windows and common controls
// that show the form model of ConfigForm and hand the user's actions to its handlers.
#pragma once

#include "ConfigForm.h"
#include "FormLayout.h"
#include "Win32View_Ids.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace fs::win32view {

// Runs one configuration dialog modally over `owner` (the host's window, which stays
// disabled meanwhile; may be null) and returns its modal result once it has closed.
int RunConfigurationDialog(HWND owner, const std::string& contPlugPath);

// The windows are wide (UTF-16) ones; the form model's texts are UTF-8. These two
// convert at that boundary.
std::wstring ToWide(const std::string& text);
std::string FromWide(const std::wstring& text);

// The library that holds this code, which owns the windows it creates.
HINSTANCE ThisModule();

// The window property that leads from the scheme name's edit box back to its view.
inline constexpr wchar_t kViewProperty[] = L"FieldscribeView";

// Runs the comment editor modally over `owner`; `form` receives what the user chose.
void RunCommentEditor(HWND owner, CommentForm& form);

// ---- layout -------------------------------------------------------------------------

using WidgetKind = FormKind;

// One place of the dialog layer's layout table (FormLayout.h) as a Windows control:
// positions and sizes are pixels at 96 DPI inside its page (or inside the bottom
// bar); a width or height of 0 means "as large as the text", as a label that sizes
// itself. A combo box's height is that of its open list.
struct WidgetLayout {
    ControlModel ConfigForm::*model;
    int id;
    WidgetKind kind;
    int page;  // 0 to 2, or kBottomBar
    int x, y, w, h;
    DWORD style;                         // styles beyond the kind's own
    void (ConfigForm::*click)();          // a click, a selection or a chosen entry
    void (ConfigForm::*doubleClick)();
    bool bold;
    bool wrapLines;  // a memo that wraps its lines at its width
};
constexpr int kBottomBar = kFormBottomBar;

// Every control of the three pages and of the bottom bar, in tab order.
const std::vector<WidgetLayout>& Layout();

// The frame at 96 DPI: the client area, the panel that holds the pages (with its
// bevel and 4-pixel border) and the bar below it.
struct FrameMetrics {
    static constexpr int kClientWidth = FormFrame::kClientWidth;
    static constexpr int kClientHeight = FormFrame::kClientHeight;
    static constexpr int kPagesPanelHeight = FormFrame::kPagesHeight;
    static constexpr int kBarHeight = FormFrame::kBarHeight;
    static constexpr int kPanelInset = 5;  // 1-pixel bevel + 4-pixel border
};

// ---- the view -----------------------------------------------------------------------

class Win32View final : public DialogView {
public:
    explicit Win32View(HWND owner);
    ~Win32View() override;
    Win32View(const Win32View&) = delete;
    Win32View& operator=(const Win32View&) = delete;

    int ShowModal(ConfigForm& dialog) override;
    void EndDialog(int modalResult) override;
    void HideDialog() override;
    void ShowDialog() override;
    void BringToFront() override;
    void ShowPage(int index) override;
    void PopupFieldMenu() override;
    void FieldMenuBuilt() override;
    void PreviewReady() override;
    void ShowCommentWindow(CommentForm& form) override;

private:
    struct Widget {
        const WidgetLayout* layout = nullptr;
        HWND hwnd = nullptr;
        ControlModel shown;  // what the widget shows now
        bool fresh = false;   // `shown` is valid
        bool tip = false;     // a tooltip is registered for it
    };

    static INT_PTR CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SchemeNameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    int S(int pixels) const { return MulDiv(pixels, dpi_, 96); }
    void Build(HWND hwnd);
    void BuildFrame();
    void BuildPages();
    void BuildWidgets();
    HWND CreateWidget(const WidgetLayout& layout);
    Widget* Find(HWND hwnd);
    Widget* FindById(int id);
    ControlModel& Model(const Widget& widget) const { return dialog_->*(widget.layout->model); }

    void Refresh();
    void RefreshWidget(Widget& widget);
    void RefreshTip(Widget& widget, const ControlModel& model);
    void FitToText(Widget& widget);

    void OnCommand(int id, int code, HWND control);
    INT_PTR OnColor(HDC dc, HWND control);
    bool OnSetCursor(HWND target);
    void OnTabChange();
    void PaintPanels(HWND hwnd);
    bool PreviewKey(const MSG& message);
    void FollowFocus();
    void ShowPageWindows(int index);
    void RunMessageLoop();

    HWND owner_;
    std::atomic<HWND> hwnd_{nullptr};
    HWND tab_ = nullptr;
    HWND pages_[3] = {};
    HWND tooltip_ = nullptr;
    ConfigForm* dialog_ = nullptr;
    int dpi_ = 96;
    HFONT font_ = nullptr;      // the dialog's own font
    HFONT boldFont_ = nullptr;  // owned
    HBRUSH redBrush_ = nullptr; // owned
    WNDPROC schemeNameProc_ = nullptr;

    std::vector<Widget> widgets_;
    std::unordered_map<int, size_t> byId_;
    std::string tabTexts_[3];
    bool tabTextsFresh_ = false;
    bool refreshing_ = false;
    bool ended_ = false;
    int result_ = ConfigForm::kModalCancel;
    HWND lastFocus_ = nullptr;
    // The entries of the field picker menu on screen, by command number - 1.
    std::vector<std::tuple<size_t, size_t, int>> menuCommands_;
};

// Messages the view posts to its own window.
constexpr UINT kFieldMenuBuiltMessage = WM_APP + 1;  // the picker's worker has finished
constexpr UINT kPreviewReadyMessage = WM_APP + 3;    // a preview is rendered
constexpr UINT kResyncComboMessage = WM_APP + 2;     // after the combo box's own update

// A dialog box template in memory, for a frame whose controls are created by code:
// the style, a caption and, with DS_SETFONT, the font; no controls. The buffer is
// DWORD-aligned as the dialog functions require.
std::vector<DWORD> DialogTemplate(DWORD style, DWORD exStyle, const wchar_t* font,
                                  WORD pointSize);

}  // namespace fs::win32view
