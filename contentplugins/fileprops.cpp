// fileprops: a content plug-in that reports the basic properties of files and
// folders. It implements the published content plug-in interface and nothing else,
// so any host can load it: Fieldscribe, Total Commander, Double Commander on Linux.
//
// Fields (index, name, type, units or choices):
//   0  Name        string             the entry's name, without its folder
//   1  Extension   string             the text after the name's last dot, without
//                                     the dot; empty for folders and for names
//                                     without one (a leading dot starts no extension)
//   2  Size        numeric_64         bytes|kbytes|Mbytes|Gbytes; 1024 per step,
//                                     rounded to the nearest whole unit (half up), so
//                                     1536 bytes are 2 kbytes and 511 bytes 0 kbytes;
//                                     empty for folders
//   3  Modified    datetime           last write
//   4  Created     datetime           Windows: creation. Linux: birth time where the
//                                     file system records it, otherwise the last
//                                     status change (ctime)
//   5  Accessed    datetime           last access
//   6  Attributes  string             Windows: "rahs", one position each for
//                                     read-only, archive, hidden, system, '-' when not
//                                     set. Linux: permission bits as "rwxr-xr-x"
//                                     (setuid/setgid/sticky shown as ls shows them)
//   7  Type        multiplechoice     file|folder|link|other (a link is reported as
//                                     such, not followed)
//   8  Lines       numeric_32         line count of a text file: LF, CR LF and a lone
//                                     CR each end a line, and a last line without an
//                                     end counts too; empty for folders, devices and
//                                     files holding a NUL byte (not text); a count
//                                     past 2^31-1 stays there
//   9  Hidden      boolean            Windows: the hidden attribute. Linux: a name
//                                     starting with a dot
//  10  SHA256      string             the file's digest in lower-case hex; empty for
//  11  SHA1        string             folders and other entries that are not files;
//  12  MD5         string             a file that cannot be read gives ft_fileerror
//  13  CRC32       string             (CRC-32 as zlib and the zip format compute it,
//  14  XXH128      string             XXH128 in xxHash's canonical form)
//  15  TotalSize   numeric_64         folders: bytes of the regular files below, all
//                                     depths, links not followed; units as Size
//  16  TotalSizeText string           the same in a unit for people: "512 bytes",
//                                     "1.5 KiB", "23.0 MiB" (1024 per step)
//  17  FileCount   numeric_64         folders: regular files below, all depths
//  18  FolderCount numeric_64         folders: folders below, all depths
//  19  NewestModified datetime        folders: latest last write of the files and
//                                     folders below; empty when there are none
//  20  UnreadableFolders numeric_64   folders: folders below (or the folder itself)
//                                     that could not be read, so the totals above
//                                     count only what could be; 0 when all were read
//  21  SumsName    string             the path as sha256sum writes it in a checksum
//                                     list (fileprops_Sums.h); a file that cannot be
//                                     read gives ft_fileerror, as its hashes do
//  22  SumsMark    string             a backslash when SumsName holds an escape, else
//                                     empty: the list's line starts with it; a file
//                                     that cannot be read gives ft_fileerror
//  23  ModifiedUTC string             last write as ISO 8601 in UTC with the file
//                                     system's sub-second part, "2009-03-05T07:04:09.5Z"
//                                     (fileprops_UtcText.h): a text to compare across
//                                     zones and runs, with the nanoseconds Linux keeps
//
// Date-times are Windows file times (100 ns since 1601-01-01 UTC), the interface's
// one date-time format on every platform. The fields of one entry asked for one after
// another share one status query of the entry; Lines reads the file in large blocks and
// stops at the first NUL byte. The hash fields of one entry share one read of the file
// (fileprops_Hashes.h), and the folder totals of a tree share one walk of it
// (fileprops_FolderTotals.h). ContentStopGetValue stops a hash being computed; the
// value then comes back empty (ft_fieldempty).
// An entry that cannot be queried gives ft_fileerror. On Windows a path of any length
// is reached (the wide calls in their long-path form), and ContentGetValueW takes
// names outside the ANSI code page.
#include "PluginApi.h"
#include "fileprops_FolderTotals.h"
#include "fileprops_Hashes.h"
#include "fileprops_Sums.h"
#include "fileprops_System.h"
#include "fileprops_UtcText.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using namespace wdx;
using fileprops::SystemPath;

enum Field { kName, kExtension, kSize, kModified, kCreated, kAccessed, kAttributes, kType,
             kLines, kHidden, kSha256, kSha1, kMd5, kCrc32, kXxh128, kTotalSize, kTotalSizeText,
             kFileCount, kFolderCount, kNewestModified, kUnreadableFolders, kSumsName, kSumsMark,
             kModifiedUtc, kFieldCount };

struct FieldInfo {
    const char* name;
    int type;
    const char* units;
};

const FieldInfo kFields[kFieldCount] = {
    {"Name", ft_string, ""},
    {"Extension", ft_string, ""},
    {"Size", ft_numeric_64, "bytes|kbytes|Mbytes|Gbytes"},
    {"Modified", ft_datetime, ""},
    {"Created", ft_datetime, ""},
    {"Accessed", ft_datetime, ""},
    {"Attributes", ft_string, ""},
    {"Type", ft_multiplechoice, "file|folder|link|other"},
    {"Lines", ft_numeric_32, ""},
    {"Hidden", ft_boolean, ""},
    {"SHA256", ft_string, ""},
    {"SHA1", ft_string, ""},
    {"MD5", ft_string, ""},
    {"CRC32", ft_string, ""},
    {"XXH128", ft_string, ""},
    {"TotalSize", ft_numeric_64, "bytes|kbytes|Mbytes|Gbytes"},
    {"TotalSizeText", ft_string, ""},
    {"FileCount", ft_numeric_64, ""},
    {"FolderCount", ft_numeric_64, ""},
    {"NewestModified", ft_datetime, ""},
    {"UnreadableFolders", ft_numeric_64, ""},
    {"SumsName", ft_string, ""},
    {"SumsMark", ft_string, ""},
    {"ModifiedUTC", ft_string, ""},
};

// Line counting of a file larger than this is slow enough to be worth a delay when
// the host offers one.
constexpr int64_t kSlowLineCountBytes = 1 << 20;
constexpr size_t kReadBlock = 1 << 18;

// Copies at most size-1 bytes and terminates, as the interface asks of every text.
void copyText(char* dest, int size, const char* text) {
    if (!dest || size <= 0) return;
    size_t length = std::strlen(text);
    const size_t room = static_cast<size_t>(size) - 1;
    if (length > room) length = room;
    std::memcpy(dest, text, length);
    dest[length] = '\0';
}

bool isDelimiter(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

// The entry's own name; a trailing delimiter some hosts leave on folders is ignored.
// A view into the path: every field of every entry asks for it, so nothing is copied.
template <typename Char>
std::basic_string_view<Char> baseName(std::basic_string_view<Char> p) {
    auto delimiter = [](Char c) { return c < 0x80 && isDelimiter(char(c)); };
    while (p.size() > 1 && delimiter(p.back())) p.remove_suffix(1);
    size_t cut = p.size();
    while (cut > 0 && !delimiter(p[cut - 1])) --cut;
    return p.substr(cut);
}

template <typename Text>
Text extensionOf(const Text& name) {
    const size_t dot = name.rfind('.');
    if (dot == Text::npos || dot == 0) return Text();
    return name.substr(dot + 1);
}

// A path in the form the system's file calls take. On Windows that is UTF-16 for the
// wide calls, and a path of MAX_PATH or more (a long name in a deep folder) is made
// absolute and given the "\\?\" form, which lifts the limit; a host's ANSI name is
// converted from the ANSI code page first. On Linux the bytes the host passed.
#ifdef _WIN32
SystemPath systemPath(const char* ansiName) {
    const int n = MultiByteToWideChar(CP_ACP, 0, ansiName, -1, nullptr, 0);
    if (n <= 0) return SystemPath();
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansiName, -1, &wide[0], n);
    wide.resize(size_t(n - 1));
    return fileprops::reachableForm(wide);
}

SystemPath systemPath(const wchar_t* wideName) { return fileprops::reachableForm(wideName); }

// A name for the ANSI entry point's texts.
std::string ansiText(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}
#endif

// The path into a buffer that keeps its room from one call to the next.
template <typename Char>
void systemPathInto(const Char* name, SystemPath& out) {
#ifdef _WIN32
    out = systemPath(name);
#else
    out.assign(name);
#endif
}

// What one status query of an entry tells us, in the interface's terms.
struct Status {
    bool isFolder = false;
    bool isFile = false;
    bool isLink = false;
    bool hidden = false;
    uint64_t size = 0;
    uint64_t modified = 0, created = 0, accessed = 0;
    uint32_t modifiedNanoseconds = 0;  // the sub-second part of `modified`, as the system keeps it
    std::string attributes;
};

#ifdef _WIN32

uint64_t fileTimeOf(const FILETIME& t) {
    return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

bool queryStatus(const SystemPath& path, Status& s) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    const DWORD a = data.dwFileAttributes;
    s.isLink = (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    s.isFolder = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
    s.isFile = !s.isFolder && !(a & FILE_ATTRIBUTE_DEVICE);
    s.hidden = (a & FILE_ATTRIBUTE_HIDDEN) != 0;
    s.size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    s.modified = fileTimeOf(data.ftLastWriteTime);
    s.modifiedNanoseconds = uint32_t(s.modified % 10000000ULL) * 100u;
    s.created = fileTimeOf(data.ftCreationTime);
    s.accessed = fileTimeOf(data.ftLastAccessTime);
    s.attributes = {(a & FILE_ATTRIBUTE_READONLY) ? 'r' : '-', (a & FILE_ATTRIBUTE_ARCHIVE) ? 'a' : '-',
                    (a & FILE_ATTRIBUTE_HIDDEN) ? 'h' : '-', (a & FILE_ATTRIBUTE_SYSTEM) ? 's' : '-'};
    return true;
}

#else

constexpr uint64_t kUnixEpochInFileTime = 116444736000000000ULL;  // 1970-01-01 in 100 ns steps

uint64_t fileTimeOf(int64_t seconds, long nanoseconds) {
    return kUnixEpochInFileTime + uint64_t(seconds) * 10000000ULL + uint64_t(nanoseconds) / 100;
}

std::string permissionText(mode_t m) {
    std::string t = "---------";
    const mode_t bits[9] = {S_IRUSR, S_IWUSR, S_IXUSR, S_IRGRP, S_IWGRP, S_IXGRP,
                            S_IROTH, S_IWOTH, S_IXOTH};
    for (int i = 0; i < 9; ++i)
        if (m & bits[i]) t[size_t(i)] = "rwx"[i % 3];
    // Special bits take the execute position, lower case when execute is set too.
    if (m & S_ISUID) t[2] = (m & S_IXUSR) ? 's' : 'S';
    if (m & S_ISGID) t[5] = (m & S_IXGRP) ? 's' : 'S';
    if (m & S_ISVTX) t[8] = (m & S_IXOTH) ? 't' : 'T';
    return t;
}

// The type field looks at a link itself; every other field follows it to its target.
bool queryStatus(const SystemPath& path, Status& s, bool followLinks) {
#if defined(STATX_BTIME) && defined(AT_STATX_SYNC_AS_STAT)
    struct statx x;
    const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    if (statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &x) != 0) return false;
    const mode_t mode = x.stx_mode;
    s.size = x.stx_size;
    s.modified = fileTimeOf(x.stx_mtime.tv_sec, long(x.stx_mtime.tv_nsec));
    s.modifiedNanoseconds = x.stx_mtime.tv_nsec;
    s.accessed = fileTimeOf(x.stx_atime.tv_sec, long(x.stx_atime.tv_nsec));
    s.created = (x.stx_mask & STATX_BTIME) ? fileTimeOf(x.stx_btime.tv_sec, long(x.stx_btime.tv_nsec))
                                           : fileTimeOf(x.stx_ctime.tv_sec, long(x.stx_ctime.tv_nsec));
#else
    struct stat st;
    if ((followLinks ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) return false;
    const mode_t mode = st.st_mode;
    s.size = uint64_t(st.st_size);
    s.modified = fileTimeOf(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    s.modifiedNanoseconds = uint32_t(st.st_mtim.tv_nsec);
    s.accessed = fileTimeOf(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    s.created = fileTimeOf(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
#endif
    s.isLink = S_ISLNK(mode);
    s.isFolder = S_ISDIR(mode);
    s.isFile = S_ISREG(mode);
    const std::string_view name = baseName(std::string_view(path));
    s.hidden = !name.empty() && name.front() == '.';
    s.attributes = permissionText(mode);
    return true;
}

#endif

#ifdef FILEPROPS_TEST_COUNTS
std::atomic<long long> g_statusQueries{0};
#endif

// Whether the status the fields read follows a link to its target: on Windows every
// field reads the entry itself.
#ifdef _WIN32
constexpr bool kFieldsFollowLinks = false;
#else
constexpr bool kFieldsFollowLinks = true;
#endif

bool queryStatusNow(const SystemPath& path, bool followLinks, Status& s) {
#ifdef FILEPROPS_TEST_COUNTS
    g_statusQueries.fetch_add(1);
#endif
#ifdef _WIN32
    (void)followLinks;
    return queryStatus(path, s);
#else
    return queryStatus(path, s, followLinks);
#endif
}

// A host asks for the fields of one entry one after another: the entry's status is
// queried once for all of them. The entry itself is queried first (a link not
// followed); only a link's target needs a second query, and only for a field that
// follows it: for anything else the two are the same status. What is queried is kept
// only for the same name, only for a moment, and a field asked for a second time
// queries again: a host that looks at a file again sees it as it is now.
struct StatusCache {
    SystemPath path;
    bool ownOk = false;  // the entry itself could be queried
    bool targetAsked = false, targetOk = false;
    unsigned served = 0;  // bit per field answered since the entry was queried
    Status own, target;
    std::chrono::steady_clock::time_point when;
};
constexpr auto kStatusKeptFor = std::chrono::milliseconds(50);

// The status, held by the thread's cache until its next query; null when the entry
// cannot be queried. Not copied: every field of every entry comes through here.
const Status* queryStatus(const SystemPath& path, int field) {
    thread_local StatusCache cache;
    const unsigned bit = 1u << field;
    const auto now = std::chrono::steady_clock::now();
    const bool reuse = cache.path == path && !(cache.served & bit) && now - cache.when < kStatusKeptFor;
    if (!reuse) {
        cache.ownOk = queryStatusNow(path, false, cache.own);
        cache.targetAsked = false;
        cache.path = path;
        cache.served = 0;
        cache.when = now;
    }
    cache.served |= bit;
    if (!cache.ownOk) return nullptr;
    if (!kFieldsFollowLinks || field == kType || !cache.own.isLink) return &cache.own;
    if (!cache.targetAsked) {
        cache.targetOk = queryStatusNow(path, true, cache.target);
        cache.targetAsked = true;
    }
    return cache.targetOk ? &cache.target : nullptr;
}

enum class Count { Done, NotText, Unreadable };

// Counts lines block by block; a NUL byte ends the count at once (not text).
Count countLines(const SystemPath& path, int64_t& lines) {
#ifdef _WIN32
    std::FILE* f = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* f = std::fopen(path.c_str(), "rb");
#endif
    if (!f) return Count::Unreadable;
    std::unique_ptr<char[]> block(new char[kReadBlock]);
    int64_t ends = 0;
    bool previousCR = false, any = false, lastWasEnd = false, text = true;
    size_t got;
    while (text && (got = std::fread(block.get(), 1, kReadBlock, f)) > 0) {
        if (std::memchr(block.get(), '\0', got)) text = false;
        for (size_t i = 0; i < got && text; ++i) {
            const char c = block[i];
            // The LF of a CR LF pair ends the line its CR has ended already.
            if (c == '\n' && !previousCR) ++ends;
            if (c == '\r') ++ends;
            previousCR = c == '\r';
            lastWasEnd = c == '\n' || c == '\r';
        }
        any = true;
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return Count::Unreadable;
    if (!text) return Count::NotText;
    lines = ends + ((any && !lastWasEnd) ? 1 : 0);
    return Count::Done;
}

int putText(void* out, int maxlen, const std::string& text, int type = ft_string) {
    copyText(static_cast<char*>(out), maxlen, text.c_str());
    return type;
}

template <typename T>
int putNumber(void* out, int maxlen, T value, int type) {
    if (maxlen < int(sizeof value)) return ft_fieldempty;
    std::memcpy(out, &value, sizeof value);
    return type;
}

int putFileTime(void* out, int maxlen, uint64_t ft) {
    tfiletime t{uint32_t(ft & 0xFFFFFFFFu), uint32_t(ft >> 32)};
    return putNumber(out, maxlen, t, ft_datetime);
}

int64_t scaledSize(uint64_t bytes, int unit) {
    if (unit <= 0 || unit > 3) return int64_t(bytes);
    const uint64_t step = uint64_t(1) << (10 * unit);
    return int64_t((bytes + step / 2) / step);
}

// A size for people: whole bytes below 1 KiB, else one decimal in the largest binary
// unit that keeps the number at 1 or more. Integer arithmetic only, so the text is the
// same under every locale.
std::string sizeForPeople(uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    static const char* const units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    int unit = 0;
    while (unit < 5 && bytes >= (uint64_t(1) << (10 * (unit + 2)))) ++unit;
    for (;;) {
        const uint64_t step = uint64_t(1) << (10 * (unit + 1));
        uint64_t whole = bytes / step;
        uint64_t tenths = ((bytes % step) * 10 + step / 2) / step;
        if (tenths == 10) {
            ++whole;
            tenths = 0;
        }
        if (whole >= 1024 && unit < 5) {  // 1023.95 KiB and up read as 1.0 MiB
            ++unit;
            continue;
        }
        return std::to_string(whole) + "." + std::to_string(tenths) + " " + units[unit];
    }
}

bool isHashField(int field) { return field >= kSha256 && field <= kXxh128; }
bool isTotalsField(int field) { return field >= kTotalSize && field <= kUnreadableFolders; }

}  // namespace

FS_EXPORT void FS_STDCALL ContentSetDefaultParams(wdx::ContentDefaultParamStruct*) {
    // No settings of its own. A host hands the parameters over when it loads the
    // plug-in, which Fieldscribe does for every listing run: what one run kept (digests,
    // folder totals) is dropped, so a run never sees another run's values.
    fileprops::forgetHashes();
    fileprops::forgetFolderTotals();
}

FS_EXPORT int FS_STDCALL ContentGetSupportedField(int FieldIndex, char* FieldName, char* Units,
                                                  int maxlen) {
    if (FieldIndex < 0 || FieldIndex >= kFieldCount) return wdx::ft_nomorefields;
    copyText(FieldName, maxlen, kFields[FieldIndex].name);
    copyText(Units, maxlen, kFields[FieldIndex].units);
    return kFields[FieldIndex].type;
}

namespace {

int putName(void* out, int maxlen, const std::string& text) { return putText(out, maxlen, text); }

#ifdef _WIN32
// A text for the wide entry point: UTF-16 in a buffer of `maxlen` bytes, terminated,
// never ending on the first half of a surrogate pair.
int putName(void* out, int maxlen, const std::wstring& text) {
    const size_t room = size_t(maxlen) / sizeof(wchar_t);
    if (room == 0) return ft_fieldempty;
    size_t length = text.size() < room - 1 ? text.size() : room - 1;
    if (length > 0 && length < text.size() && text[length - 1] >= 0xD800 && text[length - 1] < 0xDC00)
        --length;
    wchar_t* dest = static_cast<wchar_t*>(out);
    std::memcpy(dest, text.data(), length * sizeof(wchar_t));
    dest[length] = L'\0';
    return ft_stringw;
}
#endif

// A text made from the system's form of a path, in the form the host passed the name.
int putSystemText(void* out, int maxlen, const SystemPath& text, const char*) {
#ifdef _WIN32
    return putName(out, maxlen, ansiText(text));
#else
    return putName(out, maxlen, text);
#endif
}
#ifdef _WIN32
int putSystemText(void* out, int maxlen, const SystemPath& text, const wchar_t*) {
    return putName(out, maxlen, text);
}
#endif

int hashValue(const SystemPath& path, const Status& s, int field, void* out, int maxlen, int flags) {
    if (!s.isFile) return wdx::ft_fieldempty;
    if ((flags & wdx::CONTENT_DELAYIFSLOW) && s.size > uint64_t(kSlowLineCountBytes)) return wdx::ft_delayed;
    // The digests kept are matched against the file as it is now, not as the status
    // shared by the entry's fields saw it a moment ago.
    Status now;
    if (!queryStatusNow(path, kFieldsFollowLinks, now)) return wdx::ft_fileerror;
    std::string hex;
    const auto kind = fileprops::HashKind(field - kSha256);
    switch (fileprops::fileHash(path, {now.size, now.modified}, kind, hex)) {
        case fileprops::HashOutcome::Done: return putText(out, maxlen, hex);
        case fileprops::HashOutcome::Stopped: return wdx::ft_fieldempty;
        case fileprops::HashOutcome::Unreadable: break;
    }
    return wdx::ft_fileerror;
}

int totalsValue(const SystemPath& path, const Status& s, int field, int unit, void* out, int maxlen,
                int flags) {
    if (!s.isFolder) return wdx::ft_fieldempty;
    // A walk may take long; a host that offers a delay gets one.
    if (flags & wdx::CONTENT_DELAYIFSLOW) return wdx::ft_delayed;
    fileprops::FolderTotals t;
    if (!fileprops::folderTotals(path, t)) return wdx::ft_fileerror;
    switch (field) {
        case kTotalSize: return putNumber(out, maxlen, scaledSize(t.bytes, unit), wdx::ft_numeric_64);
        case kTotalSizeText: return putText(out, maxlen, sizeForPeople(t.bytes));
        case kFileCount: return putNumber(out, maxlen, int64_t(t.files), wdx::ft_numeric_64);
        case kFolderCount: return putNumber(out, maxlen, int64_t(t.folders), wdx::ft_numeric_64);
        case kNewestModified:
            return t.newest == 0 ? wdx::ft_fieldempty : putFileTime(out, maxlen, t.newest);
        case kUnreadableFolders: return putNumber(out, maxlen, int64_t(t.unreadable), wdx::ft_numeric_64);
    }
    return wdx::ft_nosuchfield;
}

// Every value asked for keeps the records of a run in progress alive
// (fileprops_FolderTotals.h), before and after the work it takes.
struct Activity {
    Activity() { fileprops::noteActivity(); }
    ~Activity() { fileprops::noteActivity(); }
};

// One field of one entry, for either entry point: the name and extension come back in
// the form the host passed the name in, the rest is the same for both.
template <typename Char>
int getValue(const Char* fileName, int FieldIndex, int UnitIndex, void* FieldValue, int maxlen, int flags) {
    using Text = std::basic_string<Char>;
    if (FieldIndex < 0 || FieldIndex >= kFieldCount) return wdx::ft_nosuchfield;
    if (!fileName || !FieldValue || maxlen <= 0) return wdx::ft_fileerror;
    const Activity activity;
    if (FieldIndex == kName) return putName(FieldValue, maxlen, Text(baseName(std::basic_string_view<Char>(fileName))));

    // A host asks field after field, entry after entry: the path's room is reused.
    thread_local SystemPath path;
    systemPathInto(fileName, path);
    if (FieldIndex == kSumsName || FieldIndex == kSumsMark) {
        // Only a regular file whose bytes can be read has a hash and so a line in a
        // checksum list: for anything else (a file that cannot be examined or read, a
        // pipe, a device, a socket, a link to one) the name comes back empty too, a
        // line a scheme leaves out and logs.
        const Status* s = path.empty() ? nullptr : queryStatus(path, FieldIndex);
        if (!s || !s->isFile || !fileprops::canReadBytes(path, {s->size, s->modified}))
            return wdx::ft_fileerror;
        bool escaped = false;
        const SystemPath sums = fileprops::sumsName(path, escaped);
        if (FieldIndex == kSumsName) return putSystemText(FieldValue, maxlen, sums, fileName);
        return escaped ? putText(FieldValue, maxlen, "\\") : wdx::ft_fieldempty;
    }
    const Status* found = path.empty() ? nullptr : queryStatus(path, FieldIndex);
    if (!found) return wdx::ft_fileerror;
    const Status& s = *found;
    if (isHashField(FieldIndex)) return hashValue(path, s, FieldIndex, FieldValue, maxlen, flags);
    if (isTotalsField(FieldIndex)) return totalsValue(path, s, FieldIndex, UnitIndex, FieldValue, maxlen, flags);
    switch (FieldIndex) {
        case kExtension: {
            const Text ext = s.isFolder ? Text() : extensionOf(Text(baseName(std::basic_string_view<Char>(fileName))));
            return ext.empty() ? wdx::ft_fieldempty : putName(FieldValue, maxlen, ext);
        }
        case kSize:
            if (s.isFolder) return wdx::ft_fieldempty;
            return putNumber(FieldValue, maxlen, scaledSize(s.size, UnitIndex), wdx::ft_numeric_64);
        case kModified:
            return putFileTime(FieldValue, maxlen, s.modified);
        case kModifiedUtc:
            return putText(FieldValue, maxlen, fileprops::utcText(s.modified, s.modifiedNanoseconds));
        case kCreated:
            return putFileTime(FieldValue, maxlen, s.created);
        case kAccessed:
            return putFileTime(FieldValue, maxlen, s.accessed);
        case kAttributes:
            return putText(FieldValue, maxlen, s.attributes);
        case kType: {
            const char* kind = s.isLink ? "link" : s.isFolder ? "folder" : s.isFile ? "file" : "other";
            return putText(FieldValue, maxlen, kind, wdx::ft_multiplechoice);
        }
        case kLines: {
            if (!s.isFile) return wdx::ft_fieldempty;
            if ((flags & wdx::CONTENT_DELAYIFSLOW) && s.size > uint64_t(kSlowLineCountBytes))
                return wdx::ft_delayed;
            int64_t lines = 0;
            const Count counted = countLines(path, lines);
            if (counted == Count::Unreadable) return wdx::ft_fileerror;
            if (counted == Count::NotText) return wdx::ft_fieldempty;
            const int32_t capped = lines > INT32_MAX ? INT32_MAX : int32_t(lines);
            return putNumber(FieldValue, maxlen, capped, wdx::ft_numeric_32);
        }
        case kHidden:
            return putNumber(FieldValue, maxlen, int32_t(s.hidden ? 1 : 0), wdx::ft_boolean);
    }
    return wdx::ft_nosuchfield;
}

}  // namespace

// No exception leaves the plug-in: the host is not ours (memory running out while a
// tree is walked or a file hashed is an error for this value, not the host's end).
FS_EXPORT int FS_STDCALL ContentGetValue(char* FileName, int FieldIndex, int UnitIndex,
                                         void* FieldValue, int maxlen, int flags) {
    try {
        return getValue(FileName, FieldIndex, UnitIndex, FieldValue, maxlen, flags);
    } catch (...) {
        return wdx::ft_fileerror;
    }
}

#ifdef _WIN32
// The wide entry point: names outside the ANSI code page and paths of any length.
FS_EXPORT int FS_STDCALL ContentGetValueW(wchar_t* FileName, int FieldIndex, int UnitIndex,
                                          void* FieldValue, int maxlen, int flags) {
    try {
        return getValue(FileName, FieldIndex, UnitIndex, FieldValue, maxlen, flags);
    } catch (...) {
        return wdx::ft_fileerror;
    }
}
#endif

// A host that no longer wants the value being computed (the user moved on, a run
// was cancelled) stops it: a hash stops at its next block.
FS_EXPORT void FS_STDCALL ContentStopGetValue(char*) { fileprops::stopHashing(); }

#ifdef _WIN32
FS_EXPORT void FS_STDCALL ContentStopGetValueW(wchar_t*) { fileprops::stopHashing(); }
#endif

FS_EXPORT void FS_STDCALL ContentPluginUnloading() {
    fileprops::forgetHashes();
    fileprops::forgetFolderTotals();
}

#ifdef FILEPROPS_TEST_COUNTS
// The test build's counters: 0 the files opened for their hashes, 1 the folders read
// for totals, 2 the files opened only to learn they can be read, 3 the status queries
// of entries, since the library was loaded.
FS_EXPORT long long FS_STDCALL FilePropsReadsSoFar(int which) {
    if (which == 3) return g_statusQueries.load();
    if (which == 2) return fileprops::readableChecksSoFar();
    return which == 0 ? fileprops::hashReadsSoFar() : fileprops::folderReadsSoFar();
}
#endif
