// The configuration dialog on the Windows screen: text at the widgets' boundary, the
// module, and the modal run of the dialog.
#include "Win32View.h"

#include "TextCodec.h"

#include <commctrl.h>

namespace fs::win32view {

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
    Win32View view(owner);
    DialogLauncher launcher;
    return launcher.Execute(contPlugPath, view);
}

Win32View::Win32View(HWND owner) : owner_(owner) {}

Win32View::~Win32View() {
    if (boldFont_) DeleteObject(boldFont_);
    if (redBrush_) DeleteObject(redBrush_);
}

// ---- the modal run ----------------------------------------------------------------------

int Win32View::ShowModal(ConfigForm& dialog) {
    dialog_ = &dialog;
    ended_ = false;
    result_ = ConfigForm::kModalCancel;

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
        dialog.CloseDialog(ConfigForm::kModalCancel);
        dialog_ = nullptr;
        return result_;
    }

    dialog.SchemesTabShow();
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

void Win32View::RunMessageLoop() {
    MSG msg;
    while (!ended_) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The program is quitting: close, and leave the request for its own loop.
            dialog_->CloseDialog(ConfigForm::kModalCancel);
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
    if (!ended_) dialog_->CloseDialog(ConfigForm::kModalCancel);
}

void Win32View::EndDialog(int modalResult) {
    ended_ = true;
    result_ = modalResult;
    // A handler run by a sent message does not return from GetMessage: wake the loop.
    if (HWND hwnd = hwnd_) PostMessageW(hwnd, WM_NULL, 0, 0);
}

void Win32View::HideDialog() {
    if (HWND hwnd = hwnd_) ShowWindow(hwnd, SW_HIDE);
}

void Win32View::ShowDialog() {
    if (HWND hwnd = hwnd_) ShowWindow(hwnd, SW_SHOW);
}

void Win32View::BringToFront() {
    HWND hwnd = hwnd_;
    if (!hwnd) return;
    BringWindowToTop(hwnd);
    SetForegroundWindow(hwnd);
}

void Win32View::FieldMenuBuilt() {
    // Worker thread: the interface thread takes the menu when it reads this message.
    if (HWND hwnd = hwnd_) PostMessageW(hwnd, kFieldMenuBuiltMessage, 0, 0);
}

void Win32View::PreviewReady() {
    // Worker thread: the interface thread takes the preview when it reads this message.
    if (HWND hwnd = hwnd_) PostMessageW(hwnd, kPreviewReadyMessage, 0, 0);
}

void Win32View::ShowCommentWindow(CommentForm& form) {
    HWND hwnd = hwnd_;
    RunCommentEditor(hwnd ? hwnd : owner_, form);
}

}  // namespace fs::win32view
