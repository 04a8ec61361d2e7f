// Windows: symbolic links, folder identities, the 64-bit plug-in of a pair and
// stream redirection.
#include "Platform.h"
#include "PathWide_win32.h"

#include <windows.h>

#include <cstdio>
#include <io.h>

namespace plat {

// Gives back the path unchanged unless it names a reparse point that can be opened. Otherwise it
// gives the normalized drive-letter path of what the link finally leads to. Access 0 with backup
// semantics also lets a folder be opened.
std::string ResolveLinkTarget(const std::string& path) {
    const std::wstring wide = WidePath(path);
    const DWORD attrs = GetFileAttributesW(wide.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
    HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return path;
    std::wstring buf(32768, L'\0');
    const DWORD n = GetFinalPathNameByHandleW(h, &buf[0], DWORD(buf.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(h);
    // The call returns the needed size when the buffer is too small, so n >= size is also treated
    // as failure.
    if (n == 0 || n >= buf.size()) return path;
    buf.resize(n);
    return PlainPath(buf);
}

bool GetFolderId(const std::string& folder, FolderId& id) {
    // An empty folder name stands for the current folder.
    HANDLE h = CreateFileW(WidePath(folder.empty() ? "." : folder).c_str(), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    // A handle to a plain file yields false, not an identity.
    const bool ok = GetFileInformationByHandle(h, &info) != 0 &&
                    (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(h);
    if (!ok) return false;
    id.volume = info.dwVolumeSerialNumber;
    // The high and low index halves are joined into one number. With the volume serial, it names
    // the folder however it was reached.
    id.index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

std::string NativePluginPath(const std::string& path) {
    // Only 64-bit builds swap plug-ins, and only for names ending in ".wdx", in any case. For
    // example, "a.WDX" becomes "a.WDX64" if that exists and is not a folder.
    if (sizeof(void*) != 8 || path.size() < 4) return path;
    const std::string ext = path.substr(path.size() - 4);
    if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, ext.c_str(), 4, ".wdx", 4) != CSTR_EQUAL)
        return path;
    const std::string wide = path + "64";
    const DWORD attrs = GetFileAttributesW(WidePath(wide).c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_DIRECTORY)) return path;
    return wide;
}

// Both the C runtime's descriptor 1 and the process's standard output handle are
// switched: a plug-in may write through either.
StdoutToStderr::StdoutToStderr() {
    std::fflush(stdout);
    // The original handle is kept so Pause can put it back.
    saved_ = intptr_t(GetStdHandle(STD_OUTPUT_HANDLE));
    Resume();
}

StdoutToStderr::~StdoutToStderr() { Pause(); }

void StdoutToStderr::Pause() {
    if (!active_) return;
    // Buffered text is flushed first so it reaches the stream it was written for.
    std::fflush(stdout);
    SetStdHandle(STD_OUTPUT_HANDLE, HANDLE(saved_));
    if (savedFd_ >= 0) {
        _dup2(savedFd_, 1);
        _close(savedFd_);
        savedFd_ = -1;
    }
    active_ = false;
}

void StdoutToStderr::Resume() {
    if (active_) return;
    std::fflush(stdout);
    SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
    // If dup fails, descriptor 1 stays unchanged and Pause restores only the handle.
    savedFd_ = _dup(1);
    if (savedFd_ >= 0) _dup2(2, 1);
    active_ = true;
}

}  // namespace plat
