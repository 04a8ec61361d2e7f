// fileprops' system calls on Windows: the wide calls, paths of any length.
#include "fileprops_System.h"

#include <windows.h>
#include <zlib.h>

namespace fileprops {

namespace {

// FILETIME already counts 100 ns steps since 1601; the two 32-bit halves are only joined, the high
// one above.
uint64_t fileTimeOf(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

bool isDelimiter(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

// Paths under MAX_PATH - 12 (248 characters) and paths already in "\\?\" form pass unchanged;
// other paths are made absolute first, since the "\\?\" form takes no relative part.
SystemPath reachableForm(SystemPath path) {
    if (path.size() < MAX_PATH - 12 || path.rfind(L"\\\\?\\", 0) == 0) return path;
    // Asked with no buffer, GetFullPathNameW returns the size needed with the terminator; asked
    // again with that size, it returns the length without it, so success means got < need.
    const DWORD need = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (need == 0) return path;
    std::wstring full(need, L'\0');
    const DWORD got = GetFullPathNameW(path.c_str(), need, &full[0], nullptr);
    // A result that no longer fits, or a failure, leaves the path as it came.
    if (got == 0 || got >= need) return path;
    full.resize(got);
    // A UNC path "\\srv\share\x" becomes "\\?\UNC\srv\share\x": its two leading backslashes are
    // replaced, not kept.
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

FileReader::~FileReader() {
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool FileReader::open(const SystemPath& path) {
    // The sharing flags let other programs write, rename or delete the file while it is read, and
    // the reachable form lets long paths open.
    const HANDLE h = CreateFileW(reachableForm(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = reinterpret_cast<intptr_t>(h);
    return true;
}

long long FileReader::read(char* block, size_t size) {
    size_t got = 0;
    while (got < size) {
        // ReadFile takes a DWORD count, so a size above 4 GiB is read in 1 GiB steps.
        const DWORD want = size - got > 0x40000000 ? 0x40000000 : DWORD(size - got);
        DWORD n = 0;
        if (!ReadFile(reinterpret_cast<HANDLE>(handle_), block + got, want, &n, nullptr)) return -1;
        // ReadFile succeeding with 0 bytes read means end of file.
        if (n == 0) break;
        got += n;
    }
    return (long long)got;
}

bool listFolder(const SystemPath& folder, std::vector<FolderItem>& items, bool* unexamined) {
    items.clear();
    if (unexamined) *unexamined = false;  // a listed entry always comes with its data
    WIN32_FIND_DATAW data;
    // The pattern "folder\*" matches every entry; FindExInfoBasic leaves out the short 8.3 name
    // and FIND_FIRST_EX_LARGE_FETCH asks for larger batches per call.
    const HANDLE find = FindFirstFileExW(reachableForm(childPath(folder, L"*")).c_str(), FindExInfoBasic,
                                         &data, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return false;
    do {
        const wchar_t* n = data.cFileName;
        if (n[0] == L'.' && (n[1] == L'\0' || (n[1] == L'.' && n[2] == L'\0'))) continue;
        const DWORD a = data.dwFileAttributes;
        FolderItem item;
        item.name = n;
        // A reparse point (a symbolic link, a junction) is never followed.
        item.kind = (a & FILE_ATTRIBUTE_REPARSE_POINT) ? FolderItem::Link
                    : (a & FILE_ATTRIBUTE_DIRECTORY)   ? FolderItem::Folder
                    : (a & FILE_ATTRIBUTE_DEVICE)      ? FolderItem::Other
                                                       : FolderItem::File;
        item.size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        item.modified = fileTimeOf(data.ftLastWriteTime);
        items.push_back(std::move(item));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return true;
}

SystemPath childPath(const SystemPath& folder, const SystemPath& name) {
    // Examples: "C:\" and "a" give "C:\a"; "C:\d" and "a" give "C:\d\a".
    if (!folder.empty() && isDelimiter(folder.back())) return folder + name;
    return folder + L'\\' + name;
}

// "\\?\UNC\srv\x" becomes "\\srv\x" and "\\?\C:\d\" becomes "C:\d"; a delimiter after ':' stays,
// so "C:\" is kept, since "C:" alone names the drive's current folder, not its root.
SystemPath plainForm(SystemPath path) {
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
        path = L"\\\\" + path.substr(8);
    else if (path.rfind(L"\\\\?\\", 0) == 0)
        path = path.substr(4);
    while (path.size() > 1 && isDelimiter(path.back()) && path[path.size() - 2] != L':') path.pop_back();
    return path;
}

SystemPath withForwardSlashes(SystemPath path) {
    for (wchar_t& c : path)
        if (c == L'\\') c = L'/';
    return path;
}

SystemPath currentFolder() {
    // The first call returns the size needed with the terminator, the second the length without
    // it.
    const DWORD need = GetCurrentDirectoryW(0, nullptr);
    if (need == 0) return SystemPath();
    std::wstring buffer(need, L'\0');
    const DWORD got = GetCurrentDirectoryW(need, &buffer[0]);
    if (got == 0 || got >= need) return SystemPath();
    buffer.resize(got);
    // Made plain, so that the folder matches the plainForm'd paths sumsName compares with it; the
    // root "C:\" keeps its delimiter and gets no second one.
    buffer = plainForm(buffer);
    if (!isDelimiter(buffer.back())) buffer += L'\\';
    return buffer;
}

// zlib is linked into this build, so the CRC is always there and the answer is always true.
bool crc32Add(uint32_t& crc, const void* bytes, size_t size) {
    const Bytef* p = static_cast<const Bytef*>(bytes);
    uLong value = crc;
    while (size > 0) {  // zlib takes at most 4 GiB - 1 at a time
        const uInt step = size > 0x40000000u ? 0x40000000u : uInt(size);
        value = ::crc32(value, p, step);
        p += step;
        size -= step;
    }
    crc = uint32_t(value);
    return true;
}

}  // namespace fileprops
