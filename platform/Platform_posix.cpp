// Linux (POSIX) implementation of the platform layer.
#include "Platform.h"
#include "HostUi.h"
#include "PlatformFaults.h"
#include "PlatformInternal.h"
#include "DirectoryReader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/mman.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

char PathDelim() { return '/'; }

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

LibHandle LoadLib(const std::string& path) {
    if (path.empty()) return nullptr;
    // A bare name would make the loader search its own paths; we only ever mean a file.
    std::string p = path.find('/') == std::string::npos ? "./" + path : path;
    return dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LibSymbol(LibHandle lib, const char* name) { return lib ? dlsym(lib, name) : nullptr; }

void FreeLib(LibHandle lib) {
    if (lib) dlclose(lib);
}

std::string ModulePath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModulePath), &info) && info.dli_fname) {
        char resolved[PATH_MAX];
        if (realpath(info.dli_fname, resolved)) return resolved;
        return info.dli_fname;
    }
    return HostProgramPath();
}

std::string HostProgramPath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    return std::string(buf, size_t(n));
}

void* ProgramSymbol(const char* name) {
    static void* self = dlopen(nullptr, RTLD_NOW);
    return self ? dlsym(self, name) : nullptr;
}

std::string GetEnv(const std::string& name) {
    if (name.empty()) return std::string();
    const char* v = std::getenv(name.c_str());
    return v ? std::string(v) : std::string();
}

bool FileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Read-only means no write bit at all, whoever runs us (root can write anything).
static bool ModeIsReadOnly(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

bool IsReadOnly(const std::string& path) {
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) return true;
    return ModeIsReadOnly(st.st_mode);
}

bool ReadFileInBlocks(const std::string& path, const std::function<bool(std::string_view)>& block) {
    FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!f) return false;
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return false;
    }
    char buf[65536];
    size_t n;
    bool ok = true;
    while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0) ok = block(std::string_view(buf, n));
    ok = ok && !std::ferror(f);
    std::fclose(f);
    return ok;
}

InputFile::~InputFile() { Close(); }

void InputFile::Close() {
    if (handle_ >= 0) close(int(handle_));
    handle_ = -1;
}

bool InputFile::Open(const std::string& path) {
    Close();
    const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return false;
    }
    handle_ = fd;
    return true;
}

long long InputFile::Read(char* buffer, size_t size) {
    if (handle_ < 0) return -1;
    for (;;) {
        const ssize_t got = read(int(handle_), buffer, size);
        if (got >= 0) return got;
        if (errno != EINTR) return -1;
    }
}

bool FileSize(const std::string& path, uint64_t& size) {
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    size = uint64_t(st.st_size);
    return true;
}

namespace {

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool LiesInside(const std::string& realFolder, const std::string& realFile) {
    const std::string prefix = realFolder == "/" ? realFolder : realFolder + "/";
    return realFile.size() > prefix.size() && realFile.compare(0, prefix.size(), prefix) == 0;
}

ContainedRead OpenFailure(int err) {
    return err == ENOENT || err == ENOTDIR ? ContainedRead::NotFound : ContainedRead::Unreadable;
}

// Where an open file really is: the kernel's own name for the descriptor. Without
// /proc, the path's resolution, taken only when it still leads to that very file.
std::string OpenFileLocation(int fd, const std::string& resolved, const struct stat& opened) {
    char buf[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(self.c_str(), buf, sizeof buf - 1);
    if (n > 0 && buf[0] == '/') return std::string(buf, size_t(n));
    struct stat now;
    if (stat(resolved.c_str(), &now) == 0 && now.st_dev == opened.st_dev && now.st_ino == opened.st_ino)
        return resolved;
    return std::string();
}

}  // namespace

ContainedRead ReadFileInsideFolder(const std::string& folder, const std::string& path, size_t limit,
                                   std::string& out) {
    out.clear();
    const std::string realFolder = RealPath(folder.empty() ? "." : folder);
    if (realFolder.empty() || path.empty()) return ContainedRead::NotFound;
    // A name that leads outside is not even opened: opening a device can do things.
    const std::string resolved = RealPath(path);
    if (resolved.empty()) return OpenFailure(errno);
    if (!LiesInside(realFolder, resolved)) return ContainedRead::Outside;
    // Without waiting: a FIFO's open would block until someone writes to it.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return OpenFailure(errno);
    struct stat st;
    ContainedRead result = ContainedRead::Read;
    if (fstat(fd, &st) != 0) result = ContainedRead::Unreadable;
    else if (!S_ISREG(st.st_mode)) result = ContainedRead::NotRegular;
    // A link changed between the check above and the open: the open file decides.
    else if (!LiesInside(realFolder, OpenFileLocation(fd, resolved, st))) result = ContainedRead::Outside;
    char buf[65536];
    while (result == ContainedRead::Read) {
        // One byte past the limit tells a file that is too large, whatever its size says.
        const size_t want = std::min(sizeof buf, limit + 1 - out.size());
        const ssize_t n = read(fd, buf, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) result = ContainedRead::Unreadable;
        else if (n == 0) break;
        else out.append(buf, size_t(n));
        if (out.size() > limit) result = ContainedRead::TooLarge;
    }
    close(fd);
    if (result != ContainedRead::Read) out.clear();
    return result;
}

namespace {

// Every this many bytes the kernel is asked to start writing the file back, so the
// flush at Commit waits only for the tail of a large file.
constexpr uint64_t kWriteBackStep = uint64_t(8) << 20;

}  // namespace

uint32_t CurrentProcessId() { return uint32_t(getpid()); }

bool ProcessIsGone(uint32_t pid) {
    return pid != 0 && pid <= uint32_t(INT32_MAX) && kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

void RemoveAbandonedFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    bool held = false;
#if defined(F_OFD_GETLK)
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    held = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
#endif
    close(fd);
    if (!held) unlink(path.c_str());
}

void DiscardTemporaryFile(const std::string& temp, intptr_t) { unlink(temp.c_str()); }

AtomicFileWriter::~AtomicFileWriter() { Abort(); }

bool AtomicFileWriter::IsOpen() const { return handle_ >= 0; }

void AtomicFileWriter::Abort() {
    const auto hold = LockOpenWriters();
    if (handle_ >= 0) close(int(handle_));
    handle_ = -1;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
    RemoveOpenWriter(this);
}

bool AtomicFileWriter::Open(const std::string& requested, std::string& error,
                            WriteFailure* failure) {
    Begin(requested, failure);
    target_ = path_;
    if (!target_.empty() && target_[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) target_ = std::string(cwd) + "/" + target_;
    }
    struct stat old;
    const bool exists = stat(target_.c_str(), &old) == 0;
    if (exists && (S_ISDIR(old.st_mode) || ModeIsReadOnly(old.st_mode)))
        return Fail(WriteFailure::Create, "Cannot replace file",
                    std::strerror(S_ISDIR(old.st_mode) ? EISDIR : EACCES), error, failure);
    RemoveStaleTemporaryFiles(target_);
    int fd = -1, err = 0;
    {
        const auto hold = LockOpenWriters();
        if (WriteStepRefused(WriteStep::Create, path_)) {
            err = errno;
        } else {
            // A name already taken (left by an earlier process that had our id) is passed by.
            std::string temp = TemporaryPathBeside(target_);
            for (int attempt = 0; (fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)) < 0 &&
                                  errno == EEXIST && attempt < 100;
                 ++attempt)
                temp = TemporaryPathBeside(target_);
            err = errno;
            if (fd >= 0) {
                handle_ = fd;
                temp_ = temp;
                AddOpenWriter(this);
            }
        }
    }
    if (fd < 0) return Fail(WriteFailure::Create, "Cannot create file", std::strerror(err), error, failure);
    // Keep the mode of a file we replace, so a rewrite does not change who may read it.
    if (exists) fchmod(fd, old.st_mode & 07777);
#if defined(F_OFD_SETLK)
    // A lock tied to this open file, not to the process, which the clean-up of stale
    // temporary files asks about (RemoveAbandonedFile). Only a guard: where the file
    // system keeps no such locks, the process id alone decides.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    fcntl(fd, F_OFD_SETLK, &lock);
#endif
    return true;
}

bool AtomicFileWriter::Write(std::string_view bytes, std::string& error, WriteFailure* failure) {
    if (handle_ < 0) return NotOpen(error, failure);
    if (failure) *failure = WriteFailure::None;
    const int fd = int(handle_);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = WriteStepRefused(WriteStep::Write, path_) ? -1 : write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0)
            return Fail(WriteFailure::Write, "Cannot write file", std::strerror(w < 0 ? errno : EIO),
                        error, failure);
        done += size_t(w);
    }
    written_ += bytes.size();
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
    // Only advice: a kernel that cannot start early leaves it all to the fsync.
    if (written_ - flushStarted_ >= kWriteBackStep) {
        const uint64_t upTo = written_ - written_ % kWriteBackStep;
        sync_file_range(fd, off64_t(flushStarted_), off64_t(upTo - flushStarted_), SYNC_FILE_RANGE_WRITE);
        flushStarted_ = upTo;
    }
#endif
    return true;
}

bool AtomicFileWriter::Commit(std::string& error, WriteFailure* failure) {
    if (handle_ < 0) return NotOpen(error, failure);
    if (failure) *failure = WriteFailure::None;
    const int fd = int(handle_);
    int err = fsync(fd) == 0 ? 0 : errno;
    bool replaced = false;
    int replaceError = 0;
    {
        const auto hold = LockOpenWriters();
        if (close(fd) != 0 && err == 0) err = errno;
        handle_ = -1;
        if (err == 0) {
            replaced = !WriteStepRefused(WriteStep::Replace, path_) && rename(temp_.c_str(), target_.c_str()) == 0;
            replaceError = errno;
        }
        if (replaced) {
            temp_.clear();
            RemoveOpenWriter(this);
        }
    }
    if (err != 0) return Fail(WriteFailure::Write, "Cannot write file", std::strerror(err), error, failure);
    if (!replaced)
        return Fail(WriteFailure::Create, "Cannot replace file", std::strerror(replaceError), error, failure);
    return true;
}

bool ReadDirectory(const std::string& folder, const std::string& mask, unsigned attrs, bool kindsOnly,
                   std::vector<DirEntry>& entries, std::string& reason) {
    entries.clear();
    std::vector<DirEntry> result;
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d) {
        reason = std::strerror(errno);
        return false;
    }
    // Entries are looked up relative to the open folder: no walk of the whole path each time.
    const int folderFd = dirfd(d);
    // Each name is folded once, into one block for the whole folder, not at every comparison.
    std::string folded;
    std::vector<size_t> keyStart;
    // Room for a folder of usual size at once: growing by doubling moves every entry
    // read so far several times.
    constexpr size_t kUsualEntries = 64;
    result.reserve(kUsualEntries);
    keyStart.reserve(kUsualEntries + 1);
    folded.reserve(kUsualEntries * 24);
    const bool everyName = mask == "*.*" || mask == "*";
    int readError = 0;
    uint64_t namesRead = 0;
    for (;;) {
        errno = 0;
        const dirent* de = readdir(d);
        if (!de) {
            readError = errno;
            break;
        }
        ++namesRead;
        const char* name = de->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        if (!everyName && !MatchesMask(name, mask)) continue;
        DirEntry e;
        const bool kindKnown = de->d_type != DT_UNKNOWN && de->d_type != DT_LNK;
        if (kindsOnly && kindKnown) {
            e.isDirectory = de->d_type == DT_DIR;
        } else {
            struct stat st;
            if (fstatat(folderFd, name, &st, 0) != 0) continue;  // dangling link
            e.isDirectory = S_ISDIR(st.st_mode);
            e.readOnly = ModeIsReadOnly(st.st_mode);
            e.size = e.isDirectory ? 0 : uint64_t(st.st_size);
        }
        e.hidden = name[0] == '.';
        if (!PassesAttributeFilter(e, attrs)) continue;
        const size_t at = folded.size(), length = std::strlen(name);
        e.name.assign(name, length);
        keyStart.push_back(at);
        folded.resize(at + length);
        char* key = &folded[at];
        for (size_t k = 0; k < length; ++k) {
            const char c = name[k];
            key[k] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        }
        result.push_back(std::move(e));
    }
    closedir(d);
    CountNamesRead(namesRead);
    keyStart.push_back(folded.size());
    // Sorted by the first eight bytes of each folded name read as one number, which
    // settles most comparisons; the rest of the name, then the name as it stands,
    // settle the others.
    struct Key {
        uint64_t head;
        uint32_t index;
    };
    std::vector<Key> order(result.size());
    for (size_t i = 0; i < order.size(); ++i) {
        uint64_t head = 0;
        const size_t start = keyStart[i], length = keyStart[i + 1] - start;
        for (size_t k = 0; k < 8; ++k)
            head = (head << 8) | (k < length ? static_cast<unsigned char>(folded[start + k]) : 0u);
        order[i] = Key{head, uint32_t(i)};
    }
    std::sort(order.begin(), order.end(), [&](const Key& a, const Key& b) {
        if (a.head != b.head) return a.head < b.head;
        const size_t sa = keyStart[a.index], la = keyStart[a.index + 1] - sa;
        const size_t sb = keyStart[b.index], lb = keyStart[b.index + 1] - sb;
        if (la > 8 && lb > 8) {
            const int c = std::memcmp(folded.data() + sa + 8, folded.data() + sb + 8, std::min(la, lb) - 8);
            if (c != 0) return c < 0;
        }
        if (la != lb) return la < lb;
        return result[a.index].name < result[b.index].name;
    });
    entries.reserve(result.size());
    for (const Key& k : order) entries.push_back(std::move(result[k.index]));
    if (readError == 0) return true;
    reason = std::strerror(readError);
    return false;
}

DirectoryReader::DirectoryReader(const std::string& folder) : folder_(folder) {
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d) {
        reason_ = std::strerror(errno);
        return;
    }
    handle_ = d;
    folderFd_ = dirfd(d);
    open_ = true;
}

DirectoryReader::~DirectoryReader() {
    if (handle_) closedir(static_cast<DIR*>(handle_));
    CountNamesRead(read_);
}

bool DirectoryReader::Next(DirEntry& entry) {
    if (!handle_) return false;
    for (;;) {
        errno = 0;
        const dirent* de = readdir(static_cast<DIR*>(handle_));
        if (!de) {
            if (errno != 0) reason_ = std::strerror(errno);
            return false;
        }
        ++read_;
        const char* name = de->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        bool isDirectory = de->d_type == DT_DIR;
        if (de->d_type == DT_UNKNOWN || de->d_type == DT_LNK) {
            struct stat st;
            if (fstatat(folderFd_, name, &st, 0) != 0) continue;  // dangling link
            isDirectory = S_ISDIR(st.st_mode);
        }
        entry.name.assign(name);
        entry.isDirectory = isDirectory;
        entry.hidden = name[0] == '.';
        entry.system = false;
        entry.readOnly = false;
        entry.size = 0;
        return true;
    }
}

bool DirectoryListingSorted() { return true; }

std::string FolderVersion(const std::string& folder) {
    struct stat st;
    if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::string();
    // File times advance in the kernel's coarse ticks: a change in the same tick as the
    // last one leaves the time as it was. A folder whose last change is a few seconds
    // old shows any further change in its modification time (and its change time
    // catches a modification time set back by hand).
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    if (st.st_mtim.tv_sec + 2 > now.tv_sec) return std::string();
    char text[160];
    std::snprintf(text, sizeof text, "%llu:%llu:%lld.%09ld:%lld.%09ld", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_mtim.tv_sec),
                  st.st_mtim.tv_nsec, static_cast<long long>(st.st_ctim.tv_sec), st.st_ctim.tv_nsec);
    return text;
}

void PreferLargePages(void* start, size_t bytes) {
#if defined(MADV_HUGEPAGE)
    constexpr uintptr_t kLarge = uintptr_t(2) << 20;
    if (bytes < 2 * kLarge) return;
    // Only whole large pages inside the buffer; the edges stay as they are.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(start) + kLarge - 1) & ~(kLarge - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(kLarge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), size_t(to - from), MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

void ReleaseFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

std::string ShortPathName(const std::string&) { return std::string(); }
std::string ShortEntryName(const std::string&) { return std::string(); }

namespace {

struct LocaleSeparators {
    char date = '/';
    char time = ':';
    char decimal = '.';
};

// The first literal character of a strftime pattern such as "%d.%m.%Y".
char FirstLiteral(const char* fmt, char fallback) {
    for (const char* p = fmt; p && *p; ++p) {
        if (*p == '%') {
            if (*++p == '\0') break;
            if (*p == 'E' || *p == 'O') ++p;  // modifier before the conversion
            if (*p == '\0') break;
            continue;
        }
        return *p;
    }
    return fallback;
}

const LocaleSeparators& Separators() {
    static const LocaleSeparators seps = [] {
        LocaleSeparators s;
        locale_t loc = newlocale(LC_ALL_MASK, "", nullptr);
        if (!loc) return s;
        s.date = FirstLiteral(nl_langinfo_l(D_FMT, loc), '/');
        s.time = FirstLiteral(nl_langinfo_l(T_FMT, loc), ':');
        const char* radix = nl_langinfo_l(RADIXCHAR, loc);
        if (radix && radix[0] && !radix[1]) s.decimal = radix[0];
        freelocale(loc);
        return s;
    }();
    return seps;
}

}  // namespace

char DateSeparator() { return Separators().date; }
char TimeSeparator() { return Separators().time; }
char DecimalSeparator() { return Separators().decimal; }

bool IsCharAlpha(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    // The letters of the Western single-byte code page, as on a Western Windows.
    switch (c) {
        case 0x83: case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E:
        case 0x9F: case 0xAA: case 0xB5: case 0xBA:
            return true;
        default:
            return c >= 0xC0 && c != 0xD7 && c != 0xF7;
    }
}

bool FileTimeToLocal(uint64_t fileTime, LocalDateTime& out) {
    constexpr int64_t kEpochDelta = 11644473600LL;  // seconds from 1601 to 1970
    int64_t secs = int64_t(fileTime / 10000000ULL) - kEpochDelta;
    time_t t = time_t(secs);
    struct tm tmv;
    if (!localtime_r(&t, &tmv)) return false;
    out = {tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec};
    return true;
}

int SystemMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return SafeAnswer(flags);
}

// Linux has no chooser to call on: inside a host that offers an input box, a folder
// the user clicked for is asked for as a path, the current one shown; one that is not
// a folder is refused. Nothing is asked unbidden.
bool SystemChooseFolder(const std::string& caption, std::string& folder, bool clicked) {
    if (!clicked) return false;
    std::string typed = folder;
    if (!AskHostForText(caption, caption, typed) || typed.empty() || !DirectoryExists(typed)) return false;
    folder = typed;
    return true;
}

}  // namespace plat

// ---- clipboard and standard streams -------------------------------------------------

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace plat {
namespace {

std::string FindOnPath(const std::string& name) {
    std::string path = GetEnv("PATH");
    if (path.empty()) path = "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = path.find(':', start);
        std::string dir = path.substr(start, end == std::string::npos ? end : end - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (FileExists(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) return std::string();
        start = end + 1;
    }
}

// Writes all of `bytes` to a pipe whose reader may go away: a reader that quits
// early must not kill this process with SIGPIPE, so the signal is held back for
// this thread and a pending one consumed.
bool WriteAllToPipe(int fd, const std::string& bytes) {
    sigset_t pipeSignal, old;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    bool ok = true;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            ok = false;
            break;
        }
        done += size_t(w);
    }
    if (!ok && !sigismember(&old, SIGPIPE)) {
        const timespec none{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &none) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

// Runs a clipboard tool with `text` on its standard input, never through a shell.
// Its output is discarded; clipboard tools stay in the background to serve the
// selection, so only what it said on standard error before it returned is kept.
bool FeedClipboardTool(const std::vector<std::string>& args, const std::string& text,
                       std::string& error) {
    int in[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        error = std::string("Cannot create a pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        error = std::string("Cannot create a pipe: ") + std::strerror(errno);
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(err[1]);
    if (spawned != 0) {
        close(in[1]);
        close(err[0]);
        error = "Cannot start " + args[0] + ": " + std::strerror(spawned);
        return false;
    }
    WriteAllToPipe(in[1], text);
    close(in[1]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::string said;
    fcntl(err[0], F_SETFL, fcntl(err[0], F_GETFL) | O_NONBLOCK);
    char buf[1024];
    ssize_t n;
    while (said.size() < 4096 && (n = read(err[0], buf, sizeof buf)) > 0) said.append(buf, size_t(n));
    close(err[0]);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    const size_t lineEnd = said.find('\n');
    said = said.substr(0, lineEnd);
    std::string how = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                        : "stopped by signal " + std::to_string(WTERMSIG(status));
    error = args[0] + " could not set the clipboard (" + how + (said.empty() ? "" : ": " + said) + ")";
    return false;
}

}  // namespace

bool SetClipboardText(const std::string& text, std::string& error) {
    const bool wayland = !GetEnv("WAYLAND_DISPLAY").empty();
    const bool x11 = !GetEnv("DISPLAY").empty();
    if (!wayland && !x11) {
        error = "No clipboard: neither WAYLAND_DISPLAY nor DISPLAY is set";
        return false;
    }
    struct Tool {
        bool usable;
        const char* name;
        std::vector<std::string> args;
    };
    const Tool tools[] = {
        {wayland, "wl-copy", {"--type", "text/plain"}},
        {x11, "xclip", {"-selection", "clipboard", "-in"}},
        {x11, "xsel", {"--clipboard", "--input"}},
    };
    std::string firstFailure;
    for (const Tool& tool : tools) {
        if (!tool.usable) continue;
        const std::string path = FindOnPath(tool.name);
        if (path.empty()) continue;
        std::vector<std::string> args{path};
        args.insert(args.end(), tool.args.begin(), tool.args.end());
        std::string failure;
        if (FeedClipboardTool(args, text, failure)) return true;
        if (firstFailure.empty()) firstFailure = failure;
    }
    if (!firstFailure.empty()) {
        error = firstFailure;
        return false;
    }
    error = wayland && !x11 ? "No clipboard tool: install wl-copy (package wl-clipboard)"
            : !wayland      ? "No clipboard tool: install xclip or xsel"
                            : "No clipboard tool: install wl-copy (package wl-clipboard), xclip or xsel";
    return false;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

bool ReadStandardInput(std::string& out) {
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = read(0, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buf, size_t(n));
    }
}

bool WriteStandardOutput(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = write(1, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += size_t(w);
    }
    return true;
}

}  // namespace plat

// ---- file chooser and shell open -------------------------------------------------------

namespace plat {

// As the folder chooser: the file asked for as a path, starting in `initialFolder`. The
// filter's first description ("INI files (*.ini)|*.ini") is the prompt.
bool SystemChooseFile(const std::string& filter, const std::string& initialFolder, std::string& path) {
    std::string typed = path.empty() ? initialFolder : path;
    if (!typed.empty() && typed.back() != '/' && DirectoryExists(typed)) typed += '/';
    const std::string prompt = filter.substr(0, filter.find('|'));
    if (!AskHostForText(prompt, prompt, typed) || typed.empty() || !FileExists(typed)) return false;
    path = typed;
    return true;
}

// xdg-open is started in a grandchild that nobody waits for, so a browser that keeps
// running never leaves a zombie behind. A pipe closed by a successful exec tells
// whether the program could be started at all. Between fork and exec only
// async-signal-safe calls are made, as this process may run other threads.
bool SystemShellOpen(const std::string& target) {
    const std::string program = FindOnPath("xdg-open");
    if (program.empty()) return false;
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(target.c_str()),
                            nullptr};
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0) return false;
    const pid_t child = fork();
    if (child < 0) {
        close(status[0]);
        close(status[1]);
        return false;
    }
    if (child == 0) {
        const pid_t grandchild = fork();
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
        setsid();
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        execv(program.c_str(), argv.data());
        const int error = errno;
        ssize_t ignored = write(status[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    close(status[1]);
    int childStatus = 0;
    while (waitpid(child, &childStatus, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = read(status[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(status[0]);
    const bool forked = WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0;
    return forked && got == 0;
}

}  // namespace plat

#include "MakeFolders.h"

namespace plat {

bool MakeFolders(const std::string& path, std::string& error) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty() || DirectoryExists(folder)) return true;
    const size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash), error)) return false;
    if (mkdir(folder.c_str(), 0700) == 0 || (errno == EEXIST && DirectoryExists(folder))) return true;
    error = "cannot create the folder " + folder + ": " + std::strerror(errno);
    return false;
}

}  // namespace plat
