// The comment editor on screen: a small modal window with a memo that wraps at its
// width, a confirm and a cancel button.
#include "Win32View.h"

namespace fs::win32view {

namespace {

struct CommentWindow {
    CommentForm* form;
    HWND memo = nullptr;
};

int Scaled(int pixels) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return MulDiv(pixels, dpi > 0 ? dpi : 96, 96);
}

// The lines as the memo shows them: a long line it wrapped counts as several. A last
// empty line (the text ends with a line break) is not a line of its own.
StringList DisplayedLines(HWND memo) {
    StringList lines;
    const int count = int(SendMessageW(memo, EM_GETLINECOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const int start = int(SendMessageW(memo, EM_LINEINDEX, WPARAM(i), 0));
        const int length = int(SendMessageW(memo, EM_LINELENGTH, WPARAM(start), 0));
        // EM_GETLINE takes the buffer's size (in characters) in its first word and
        // writes no terminator.
        std::wstring line(size_t(length) + 2, L'\0');
        *reinterpret_cast<WORD*>(&line[0]) = WORD(line.size());
        const int got = int(SendMessageW(memo, EM_GETLINE, WPARAM(i), LPARAM(&line[0])));
        line.resize(size_t(got > 0 ? got : 0));
        lines.push_back(FromWide(line));
    }
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

HWND AddControl(HWND dialog, const wchar_t* windowClass, const std::string& text, DWORD style,
                DWORD exStyle, int id, int x, int y, int w, int h) {
    HWND control = CreateWindowExW(exStyle, windowClass, ToWide(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                                   Scaled(x), Scaled(y), Scaled(w), Scaled(h), dialog,
                                   reinterpret_cast<HMENU>(INT_PTR(id)), ThisModule(), nullptr);
    SendMessageW(control, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
    return control;
}

// Client 317 x 50 at 96 DPI, centred on the window that opened it.
void PlaceEditor(HWND dialog) {
    RECT outer{0, 0, Scaled(317), Scaled(50)};
    AdjustWindowRectEx(&outer, DWORD(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongW(dialog, GWL_EXSTYLE)));
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (HWND owner = GetWindow(dialog, GW_OWNER)) GetWindowRect(owner, &around);
    SetWindowPos(dialog, nullptr, (around.left + around.right - width) / 2,
                 (around.top + around.bottom - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK CommentEditorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* editor = reinterpret_cast<CommentWindow*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        const CommentForm& form = *editor->form;
        SetWindowTextW(dialog, ToWide(form.Caption).c_str());
        // Enter starts a new line; Escape reaches the dialog as a cancel.
        editor->memo = AddControl(dialog, L"EDIT", form.CommentText,
                                  WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL,
                                  WS_EX_CLIENTEDGE, kCommentMemoId, -2, 0, 256, 49);
        AddControl(dialog, L"BUTTON", form.AcceptCaption, WS_TABSTOP | BS_PUSHBUTTON, 0, IDOK,
                   255, 1, 62, 22);
        AddControl(dialog, L"BUTTON", form.CancelCaption, WS_TABSTOP | BS_PUSHBUTTON, 0,
                   IDCANCEL, 255, 25, 62, 25);
        PlaceEditor(dialog);
        SetFocus(editor->memo);
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    auto* editor = reinterpret_cast<CommentWindow*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!editor) return FALSE;
    switch (LOWORD(wParam)) {
        case IDOK:
            editor->form->AcceptClick(DisplayedLines(editor->memo));
            ::EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            editor->form->CancelClick();
            ::EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void RunCommentEditor(HWND owner, CommentForm& form) {
    CommentWindow editor{&form};
    // A single fixed border with a caption and no border icons.
    const std::vector<DWORD> frame = DialogTemplate(WS_POPUP | WS_CAPTION | DS_SETFONT, 0,
                                                    L"MS Sans Serif", 8);
    DialogBoxIndirectParamW(ThisModule(),
                            reinterpret_cast<LPCDLGTEMPLATEW>(frame.data()), owner,
                            CommentEditorProc, reinterpret_cast<LPARAM>(&editor));
    if (!form.Closed) form.CancelClick();
}

}  // namespace fs::win32view
