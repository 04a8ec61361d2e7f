/*
 * Reads a file's last-write time with stat (_stat64 on Windows) and turns it into either local
 * calendar fields or the 32-bit stamp an archive entry header carries. On Windows,
 * ArchiveHeaderTime builds on FileModifiedLocal and packs the local fields. Elsewhere it returns
 * the raw seconds directly.
 */
#include "FileStamp.h"

#include <ctime>
#include <sys/stat.h>

namespace plat {

bool FileModifiedLocal(const std::string& path, LocalDateTime& out) {
#if defined(_WIN32)
    struct _stat64 st {};
    if (::_stat64(path.c_str(), &st) != 0) return false;
    std::tm local {};
    const __time64_t t = st.st_mtime;
    if (::_localtime64_s(&local, &t) != 0) return false;
#else
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    std::tm local {};
    const std::time_t t = st.st_mtime;
    if (!::localtime_r(&t, &local)) return false;
#endif
    out = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
           local.tm_hour,        local.tm_min,     local.tm_sec};
    return true;
}

int32_t ArchiveHeaderTime(const std::string& path) {
#if defined(_WIN32)
    LocalDateTime t {};
    // The MS-DOS year counts from 1980, so an earlier year cannot be packed and gives 0.
    if (!FileModifiedLocal(path, t) || t.year < 1980) return 0;
    // For example, 2024-03-15 10:30:45 packs year 44, month 3, day 15, hour 10, minute 30 and
    // second 22, since seconds are stored in two-second units.
    return int32_t((uint32_t(t.year - 1980) << 25) | (uint32_t(t.month) << 21) |
                   (uint32_t(t.day) << 16) | (uint32_t(t.hour) << 11) | (uint32_t(t.minute) << 5) |
                   uint32_t(t.second / 2));
#else
    struct stat st {};
    // A negative time or one past the int32 range gives 0 instead of wrapping.
    if (::stat(path.c_str(), &st) != 0 || st.st_mtime < 0 || st.st_mtime > 0x7FFFFFFF) return 0;
    return int32_t(st.st_mtime);
#endif
}

}  // namespace plat
