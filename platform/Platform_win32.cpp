// Windows implementation of the platform layer. Texts above this layer are UTF-8;
// every system call here takes the wide (UTF-16) form, converted at the call, so
// names outside the ANSI code page and paths past MAX_PATH work.
#include "Platform.h"
#include "PathWide_win32.h"
#include "PlatformFaults.h"
#include "PlatformInternal.h"
#include "DirectoryReader.h"
#include "TextCodec.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shellapi.h>

// <windows.h> maps these names to their ANSI forms; ours are our own.
#undef IsCharAlpha

#include <algorithm>
#include <atomic>

namespace plat {

// Relies on wchar_t being 16 bits wide on Windows, so the UTF-16 units from Utf8ToUtf16 are copied
// into the wstring unchanged.
std::wstring Widen(const std::string& text) {
    const std::u16string wide = Utf8ToUtf16(text);
    return std::wstring(reinterpret_cast<const wchar_t*>(wide.data()), wide.size());
}

std::string Narrow(const wchar_t* text, size_t length) {
    return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}
std::string Narrow(const std::wstring& text) { return Narrow(text.data(), text.size()); }
// A null pointer gives an empty string rather than reaching wcslen.
std::string Narrow(const wchar_t* text) { return text ? Narrow(text, wcslen(text)) : std::string(); }

// Paths from here on may be longer than MAX_PATH: such a path is made absolute and
// handed over in the "\\?\" form, which the system takes without the limit (and
// without normalising, hence the full path first). Short paths go as they are, so
// relative names keep their meaning.
constexpr size_t kShortPathLimit = MAX_PATH - 12;  // room for an 8.3 name inside a folder

// For example, a 300-character relative "a/b/…" becomes "\\?\C:\cur\a\b\…", and a long
// "\\server\share\…" becomes "\\?\UNC\server\share\…"; paths under 248 characters, or ones already
// carrying the prefix, come back only widened.
std::wstring WidePath(const std::string& path) {
    std::wstring w = Widen(path);
    if (w.size() < kShortPathLimit || w.rfind(L"\\\\?\\", 0) == 0) return w;
    // The prefixed form is not normalised by the system, so forward slashes must be turned into
    // backslashes before the prefix is added.
    for (wchar_t& c : w)
        if (c == L'/') c = L'\\';
    // The first call asks only for the size, which counts the terminating NUL.
    const DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
    if (n == 0) return w;
    std::wstring full(n, L'\0');
    const DWORD got = GetFullPathNameW(w.c_str(), n, &full[0], nullptr);
    // If the second call reports as much as the first one's size or more, the full form changed
    // between the calls (for instance the current folder moved); the plain wide path is then used
    // instead.
    if (got == 0 || got >= n) return w;
    full.resize(got);
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// The path as the user wrote it: without the prefix WidePath may have added.
std::string PlainPath(const std::wstring& path) {
    // "\\?\UNC\server\x" becomes "\\server\x": the eight prefix characters are dropped and the two
    // leading backslashes restored.
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return "\\\\" + Narrow(path.substr(8));
    if (path.rfind(L"\\\\?\\", 0) == 0) return Narrow(path.substr(4));
    return Narrow(path);
}

namespace {

}  // namespace

char PathDelim() { return '\\'; }

// True for any path that contains ":\" anywhere, or that starts with two backslashes; "C:foo" and
// "\foo" are therefore taken as relative.
bool IsAbsolutePath(const std::string& path) {
    return path.find(":\\") != std::string::npos || path.rfind("\\\\", 0) == 0;
}

LibHandle LoadLib(const std::string& path) {
    if (path.empty()) return nullptr;
    // No "insert a disk" or "bad image" boxes while a host waits for us.
    UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE h = LoadLibraryW(Widen(path).c_str());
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

// The buffer doubles from MAX_PATH while the name fills it exactly (a cut name), and the loop
// gives up with an empty string once the buffer has reached 32768 characters.
static std::string ModuleFileName(HMODULE h) {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(h, &buf[0], DWORD(buf.size()));
        if (n == 0) return std::string();
        if (n < buf.size()) return PlainPath(buf.substr(0, n));
        if (buf.size() >= 32768) return std::string();
        buf.resize(buf.size() * 2);
    }
}

// Asks for the module that holds this function's own code, so a library built from this file
// reports its own file rather than the host's. The unchanged-refcount flag means the handle needs
// no FreeLibrary afterwards.
std::string ModulePath() {
    HMODULE h = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ModulePath), &h))
        return HostProgramPath();
    return ModuleFileName(h);
}

std::string HostProgramPath() { return ModuleFileName(nullptr); }

// Looks the symbol up among the exports of the host executable, not this module.
void* ProgramSymbol(const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), name));
}

std::string GetEnv(const std::string& name) {
    if (name.empty()) return std::string();
    const std::wstring wide = Widen(name);
    // The first call returns the size needed, terminator included; zero means the variable is
    // unset or the call failed.
    DWORD n = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (n == 0) return std::string();
    std::wstring v(n, L'\0');
    DWORD got = GetEnvironmentVariableW(wide.c_str(), &v[0], n);
    // If the variable grew between the two calls, got is the new larger size rather than a length,
    // and the result is left empty.
    v.resize(got < n ? got : 0);
    return Narrow(v);
}

// An empty path is reported as missing without any system call.
static DWORD Attributes(const std::string& path) {
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(WidePath(path).c_str());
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
    // A path that cannot be read at all also counts as read-only.
    return a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_READONLY);
}

// Hands the file to block 64 KiB at a time until end of file; a block that returns false stops the
// read, and the result is then false, just as for an open or read failure.
bool ReadFileInBlocks(const std::string& path, const std::function<bool(std::string_view)>& block) {
    if (path.empty()) return false;
    // The wide share mode lets other processes write, rename or delete the file while it is being
    // read.
    HANDLE h = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    char buf[65536];
    DWORD got = 0;
    bool ok = true;
    while (ok) {
        if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        ok = block(std::string_view(buf, got));
    }
    CloseHandle(h);
    return ok;
}

InputFile::~InputFile() { Close(); }

void InputFile::Close() {
    // -1 marks a closed file; it is the same value as INVALID_HANDLE_VALUE.
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
}

bool InputFile::Open(const std::string& path) {
    // Any file already open is closed first, so a failed Open leaves the object closed.
    Close();
    if (path.empty()) return false;
    // A folder is opened only with backup semantics: without them the open fails.
    HANDLE h = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = reinterpret_cast<intptr_t>(h);
    return true;
}

// Returns the count of bytes read, 0 at end of file, or -1 when closed or on error.
long long InputFile::Read(char* buffer, size_t size) {
    if (handle_ == -1) return -1;
    DWORD got = 0;
    // A single request is capped at 1 GiB so that the size_t fits the DWORD that ReadFile takes.
    const DWORD ask = size > 0x40000000 ? 0x40000000 : DWORD(size);
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, ask, &got, nullptr)) return -1;
    return got;
}

// size is written only on success; folders, missing paths and empty paths give false.
bool FileSize(const std::string& path, uint64_t& size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() || !GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // The size comes as two 32-bit halves, high and low.
    size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

namespace {

// A name the system takes for a device in any folder, with any extension ("CON",
// "nul.txt", "COM1 "), or a path in the device space ("\\.\").
bool NamesDevice(const std::string& path) {
    // Checks each component of the path in turn, because a device name means the device in any
    // folder.
    if (path.rfind("\\\\.\\", 0) == 0 || path.rfind("//./", 0) == 0) return true;
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    size_t start = 0;
    // Using <= makes the last component get checked too, even when it is empty after a trailing
    // separator.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        // The base name ends at the first dot of the component, if there is one. For "dir/nul.txt"
        // the second component gives "nul", which the uppercasing below turns into "NUL", a match.
        std::string base = path.substr(start, std::min(path.find('.', start), end) - start);
        while (!base.empty() && (base.back() == ' ' || base.back() == ':')) base.pop_back();
        for (char& c : base) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        for (const char* device : kDevices)
            if (base == device) return true;
        // COM and LPT followed by a single digit, such as "lpt3.log", are devices too.
        if (base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) &&
            base[3] >= '0' && base[3] <= '9')
            return true;
        start = end + 1;
    }
    return false;
}

// The location of an open file or folder with every reparse point resolved.
std::wstring FinalPath(HANDLE h) {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        // The result carries the "\\?\" prefix; when the buffer is too small, n is the size needed
        // including the terminator, hence the n + 1 resize.
        const DWORD n = GetFinalPathNameByHandleW(h, &buf[0], DWORD(buf.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return std::wstring();
        if (n < buf.size()) return buf.substr(0, n);
        buf.resize(n + 1);
    }
}

// Only a missing file, missing folder or invalid name counts as NotFound; sharing, access and
// other errors count as Unreadable.
ContainedRead OpenFailure(DWORD err) {
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_INVALID_NAME
               ? ContainedRead::NotFound
               : ContainedRead::Unreadable;
}

}  // namespace

// Reads path into out only when it is a regular disk file whose resolved location lies under the
// resolved folder and whose size is no more than limit bytes; on any other result out is empty.
ContainedRead ReadFileInsideFolder(const std::string& folder, const std::string& path, size_t limit,
                                   std::string& out) {
    out.clear();
    if (path.empty()) return ContainedRead::NotFound;
    // Device names are turned away before any open, so that opening one cannot block or reach a
    // device.
    if (NamesDevice(path)) return ContainedRead::NotRegular;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // Opened with no access rights, only to learn its resolved path; an empty folder name stands
    // for the current one.
    HANDLE dir = CreateFileW(WidePath(folder.empty() ? "." : folder).c_str(), 0, share, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (dir == INVALID_HANDLE_VALUE) return ContainedRead::NotFound;
    std::wstring realFolder = FinalPath(dir);
    CloseHandle(dir);
    if (realFolder.empty()) return ContainedRead::Unreadable;
    // The trailing backslash keeps "C:\data" from counting as the parent of "C:\database\x".
    if (realFolder.back() != L'\\') realFolder += L'\\';
    // Backup semantics let a folder open too, so that it is told apart from a missing file.
    HANDLE h = CreateFileW(WidePath(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return OpenFailure(GetLastError());
    ContainedRead result = ContainedRead::Read;
    BY_HANDLE_FILE_INFORMATION info;
    // Pipes, consoles and character devices are rejected before their contents are looked at.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        result = ContainedRead::NotRegular;
    } else if (!GetFileInformationByHandle(h, &info)) {
        result = ContainedRead::Unreadable;
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        result = ContainedRead::NotRegular;
    } else {
        // Both paths come from FinalPath with the same flags, so links and junctions are resolved
        // on both sides. The comparison ignores case, and a path no longer than the folder cannot
        // lie inside it.
        const std::wstring real = FinalPath(h);
        if (real.size() <= realFolder.size() ||
            CompareStringOrdinal(real.c_str(), int(realFolder.size()), realFolder.c_str(), int(realFolder.size()),
                                 TRUE) != CSTR_EQUAL)
            result = ContainedRead::Outside;
    }
    char buf[65536];
    while (result == ContainedRead::Read) {
        // One byte past the limit tells a file that is too large, whatever its size says.
        const DWORD want = DWORD(std::min(sizeof buf, limit + 1 - out.size()));
        DWORD got = 0;
        if (!ReadFile(h, buf, want, &got, nullptr)) result = ContainedRead::Unreadable;
        else if (got == 0) break;
        else out.append(buf, got);
        if (out.size() > limit) result = ContainedRead::TooLarge;
    }
    CloseHandle(h);
    // Partial contents are never handed back on failure.
    if (result != ContainedRead::Read) out.clear();
    return result;
}

// Must be called before anything else resets the thread's last error; trailing CR, LF and spaces
// from the system text are trimmed.
static std::string LastErrorText() {
    wchar_t buf[512];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             GetLastError(), 0, buf, 512, nullptr);
    while (n > 0 && (buf[n - 1] == L'\r' || buf[n - 1] == L'\n' || buf[n - 1] == L' ')) --n;
    return n ? Narrow(buf, n) : std::string("system error");
}

namespace {

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The full form of a path, so a later change of the current folder cannot move it.
std::string FullPath(const std::string& path) {
    const std::wstring wide = Widen(path);
    const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    // On any failure the path comes back unchanged.
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    const DWORD got = GetFullPathNameW(wide.c_str(), n, &full[0], nullptr);
    if (got == 0 || got >= n) return path;
    full.resize(got);
    return Narrow(full);
}

}  // namespace

uint32_t CurrentProcessId() { return uint32_t(GetCurrentProcessId()); }

// A pid that matches no process makes OpenProcess fail with ERROR_INVALID_PARAMETER, which counts
// as gone; other failures, such as access denied, count as still running.
bool ProcessIsGone(uint32_t pid) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
    // A zero timeout only tests whether the process has signalled its end; it never waits.
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// A writer keeps its temporary file open without sharing it for deletion, so the
// system refuses to remove it while that writer lives, wherever it runs.
void RemoveAbandonedFile(const std::string& path) { DeleteFileW(WidePath(path).c_str()); }

// The file is marked for deletion through the writer's own handle (the writer does
// not share it for deletion by name), and goes when the process ends and the handle
// with it.
void DiscardTemporaryFile(const std::string& temp, intptr_t handle) {
    // When the mark succeeds the handle is deliberately left open: the file goes when the handle
    // closes. Otherwise the handle is closed and the file removed by name.
    if (AsHandle(handle) != INVALID_HANDLE_VALUE) {
        FILE_DISPOSITION_INFO dispose = {TRUE};
        if (SetFileInformationByHandle(AsHandle(handle), FileDispositionInfo, &dispose, sizeof dispose)) return;
        CloseHandle(AsHandle(handle));
    }
    DeleteFileW(WidePath(temp).c_str());
}

AtomicFileWriter::~AtomicFileWriter() { Abort(); }

bool AtomicFileWriter::IsOpen() const { return AsHandle(handle_) != INVALID_HANDLE_VALUE; }

// Closing, deleting the temporary file and unregistering all happen under the open-writers lock;
// it can be called repeatedly, and the destructor calls it.
void AtomicFileWriter::Abort() {
    const auto hold = LockOpenWriters();
    if (IsOpen()) CloseHandle(AsHandle(handle_));
    handle_ = reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE);
    if (!temp_.empty()) DeleteFileW(WidePath(temp_).c_str());
    temp_.clear();
    RemoveOpenWriter(this);
}

bool AtomicFileWriter::Open(const std::string& requested, std::string& error,
                            WriteFailure* failure) {
    Begin(requested, failure);
    // The target is fixed as a full path here, so a later change of the current folder cannot
    // redirect Commit.
    target_ = path_.empty() ? path_ : FullPath(path_);
    const DWORD attrs = GetFileAttributesW(WidePath(target_).c_str());
    // A read-only file or a folder at the target is refused before any temporary file is made;
    // ERROR_ACCESS_DENIED is set so that LastErrorText describes that refusal.
    if (attrs != INVALID_FILE_ATTRIBUTES &&
        (attrs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return Fail(WriteFailure::Create, "Cannot replace file", LastErrorText(), error, failure);
    }
    RemoveStaleTemporaryFiles(target_);
    HANDLE h = INVALID_HANDLE_VALUE;
    std::string reason;
    {
        const auto hold = LockOpenWriters();
        if (!WriteStepRefused(WriteStep::Create, path_)) {
            // A name already taken (left by an earlier process that had our id) is passed by.
            std::string temp = TemporaryPathBeside(target_);
            // Share mode 0 keeps the temporary file from being deleted by name while this writer
            // lives, and DELETE access lets DiscardTemporaryFile mark it through the handle.
            // CREATE_NEW fails on an existing name, and a fresh name is tried, 101 attempts in
            // all.
            for (int attempt = 0;
                 (h = CreateFileW(WidePath(temp).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr)) == INVALID_HANDLE_VALUE &&
                 GetLastError() == ERROR_FILE_EXISTS && attempt < 100;
                 ++attempt)
                temp = TemporaryPathBeside(target_);
            if (h != INVALID_HANDLE_VALUE) {
                handle_ = reinterpret_cast<intptr_t>(h);
                temp_ = temp;
                AddOpenWriter(this);
            }
        }
        // The error text is taken inside the block, before unlocking can change the last error.
        if (h == INVALID_HANDLE_VALUE) reason = LastErrorText();
    }
    if (h == INVALID_HANDLE_VALUE) return Fail(WriteFailure::Create, "Cannot create file", reason, error, failure);
    return true;
}

bool AtomicFileWriter::Write(std::string_view bytes, std::string& error, WriteFailure* failure) {
    if (!IsOpen()) return NotOpen(error, failure);
    // Clears any earlier failure code before this call.
    if (failure) *failure = WriteFailure::None;
    size_t done = 0;
    while (done < bytes.size()) {
        // One call takes at most a DWORD's worth; 1 GiB keeps well inside it.
        const DWORD chunk = DWORD(bytes.size() - done > (1u << 30) ? (1u << 30) : bytes.size() - done);
        DWORD written = 0;
        if (WriteStepRefused(WriteStep::Write, path_) ||
            !WriteFile(AsHandle(handle_), bytes.data() + done, chunk, &written, nullptr) ||
            written == 0)
            return Fail(WriteFailure::Write, "Cannot write file", LastErrorText(), error, failure);
        done += written;
    }
    // Counted only once the whole buffer is written.
    written_ += bytes.size();
    return true;
}

bool AtomicFileWriter::Commit(std::string& error, WriteFailure* failure) {
    if (!IsOpen()) return NotOpen(error, failure);
    if (failure) *failure = WriteFailure::None;
    const HANDLE h = AsHandle(handle_);
    // Data reaches the disk before the rename, so the target never names a file whose contents are
    // still unwritten.
    const bool flushed = FlushFileBuffers(h) != 0;
    std::string reason = flushed ? std::string() : LastErrorText();
    bool replaced = false;
    {
        const auto hold = LockOpenWriters();
        // The handle is closed whether or not the flush worked, because the rename needs the file
        // closed.
        CloseHandle(h);
        handle_ = reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE);
        if (flushed) {
            // MOVEFILE_REPLACE_EXISTING swaps in the new file over the old one; write-through
            // makes the call return only after the move is flushed.
            replaced = !WriteStepRefused(WriteStep::Replace, path_) &&
                       MoveFileExW(WidePath(temp_).c_str(), WidePath(target_).c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
            if (!replaced) reason = LastErrorText();
        }
        // After a failed replace, temp_ and the registration stay, so Abort (or the destructor)
        // still deletes the temporary file.
        if (replaced) {
            temp_.clear();
            RemoveOpenWriter(this);
        }
    }
    if (!flushed) return Fail(WriteFailure::Write, "Cannot write file", reason, error, failure);
    if (!replaced) return Fail(WriteFailure::Create, "Cannot replace file", reason, error, failure);
    return true;
}

// Lists the entries of folder that match mask, skipping "." and ".." and keeping those that
// PassesAttributeFilter allows for attrs; the true result means the whole listing was read.
bool ReadDirectory(const std::string& folder, const std::string& mask, unsigned attrs, bool /*kindsOnly*/,
                   std::vector<DirEntry>& result, std::string& reason) {
    result.clear();
    std::string base = folder;
    // No separator is added after a drive letter, so "C:" with mask "*" lists the current folder
    // of drive C.
    if (!base.empty() && base.back() != '\\' && base.back() != ':') base += '\\';
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(WidePath(base + mask).c_str(), &fd);
    // Nothing that matches (an empty drive has not even "." and ".."): read, and empty.
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) return true;
    if (h == INVALID_HANDLE_VALUE) {
        reason = LastErrorText();
        return false;
    }
    uint64_t namesRead = 0;
    do {
        // "." and ".." are counted too, since the count is of names the system returned.
        ++namesRead;
        std::string name = Narrow(fd.cFileName);
        if (name == "." || name == "..") continue;
        DirEntry e;
        e.name = name;
        e.isDirectory = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        e.hidden = (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
        e.system = (fd.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0;
        e.readOnly = (fd.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        e.size = e.isDirectory ? 0 : (uint64_t(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
        if (PassesAttributeFilter(e, attrs)) result.push_back(std::move(e));
    } while (FindNextFileW(h, &fd));
    // Any last error other than "no more files" means the listing stopped early; the partial
    // result is kept, but false is returned.
    const bool whole = GetLastError() == ERROR_NO_MORE_FILES;
    if (!whole) reason = LastErrorText();
    FindClose(h);
    CountNamesRead(namesRead);
    return whole;
}

// The constructor already fetches the first entry; open_ and reason_ tell the caller whether the
// folder could be read.
DirectoryReader::DirectoryReader(const std::string& folder) : folder_(folder) {
    std::string base = folder;
    if (!base.empty() && base.back() != '\\' && base.back() != ':') base += '\\';
    // The find data is kept on the heap behind found_ and cast back in Next and in the destructor.
    auto* fd = new WIN32_FIND_DATAW;
    HANDLE h = FindFirstFileW(WidePath(base + "*").c_str(), fd);
    if (h == INVALID_HANDLE_VALUE) {
        // Nothing at all (an empty drive has not even "." and ".."): read, and empty.
        open_ = GetLastError() == ERROR_FILE_NOT_FOUND;
        if (!open_) reason_ = LastErrorText();
        delete fd;
        return;
    }
    handle_ = h;
    found_ = fd;
    // first_ makes Next hand out the entry FindFirstFileW already filled before it calls
    // FindNextFileW.
    first_ = true;
    open_ = true;
}

DirectoryReader::~DirectoryReader() {
    if (handle_) FindClose(static_cast<HANDLE>(handle_));
    delete static_cast<WIN32_FIND_DATAW*>(found_);
    // The count reaches CountNamesRead once, when the reader is destroyed.
    CountNamesRead(read_);
}

// Returns false once the listing is exhausted or fails, closing the find handle at that point, so
// later calls return false at once; reason_ is set only for a real error.
bool DirectoryReader::Next(DirEntry& entry) {
    if (!handle_) return false;
    auto& fd = *static_cast<WIN32_FIND_DATAW*>(found_);
    for (;;) {
        if (!first_ && !FindNextFileW(static_cast<HANDLE>(handle_), &fd)) {
            if (GetLastError() != ERROR_NO_MORE_FILES) reason_ = LastErrorText();
            FindClose(static_cast<HANDLE>(handle_));
            handle_ = nullptr;
            return false;
        }
        first_ = false;
        ++read_;
        const wchar_t* name = fd.cFileName;
        // Only the exact names "." and ".." are skipped; names like ".git" are kept.
        if (name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'))) continue;
        entry.name = Narrow(name);
        entry.isDirectory = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.hidden = (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
        entry.system = (fd.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0;
        entry.readOnly = (fd.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        entry.size = entry.isDirectory ? 0 : (uint64_t(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
        return true;
    }
}

// The system's find calls make no promise about order.
bool DirectoryListingSorted() { return false; }

// Returns "creation:lastwrite" in 100 ns ticks, or an empty string when the path is not a folder
// or its time cannot yet be trusted.
std::string FolderVersion(const std::string& folder) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (folder.empty() || !GetFileAttributesExW(WidePath(folder).c_str(), GetFileExInfoStandard, &data) ||
        !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::string();
    const auto ticks = [](const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    // A folder's last write time follows the entries added, removed and renamed in it,
    // in coarse steps (and lazily on some file systems): only a folder left alone for a
    // few seconds is told by it.
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const uint64_t written = ticks(data.ftLastWriteTime);
    // 2 * 10,000,000 ticks is two seconds: a folder written within the last two seconds yields no
    // version.
    if (written + 2 * 10000000ull > ticks(now)) return std::string();
    return std::to_string(ticks(data.ftCreationTime)) + ":" + std::to_string(written);
}

// Large pages on Windows need a privilege users do not have: no advice to give.
void PreferLargePages(void*, size_t) {}

// Asks the process heap to coalesce its free blocks.
void ReleaseFreeMemory() { HeapCompact(GetProcessHeap(), 0); }

std::string ShortPathName(const std::string& path) {
    if (path.empty()) return std::string();
    const std::wstring wide = WidePath(path);
    // Sizing call first; the count it returns includes the terminator.
    const DWORD n = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (n == 0) return std::string();
    std::wstring buf(n, L'\0');
    const DWORD got = GetShortPathNameW(wide.c_str(), &buf[0], n);
    if (got == 0 || got >= n) return std::string();
    buf.resize(got);
    // The "\\?\" prefix that WidePath may have added is removed again.
    return PlainPath(buf);
}

std::string ShortEntryName(const std::string& path) {
    if (path.empty()) return std::string();
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(WidePath(path).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    FindClose(h);
    // cAlternateFileName is empty when the entry has no short name, for example when its long name
    // already fits 8.3.
    return Narrow(fd.cAlternateFileName);
}

// GetLocaleInfoA counts the terminating NUL, so a result above 1 means at least one character came
// back; only the first character is used.
static char LocaleChar(LCTYPE type, char fallback) {
    char buf[8];
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buf, sizeof buf) > 1 ? buf[0] : fallback;
}

char DateSeparator() {
    // Read once per process: a later change of the user's locale is not seen.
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
    // The 64-bit value is a FILETIME count split into its two 32-bit halves.
    utc.dwLowDateTime = DWORD(fileTime & 0xFFFFFFFFu);
    utc.dwHighDateTime = DWORD(fileTime >> 32);
    SYSTEMTIME st;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st)) return false;
    out = {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
    return true;
}

int SystemMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return MessageBoxW(GetActiveWindow(), Widen(text).c_str(), Widen(caption).c_str(), flags);
}

bool SystemChooseFolder(const std::string& caption, std::string& folder, bool /*clicked*/) {
    // The dialog needs COM; the matching CoUninitialize runs only when this call succeeded, which
    // includes the case where COM was already set up on this thread.
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring title = Widen(caption);
    BROWSEINFOW bi{};
    bi.hwndOwner = GetActiveWindow();
    bi.lpszTitle = title.c_str();
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    bool chosen = false;
    if (PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi)) {
        wchar_t buf[MAX_PATH];
        // The path is taken into a MAX_PATH buffer, so a folder with a longer path gives no
        // choice.
        if (SHGetPathFromIDListW(pidl, buf)) {
            folder = Narrow(buf);
            chosen = true;
        }
        // The item list is allocated by the shell and freed with the COM allocator.
        CoTaskMemFree(pidl);
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return chosen;
}

}  // namespace plat

// ---- clipboard and standard streams -------------------------------------------------

#include <cstring>

namespace plat {

// Hands `size` bytes to the open clipboard in `format`; false when it refuses them.
static bool PutOnClipboard(UINT format, const void* data, size_t size, std::string& error) {
    // The clipboard takes only movable global memory.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory) {
        error = "Cannot allocate memory for the clipboard: " + LastErrorText();
        return false;
    }
    bool ok = false;
    if (void* p = GlobalLock(memory)) {
        std::memcpy(p, data, size);
        GlobalUnlock(memory);
        // After SetClipboardData succeeds the system owns the memory, and it must not be freed
        // here.
        ok = SetClipboardData(format, memory) != nullptr;
    }
    if (!ok) {
        error = "Cannot put the text on the clipboard: " + LastErrorText();
        GlobalFree(memory);  // still ours: the clipboard did not take it
    }
    return ok;
}

// Puts the text on the clipboard both as UTF-16 and in the ANSI code page, retrying while another
// program holds it; error is set on any failure.
bool SetClipboardText(const std::string& text, std::string& error) {
    // A clipboard text ends at its first NUL.
    const std::string utf8(text.c_str());
    const std::wstring wide = Widen(utf8);
    // CF_TEXT for programs that read only the ANSI form; characters the code page
    // lacks become '?' there, while CF_UNICODETEXT keeps every one.
    std::string ansi;
    Utf8ToAnsi(utf8, ansi);
    // The clipboard takes data only from an owner window; a console program has none,
    // so a message-only window stands in for the moment.
    HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    // Another program may hold the clipboard for a moment.
    bool opened = false;
    // Up to 20 attempts 25 ms apart, about half a second in all.
    for (int attempt = 0; attempt < 20 && !(opened = OpenClipboard(owner) != 0); ++attempt) Sleep(25);
    if (!opened) {
        error = "Cannot open the clipboard: " + LastErrorText();
        if (owner) DestroyWindow(owner);
        return false;
    }
    bool ok = false;
    // Emptying the clipboard also makes the open window its owner, which SetClipboardData needs.
    if (!EmptyClipboard()) {
        error = "Cannot empty the clipboard: " + LastErrorText();
    } else {
        // Both sizes include the terminating NUL. If the Unicode form fails, the ANSI form is not
        // attempted.
        ok = PutOnClipboard(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t),
                            error) &&
             PutOnClipboard(CF_TEXT, ansi.c_str(), ansi.size() + 1, error);
    }
    // Closed on every path after a successful open, whether the data went on or not.
    CloseClipboard();
    if (owner) DestroyWindow(owner);
    return ok;
}

// Takes the arguments from the wide command line so that they arrive as UTF-8 whatever the code
// page; argv is used only when that parse fails. The program name at index 0 is left out in both
// cases.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
    std::vector<std::string> args;
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) args.push_back(Narrow(wide[i]));
        LocalFree(wide);
        return args;
    }
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    return args;
}

// Reads standard input to the end; zero bytes read means end of input.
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

// Writes every byte or returns false, in pieces of at most 1 GiB, since WriteFile takes a DWORD
// length.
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
    std::wstring pairs = Widen(filter);
    for (wchar_t& c : pairs)
        if (c == L'|') c = L'\0';
    pairs.append(2, L'\0');
    std::wstring folder;
    if (!initialFolder.empty()) {
        const std::wstring wide = Widen(initialFolder);
        // Environment variables in the initial folder, such as %USERPROFILE%, are expanded; the
        // returned count includes the terminator, hence got - 1.
        const DWORD needed = ExpandEnvironmentStringsW(wide.c_str(), nullptr, 0);
        if (needed > 0) {
            folder.resize(needed);
            const DWORD got = ExpandEnvironmentStringsW(wide.c_str(), &folder[0], needed);
            folder.resize(got > 0 ? got - 1 : 0);
        }
    }
    // 32768 characters leaves room for a long path returned by the dialog.
    std::wstring file(32768, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = pairs.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = &file[0];
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    // The host's current folder belongs to the host: the dialog must not move it.
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    // False when the user cancels as well as on error.
    if (!GetOpenFileNameW(&ofn)) return false;
    path = Narrow(file.c_str());
    return true;
}

bool SystemShellOpen(const std::string& target) {
    HINSTANCE result = ShellExecuteW(GetActiveWindow(), L"open", Widen(target).c_str(), nullptr,
                                     nullptr, SW_SHOWNORMAL);
    // ShellExecuteW reports success with a value above 32; smaller values are error codes.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace plat

#include "MakeFolders.h"

namespace plat {

// Creates folder and any missing parents, parents first; a folder that already exists counts as
// success.
bool MakeFolders(const std::string& path, std::string& error) {
    std::string folder = path;
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    if (folder.empty() || DirectoryExists(folder)) return true;
    const size_t slash = folder.find_last_of("\\/");
    // A slash at index 2 or lower is the root of a drive path, so recursion stops there. For
    // "C:\a\b" the slash at 4 leads to MakeFolders("C:\a"), whose slash at 2 ends the recursion;
    // "C:\a" is created, then "C:\a\b".
    if (slash != std::string::npos && slash > 2 && !MakeFolders(folder.substr(0, slash), error)) return false;
    // A failed create is still success when the folder now exists, for example when it was made in
    // the meantime.
    if (CreateDirectoryW(WidePath(folder).c_str(), nullptr) || DirectoryExists(folder)) return true;
    error = "cannot create the folder " + folder + " (error " + std::to_string(GetLastError()) + ")";
    return false;
}

}  // namespace plat
