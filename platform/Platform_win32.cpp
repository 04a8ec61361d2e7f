// Windows implementation of the platform layer (ANSI API throughout).
#include "Platform.h"
#include "PlatformFaults.h"
#include "PlatformInternal.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

// <windows.h> maps these names to their ANSI forms; ours are our own.
#undef IsCharAlpha

#include <atomic>

namespace plat {

char PathDelim() { return '\\'; }

bool IsAbsolutePath(const std::string& path) {
    return path.find(":\\") != std::string::npos || path.rfind("\\\\", 0) == 0;
}

LibHandle LoadLib(const std::string& path) {
    if (path.empty()) return nullptr;
    // No "insert a disk" or "bad image" boxes while a host waits for us.
    UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE h = LoadLibraryA(path.c_str());
    SetErrorMode(old);
    return reinterpret_cast<LibHandle>(h);
}

void* LibSymbol(LibHandle lib, const char* name) {
    if (!lib) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(lib), name));
}

void FreeLib(LibHandle lib) {
    if (lib) FreeLibrary(static_cast<HMODULE>(lib));
}

static std::string ModuleFileName(HMODULE h) {
    char buf[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(h, buf, sizeof buf);
    if (n == 0 || n >= sizeof buf) return std::string();
    return std::string(buf, n);
}

std::string ModulePath() {
    HMODULE h = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&ModulePath), &h))
        return HostProgramPath();
    return ModuleFileName(h);
}

std::string HostProgramPath() { return ModuleFileName(nullptr); }

void* ProgramSymbol(const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), name));
}

std::string GetEnv(const std::string& name) {
    if (name.empty()) return std::string();
    DWORD n = GetEnvironmentVariableA(name.c_str(), nullptr, 0);
    if (n == 0) return std::string();
    std::string v(n, '\0');
    DWORD got = GetEnvironmentVariableA(name.c_str(), &v[0], n);
    v.resize(got < n ? got : 0);
    return v;
}

static DWORD Attributes(const std::string& path) {
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path.c_str());
}

bool FileExists(const std::string& path) {
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsReadOnly(const std::string& path) {
    DWORD a = Attributes(path);
    return a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_READONLY);
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    out.clear();
    if (path.empty()) return false;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    char buf[65536];
    DWORD got = 0;
    bool ok = true;
    for (;;) {
        if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        out.append(buf, got);
    }
    CloseHandle(h);
    return ok;
}

static std::string LastErrorText() {
    char buf[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             GetLastError(), 0, buf, sizeof buf, nullptr);
    while (n > 0 && (buf[n - 1] == '\r' || buf[n - 1] == '\n' || buf[n - 1] == ' ')) --n;
    return n ? std::string(buf, n) : std::string("system error");
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& error,
                     WriteFailure* failure) {
    static std::atomic<unsigned> counter{0};
    auto fail = [&](WriteFailure kind, const char* what) {
        error = std::string(what) + " " + path + ": " + LastErrorText();
        if (failure) *failure = kind;
        return false;
    };
    if (failure) *failure = WriteFailure::None;
    const DWORD attrs = GetFileAttributesA(path.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES &&
        (attrs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return fail(WriteFailure::Create, "Cannot replace file");
    }
    std::string tmp = path + ".~" + std::to_string(GetCurrentProcessId()) + "_" +
                      std::to_string(counter++);
    HANDLE h = WriteStepRefused(WriteStep::Create, path)
                   ? INVALID_HANDLE_VALUE
                   : CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(WriteFailure::Create, "Cannot create file");
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        DWORD chunk = DWORD(bytes.size() - done > (1u << 30) ? (1u << 30) : bytes.size() - done);
        DWORD written = 0;
        if (WriteStepRefused(WriteStep::Write, path) ||
            !WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            ok = false;
            break;
        }
        done += written;
    }
    if (ok) ok = FlushFileBuffers(h) != 0;
    if (!ok) fail(WriteFailure::Write, "Cannot write file");
    CloseHandle(h);
    if (ok && (WriteStepRefused(WriteStep::Replace, path) ||
               !MoveFileExA(tmp.c_str(), path.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)))
        ok = fail(WriteFailure::Create, "Cannot replace file");
    if (!ok) DeleteFileA(tmp.c_str());
    return ok;
}

std::vector<DirEntry> ListDirectory(const std::string& folder, const std::string& mask,
                                    unsigned attrs, bool /*kindsOnly*/) {
    std::vector<DirEntry> result;
    std::string base = folder;
    if (!base.empty() && base.back() != '\\' && base.back() != ':') base += '\\';
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((base + mask).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return result;
    do {
        std::string name = fd.cFileName;
        if (name == "." || name == "..") continue;
        DirEntry e;
        e.name = name;
        e.isDirectory = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        e.hidden = (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
        e.system = (fd.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0;
        e.readOnly = (fd.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        e.size = e.isDirectory ? 0 : (uint64_t(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
        if (PassesAttributeFilter(e, attrs)) result.push_back(std::move(e));
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return result;
}

void ReleaseFreeMemory() { HeapCompact(GetProcessHeap(), 0); }

std::string ShortPathName(const std::string& path) {
    if (path.empty()) return std::string();
    char buf[MAX_PATH * 4];
    DWORD n = GetShortPathNameA(path.c_str(), buf, sizeof buf);
    if (n == 0 || n >= sizeof buf) return std::string();
    return std::string(buf, n);
}

std::string ShortEntryName(const std::string& path) {
    if (path.empty()) return std::string();
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(path.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    FindClose(h);
    return fd.cAlternateFileName;
}

static char LocaleChar(LCTYPE type, char fallback) {
    char buf[8];
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buf, sizeof buf) > 1 ? buf[0] : fallback;
}

char DateSeparator() {
    static const char c = LocaleChar(LOCALE_SDATE, '/');
    return c;
}
char TimeSeparator() {
    static const char c = LocaleChar(LOCALE_STIME, ':');
    return c;
}
char DecimalSeparator() {
    static const char c = LocaleChar(LOCALE_SDECIMAL, '.');
    return c;
}

bool IsCharAlpha(unsigned char c) { return IsCharAlphaA(char(c)) != 0; }

bool FileTimeToLocal(uint64_t fileTime, LocalDateTime& out) {
    FILETIME utc, local;
    utc.dwLowDateTime = DWORD(fileTime & 0xFFFFFFFFu);
    utc.dwHighDateTime = DWORD(fileTime >> 32);
    SYSTEMTIME st;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st)) return false;
    out = {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
    return true;
}

int SystemMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return MessageBoxA(GetActiveWindow(), text.c_str(), caption.c_str(), flags);
}

bool SystemChooseFolder(const std::string& caption, std::string& folder) {
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    BROWSEINFOA bi{};
    bi.hwndOwner = GetActiveWindow();
    bi.lpszTitle = caption.c_str();
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    bool chosen = false;
    if (PIDLIST_ABSOLUTE pidl = SHBrowseForFolderA(&bi)) {
        char buf[MAX_PATH];
        if (SHGetPathFromIDListA(pidl, buf)) {
            folder = buf;
            chosen = true;
        }
        CoTaskMemFree(pidl);
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return chosen;
}

}  // namespace plat

// ---- clipboard and standard streams -------------------------------------------------

#include <cstring>

namespace plat {

bool SetClipboardText(const std::string& text, std::string& error) {
    const size_t length = std::strlen(text.c_str());  // CF_TEXT ends at the first NUL
    // The clipboard takes data only from an owner window; a console program has none,
    // so a message-only window stands in for the moment.
    HWND owner = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    // Another program may hold the clipboard for a moment.
    bool opened = false;
    for (int attempt = 0; attempt < 20 && !(opened = OpenClipboard(owner) != 0); ++attempt) Sleep(25);
    if (!opened) {
        error = "Cannot open the clipboard: " + LastErrorText();
        if (owner) DestroyWindow(owner);
        return false;
    }
    bool ok = false;
    if (!EmptyClipboard()) {
        error = "Cannot empty the clipboard: " + LastErrorText();
    } else if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, length + 1)) {
        if (char* p = static_cast<char*>(GlobalLock(memory))) {
            std::memcpy(p, text.c_str(), length + 1);
            GlobalUnlock(memory);
            ok = SetClipboardData(CF_TEXT, memory) != nullptr;
        }
        if (!ok) {
            error = "Cannot put the text on the clipboard: " + LastErrorText();
            GlobalFree(memory);  // still ours: the clipboard did not take it
        }
    } else {
        error = "Cannot allocate memory for the clipboard: " + LastErrorText();
    }
    CloseClipboard();
    if (owner) DestroyWindow(owner);
    return ok;
}

bool ReadStandardInput(std::string& out) {
    out.clear();
    HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) return false;
    char buf[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h, buf, sizeof buf, &got, nullptr))
            return GetLastError() == ERROR_BROKEN_PIPE;  // the writer closed its end
        if (got == 0) return true;
        out.append(buf, got);
    }
}

bool WriteStandardOutput(std::string_view bytes) {
    HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD chunk = DWORD(bytes.size() - done > (1u << 30) ? (1u << 30) : bytes.size() - done);
        DWORD written = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

}  // namespace plat

// ---- file chooser and shell open -------------------------------------------------------

#include <commdlg.h>
#include <shellapi.h>

namespace plat {

bool SystemChooseFile(const std::string& filter, const std::string& initialFolder,
                      std::string& path) {
    // The dialog wants the pairs separated by NULs and the list ended by two.
    std::string pairs = filter;
    for (char& c : pairs)
        if (c == '|') c = '\0';
    pairs.append(2, '\0');
    std::string folder;
    if (!initialFolder.empty()) {
        const DWORD needed = ExpandEnvironmentStringsA(initialFolder.c_str(), nullptr, 0);
        if (needed > 0) {
            folder.resize(needed);
            const DWORD got = ExpandEnvironmentStringsA(initialFolder.c_str(), &folder[0], needed);
            folder.resize(got > 0 ? got - 1 : 0);
        }
    }
    char file[MAX_PATH] = {0};
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = pairs.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    // The host's current folder belongs to the host: the dialog must not move it.
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameA(&ofn)) return false;
    path = file;
    return true;
}

bool SystemShellOpen(const std::string& target) {
    HINSTANCE result =
        ShellExecuteA(GetActiveWindow(), "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace plat
