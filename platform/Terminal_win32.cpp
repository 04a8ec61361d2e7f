// Windows: standard error as a console whose last line a program may rewrite. The
// console takes the terminal's control sequences once asked to (Windows 10 and
// later); an older console, a file or a pipe is not such a terminal.
#include "Terminal.h"
#include "TextCodec.h"

#include <windows.h>

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace plat {

namespace {
HANDLE StandardError() {
    const HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}
}  // namespace

bool StandardErrorIsTerminal() {
    const HANDLE h = StandardError();
    DWORD mode = 0;
    if (!h || !GetConsoleMode(h, &mode)) return false;
    if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
    return SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

size_t StandardErrorColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    const HANDLE h = StandardError();
    if (!h || !GetConsoleScreenBufferInfo(h, &info)) return 0;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? size_t(columns) : 0;
}

namespace {
// A handle that leads somewhere: a console, a file, a pipe or a device.
bool Leads(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h != INVALID_HANDLE_VALUE && h != nullptr && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

bool WriteConsoleText(HANDLE h, std::string_view text) {
    if (!h) return false;
    const std::u16string wide = Utf8ToUtf16(text);
    size_t done = 0;
    while (done < wide.size()) {
        DWORD written = 0;
        const DWORD chunk = DWORD(wide.size() - done > 8192 ? 8192 : wide.size() - done);
        if (!WriteConsoleW(h, wide.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}
}  // namespace

// Wide characters, so that a name in any script shows as it is, whatever the
// console's code page.
bool WriteTerminal(std::string_view text) { return WriteConsoleText(StandardError(), text); }

bool StandardStreamsOpen() { return Leads(STD_OUTPUT_HANDLE) || Leads(STD_ERROR_HANDLE); }

bool StandardOutputIsConsole() {
    const HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode);
}

bool WriteStandardOutputConsole(std::string_view text) {
    const HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    return WriteConsoleText(h == INVALID_HANDLE_VALUE ? nullptr : h, text);
}

}  // namespace plat
