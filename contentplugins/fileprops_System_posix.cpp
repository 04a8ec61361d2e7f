// fileprops' system calls on Linux and other POSIX systems.
#include "fileprops_System.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace fileprops {

namespace {

// The 11644473600 seconds from 1601-01-01 to 1970-01-01 in 100 ns steps, so that Unix times come
// out as the Windows file times FolderItem::modified holds.
constexpr uint64_t kUnixEpochInFileTime = 116444736000000000ULL;

// Example: tv_sec 1 and tv_nsec 250 give the epoch plus 10000000 + 2 steps; the 50 ns below a
// whole step are dropped.
uint64_t fileTimeOf(const struct timespec& t) {
    return kUnixEpochInFileTime + uint64_t(t.tv_sec) * 10000000ULL + uint64_t(t.tv_nsec) / 100;
}

}  // namespace

// A reader whose open was never called, or failed, still holds -1 and closes nothing.
FileReader::~FileReader() {
    if (handle_ >= 0) ::close(int(handle_));
}

bool FileReader::open(const SystemPath& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Read once from start to end: the system may read ahead further.
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    handle_ = fd;
    return true;
}

// One ::read may return fewer bytes than asked, and a call cut short by a signal (EINTR) is tried
// again, so the loop only stops short at end of file; bytes got before a failure are lost with the
// -1.
long long FileReader::read(char* block, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(int(handle_), block + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += size_t(n);
    }
    return (long long)got;
}

bool listFolder(const SystemPath& folder, std::vector<FolderItem>& items, bool* unexamined) {
    items.clear();
    if (unexamined) *unexamined = false;
    // An empty folder name lists the root.
    DIR* d = opendir(folder.empty() ? "/" : folder.c_str());
    if (!d) return false;
    // Entries are examined relative to the open folder's descriptor, so no path is joined for each
    // entry.
    const int dfd = dirfd(d);
    while (dirent* e = readdir(d)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
        struct stat st;
        // ENOENT means the entry vanished after readdir and is dropped quietly; any other failure,
        // such as EACCES in a folder without the search right, sets unexamined.
        if (fstatat(dfd, n, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT && unexamined) *unexamined = true;
            continue;
        }
        FolderItem item;
        item.name = n;
        item.kind = S_ISREG(st.st_mode)   ? FolderItem::File
                    : S_ISDIR(st.st_mode) ? FolderItem::Folder
                    : S_ISLNK(st.st_mode) ? FolderItem::Link
                                          : FolderItem::Other;
        // With the link not followed, a link's size is that of the link itself, not of its target.
        item.size = uint64_t(st.st_size);
        item.modified = fileTimeOf(st.st_mtim);
        items.push_back(std::move(item));
    }
    closedir(d);
    return true;
}

SystemPath childPath(const SystemPath& folder, const SystemPath& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + '/' + name;
}

// Trailing '/' are removed but a lone "/" is kept: "/a/b//" becomes "/a/b".
SystemPath plainForm(SystemPath path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

SystemPath reachableForm(SystemPath path) { return path; }

SystemPath withForwardSlashes(SystemPath path) { return path; }

// getcwd fails, and the result is empty, when the folder's path does not fit in PATH_MAX bytes or
// the folder is gone.
SystemPath currentFolder() {
    std::string buffer(PATH_MAX, '\0');
    if (!getcwd(&buffer[0], buffer.size())) return SystemPath();
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    // The root "/" already ends in '/'; other folders get one, so sumsName can cut the folder off
    // as a prefix of a path.
    if (buffer.empty() || buffer.back() != '/') buffer += '/';
    return buffer;
}

// The lambda runs on the first call only, and the static's start is thread-safe; a failed dlopen
// leaves update null for the rest of the process, and every CRC then reports false.
bool crc32Add(uint32_t& crc, const void* bytes, size_t size) {
    // Opened once and kept: zlib stays for the rest of the process.
    static const auto update = reinterpret_cast<decltype(&::crc32)>([] {
        void* library = dlopen(FS_LIBZ_SONAME, RTLD_NOW | RTLD_LOCAL);
        return library ? dlsym(library, "crc32") : nullptr;
    }());
    if (!update) return false;
    const Bytef* p = static_cast<const Bytef*>(bytes);
    uLong value = crc;
    while (size > 0) {  // zlib takes at most 4 GiB - 1 at a time
        // Steps of 1 GiB (0x40000000) fit in uInt: 5 GiB goes in five steps, 100 bytes in one.
        const uInt step = size > 0x40000000u ? 0x40000000u : uInt(size);
        value = update(value, p, step);
        p += step;
        size -= step;
    }
    // zlib's CRC fits in 32 bits even where uLong is wider, so the cast loses nothing.
    crc = uint32_t(value);
    return true;
}

}  // namespace fileprops
