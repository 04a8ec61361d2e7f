// Driving the configuration dialog on a real screen, as a user and a host would: the
// built plug-in loaded through the real loader, a host window that owns the dialog,
// and a second thread that finds the dialog's windows and works them with window
// messages while ConfigurePacker runs its modal loop on the host's thread.
#pragma once

#include "HostHarness.h"
#include "Profile.h"
#include "TestSupport.h"
#include "Win32View_Ids.h"

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fstest::gui {

using namespace fs::win32view;

// Windows appear and change on another thread: wait for a condition, up to a
// generous deadline, looking again every few milliseconds.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The dialog's windows are wide ones; texts here are UTF-8, as in the plug-in.
inline std::wstring Wide(const std::string& utf8) {
    const std::u16string w = Utf16(utf8);
    return std::wstring(w.begin(), w.end());
}
inline std::string Utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 1), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

inline std::string Text(HWND hwnd) {
    wchar_t buffer[4096] = {};
    SendMessageW(hwnd, WM_GETTEXT, 4096, LPARAM(buffer));
    return Utf8(buffer);
}

inline std::string ClassOf(HWND hwnd) {
    char buffer[256] = {};
    GetClassNameA(hwnd, buffer, sizeof buffer);
    return buffer;
}

// Visits windows until `visit` says stop; the callback is a plain function, as the
// system's standard-call convention on 32-bit Windows requires.
using WindowVisitor = std::function<bool(HWND)>;  // false: stop
inline BOOL CALLBACK VisitWindow(HWND hwnd, LPARAM visitor) {
    return (*reinterpret_cast<const WindowVisitor*>(visitor))(hwnd) ? TRUE : FALSE;
}
inline void EachChild(HWND root, const WindowVisitor& visit) {
    EnumChildWindows(root, VisitWindow, reinterpret_cast<LPARAM>(&visit));
}
// The top-level windows of a thread, hidden ones included.
inline void EachThreadWindow(DWORD thread, const WindowVisitor& visit) {
    EnumThreadWindows(thread, VisitWindow, reinterpret_cast<LPARAM>(&visit));
}

// The descendant of `root` that carries the control identifier `id`.
inline HWND Control(HWND root, int id) {
    HWND found = nullptr;
    EachChild(root, [&](HWND hwnd) {
        if (GetDlgCtrlID(hwnd) != id) return true;
        found = hwnd;
        return false;
    });
    return found;
}

// A visible top-level window of the thread with this window class and, when given, a
// caption that starts with `captionStart`.
inline HWND ThreadWindow(DWORD thread, const std::string& windowClass,
                         const std::string& captionStart = "") {
    HWND found = nullptr;
    EachThreadWindow(thread, [&](HWND hwnd) {
        if (!IsWindowVisible(hwnd) || ClassOf(hwnd) != windowClass) return true;
        if (Text(hwnd).compare(0, captionStart.size(), captionStart) != 0) return true;
        found = hwnd;
        return false;
    });
    return found;
}

// The pop-up menus on screen, a submenu for each level unfolded.
inline std::vector<HWND> Menus(DWORD thread) {
    std::vector<HWND> menus;
    EachThreadWindow(thread, [&](HWND hwnd) {
        if (IsWindowVisible(hwnd) && ClassOf(hwnd) == "#32768") menus.push_back(hwnd);
        return true;
    });
    return menus;
}

inline std::vector<std::string> ListItems(HWND list, bool combo = false) {
    const UINT count = combo ? CB_GETCOUNT : LB_GETCOUNT;
    const UINT length = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    const UINT text = combo ? CB_GETLBTEXT : LB_GETTEXT;
    std::vector<std::string> items;
    const int n = int(SendMessageW(list, count, 0, 0));
    for (int i = 0; i < n; ++i) {
        std::wstring item(size_t(SendMessageW(list, length, WPARAM(i), 0)) + 1, L'\0');
        SendMessageW(list, text, WPARAM(i), LPARAM(&item[0]));
        items.push_back(Utf8(item.c_str()));
    }
    return items;
}

inline int IndexOf(const std::vector<std::string>& items, const std::string& item) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == item) return int(i);
    return -1;
}

// The chooser's entry for a shipped language file: the file, then its language's name.
inline std::string LanguageEntry(const std::string& file) {
    return file + " (" + profile::ReadString(BinFile("Lng\\" + file), "Translation", "Language", "<missing>") + ")";
}

// ---- what a user does ---------------------------------------------------------------

// A click that returns once the dialog has handled it.
inline void Click(HWND button) { SendMessageA(button, BM_CLICK, 0, 0); }
// A click whose handler opens a window of its own (a menu, the comment editor):
// handed over without waiting.
inline void ClickLater(HWND button) { PostMessageA(button, BM_CLICK, 0, 0); }

// Text typed key by key.
inline void Type(HWND edit, const std::string& text) {
    for (wchar_t c : Wide(text)) SendMessageW(edit, WM_CHAR, WPARAM(c), 1);
}
// Text put into an edit box at once; the box reports the change itself.
inline void Replace(HWND edit, const std::string& text) {
    SendMessageW(edit, WM_SETTEXT, 0, LPARAM(Wide(text).c_str()));
}

inline void Select(HWND list, int index) {
    SendMessageA(list, LB_SETCURSEL, WPARAM(index), 0);
    SendMessageA(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                 LPARAM(list));
}

inline void SelectInCombo(HWND combo, int index) {
    SendMessageA(combo, CB_SETCURSEL, WPARAM(index), 0);
    SendMessageA(GetParent(combo), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), LPARAM(combo));
}

// A mouse click on a page's tab.
inline void ClickTab(HWND tabs, int index) {
    RECT item{};
    SendMessageA(tabs, TCM_GETITEMRECT, WPARAM(index), LPARAM(&item));
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    SendMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(tabs, WM_LBUTTONUP, 0, at);
}

// A real click of the mouse's left button at a point of the screen. The pointer is
// put there first and the click waits until the system reports it there, so whoever
// asks where the mouse is during the click gets that point.
inline void MouseClick(POINT at) {
    SetCursorPos(at.x, at.y);
    WaitUntil([&] {
        POINT now{};
        return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
    });
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input[3] = {};
    for (INPUT& i : input) {
        i.type = INPUT_MOUSE;
        i.mi.dx = LONG((at.x * 65535 + width / 2) / (width - 1));
        i.mi.dy = LONG((at.y * 65535 + height / 2) / (height - 1));
        i.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    }
    input[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    input[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    SendInput(3, input, sizeof(INPUT));
}

inline POINT CentreOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The centre of an entry of a pop-up menu on screen, which a click chooses or opens.
inline POINT MenuEntry(HMENU menu, int index) {
    RECT r{};
    GetMenuItemRect(nullptr, menu, UINT(index), &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A key press on whatever has the keyboard focus in that thread.
inline void PressKey(DWORD thread, HWND fallback, WPARAM key) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    HWND target = fallback;
    if (GetGUIThreadInfo(thread, &info) && info.hwndFocus) target = info.hwndFocus;
    PostMessageA(target, WM_KEYDOWN, key, 1);
    PostMessageA(target, WM_KEYUP, key, LPARAM(0xC0000001));
}

// The background brush colour a control asks its parent for.
inline COLORREF Background(HWND control, UINT message = WM_CTLCOLOREDIT) {
    HDC dc = GetDC(control);
    const auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(GetParent(control), message, WPARAM(dc), LPARAM(control)));
    ReleaseDC(control, dc);
    LOGBRUSH logBrush{};
    if (!brush || !GetObjectA(brush, sizeof logBrush, &logBrush)) return CLR_INVALID;
    return logBrush.lbColor;
}

// A control's rectangle in its parent's client coordinates.
inline RECT PlaceInParent(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

inline int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// The screen inside `area`, as a 24-bit BMP.
inline std::string Capture(const RECT& area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as BMP files store rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY | CAPTUREBLT);
    GdiFlush();
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    const size_t size = stride * size_t(height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = DWORD(file.bfOffBits + size);
    std::string bmp(reinterpret_cast<const char*>(&file), sizeof file);
    bmp.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    bmp.append(static_cast<const char*>(bits), size);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bmp;
}

// The screen inside `area` once it has stopped changing: the windows have painted.
inline std::string SettledCapture(const RECT& area) {
    std::string last = Capture(area);
    int stable = 0;
    WaitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            std::string now = Capture(area);
            stable = now == last ? stable + 1 : 0;
            last = std::move(now);
            return stable >= 2;
        },
        std::chrono::seconds(10));
    return last;
}

// ---- the host ------------------------------------------------------------------------

// A main window standing in for the file manager's, owner of the dialog.
class HostWindow {
public:
    HostWindow() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "FieldscribeTestHost";
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassA(&windowClass);
        hwnd_ = CreateWindowExA(0, "FieldscribeTestHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                0, 0, 900, 700, nullptr, nullptr, GetModuleHandleA(nullptr),
                                nullptr);
    }
    ~HostWindow() { DestroyWindow(hwnd_); }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    HWND hwnd() const { return hwnd_; }

private:
    HWND hwnd_;
};

// Runs ConfigurePacker over the host window on this thread and plays `story` on a
// second thread against the dialog once it is on screen. Whatever the story leaves
// open is closed, so a failed story never hangs the host. False when no dialog came.
inline bool RunDialog(PluginHost& plugin, HostWindow& host,
                      const std::function<void(HWND dialog, DWORD uiThread)>& story) {
    const DWORD uiThread = GetCurrentThreadId();
    std::atomic<bool> returned{false};
    bool appeared = false;
    std::thread player([&] {
        HWND dialog = nullptr;
        appeared = WaitUntil([&] {
            dialog = ThreadWindow(uiThread, "#32770", kDialogCaption);
            return (dialog && GetWindow(dialog, GW_OWNER) == host.hwnd()) || returned.load();
        }) && dialog && !returned.load();
        if (appeared) story(dialog, uiThread);
        while (!WaitUntil([&] { return returned.load(); }, std::chrono::seconds(5))) {
            EachThreadWindow(uiThread, [&](HWND hwnd) {
                if (hwnd != host.hwnd() && IsWindowVisible(hwnd)) PostMessageA(hwnd, WM_CLOSE, 0, 0);
                return true;
            });
        }
    });
    plugin.ConfigurePacker(host.hwnd(), nullptr);
    returned = true;
    player.join();
    return appeared;
}

}  // namespace fstest::gui
