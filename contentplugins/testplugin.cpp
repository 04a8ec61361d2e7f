// A deterministic content plug-in for tests. Every value follows from the file name
// alone, so a test knows exactly what a host should write for it, and a few fields
// misbehave on purpose (wrong type codes, unterminated text) to prove the host copes.
//
// Compile definitions pick a variant, each built into its own library:
//   FS_TESTPLUGIN_VARIANT   the variant's name, used in the observation log
//   FS_TESTPLUGIN_NO_FIELDS / _NO_VALUE / _NO_DEFAULTS   leave out that entry point
//   FS_TESTPLUGIN_SINGLE    one field "Only" holding the base name
//   FS_TESTPLUGIN_MANY      300 fields "F0".."F299" holding "v0".."v299"
//   FS_TESTPLUGIN_SCRIBBLE  after each value, writes 259 characters and a terminator
//                           into the file name it was handed, as some real plug-ins
//                           do with the 260-character buffer Total Commander gives them
//   FS_TESTPLUGIN_CHATTY    prints to standard output on loading and with every value,
//                           as some real plug-ins do
//   FS_TESTPLUGIN_GATE      before the value of a file whose name starts with "gate",
//                           creates the file FSTEST_WDX_GATE names and waits while it
//                           is there: a test catches its host in the middle of a run
//                           and lets it go on by removing the file
//
// When the environment variable FSTEST_WDX_LOG names a file, each call of
// ContentSetDefaultParams, ContentGetValue and ContentPluginUnloading appends a line
// to it, so tests can check which calls a host made and with what.
#include "PluginApi.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(FS_TESTPLUGIN_GATE)
#include <sys/stat.h>

#include <chrono>
#include <thread>
#endif
#if defined(FS_TESTPLUGIN_CHATTY)
#include <string>
#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif
#endif

#ifndef FS_TESTPLUGIN_VARIANT
#error "FS_TESTPLUGIN_VARIANT must name the variant being built"
#endif

namespace {

using namespace wdx;

const char kVariant[] = FS_TESTPLUGIN_VARIANT;

// Opened and closed for every line: the log is complete even when the host dies
// right after a call, and a test may read it between calls. Binary mode keeps the
// line ends "\n" on every platform.
void logLine(const char* format, ...) {
    const char* path = std::getenv("FSTEST_WDX_LOG");
    if (!path || !*path) return;
    std::FILE* file = std::fopen(path, "ab");
    if (!file) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
    std::fclose(file);
}

// Copies at most size-1 bytes and terminates, as the interface asks of every text.
void copyText(char* dest, int size, const char* text) {
    if (!dest || size <= 0) return;
    std::size_t length = std::strlen(text);
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    if (length > room) length = room;
    std::memcpy(dest, text, length);
    dest[length] = '\0';
}

// Helpers that serve one entry point only are marked [[maybe_unused]]: a variant
// may leave that entry point out.
[[maybe_unused]] const char* baseNameOf(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    return base;
}

// One ContentGetValue call, with the base name worked out once.
struct Request {
    const char* fileName;
    const char* baseName;
    int32_t baseLength;
    int unit;
    void* out;
    int maxlen;
};

int putText(const Request& r, const char* text, int type = ft_string) {
    copyText(static_cast<char*>(r.out), r.maxlen, text);
    return type;
}

// The host's buffer has no particular alignment, so fixed-size values are copied in.
template <typename T>
int putValue(const Request& r, const T& value, int type) {
    std::memcpy(r.out, &value, sizeof value);
    return type;
}

// Units are separated by '|'; a field without units still answers unit 0. The
// choices of a multiple-choice field travel in the same text but are not units.
[[maybe_unused]] int unitCount(int type, const char* units) {
    if (type == ft_multiplechoice || !*units) return 1;
    int count = 1;
    for (const char* p = units; *p; ++p)
        if (*p == '|') ++count;
    return count;
}

#if defined(FS_TESTPLUGIN_MANY)

constexpr int kFieldCount = 300;

[[maybe_unused]] void nameField(int index, char* dest, int size) {
    char name[16];
    std::snprintf(name, sizeof name, "F%d", index);
    copyText(dest, size, name);
}
int typeOf(int) { return ft_string; }
const char* unitsOf(int) { return ""; }
[[maybe_unused]] int valueOf(int index, const Request& r) {
    char text[16];
    std::snprintf(text, sizeof text, "v%d", index);
    return putText(r, text);
}

#else

struct Field {
    const char* name;
    int type;
    const char* units;
    int (*value)(const Request&);
};

#if defined(FS_TESTPLUGIN_SINGLE)

const Field kFields[] = {
    {"Only", ft_string, "", [](const Request& r) { return putText(r, r.baseName); }},
};

#else

// 2009-03-05 07:04:09 UTC as a file time: its Unix seconds plus the 11644473600
// seconds from 1601-01-01 to 1970-01-01, counted in 100-nanosecond steps.
constexpr uint64_t kStampFileTime = (1236236649ULL + 11644473600ULL) * 10000000ULL;

const Field kFields[] = {
    {"Name", ft_string, "", [](const Request& r) { return putText(r, r.baseName); }},
    {"Echo", ft_string, "", [](const Request& r) { return putText(r, r.fileName); }},
    {"Length", ft_numeric_32, "chars|double",
     [](const Request& r) {
         const int32_t value = r.unit == 1 ? 2 * r.baseLength : r.baseLength;
         return putValue(r, value, ft_numeric_32);
     }},
    {"Big", ft_numeric_64, "",
     [](const Request& r) {
         const int64_t value = INT64_C(5000000000) + r.baseLength;
         return putValue(r, value, ft_numeric_64);
     }},
    {"Float", ft_numeric_floating, "",
     [](const Request& r) { return putValue(r, r.baseLength / 4.0, ft_numeric_floating); }},
    {"Date", ft_date, "",
     [](const Request& r) {
         const tdateformat value{2009, 3, static_cast<uint16_t>(r.baseLength < 28 ? r.baseLength : 28)};
         return putValue(r, value, ft_date);
     }},
    {"Time", ft_time, "", [](const Request& r) { return putValue(r, ttimeformat{7, 4, 9}, ft_time); }},
    {"Bool", ft_boolean, "",
     [](const Request& r) {
         // True is any non-zero value; 5 shows whether a host tests for exactly 1.
         const int32_t value = r.baseLength % 2 == 1 ? 5 : 0;
         return putValue(r, value, ft_boolean);
     }},
    {"Choice", ft_multiplechoice, "red|green|blue",
     [](const Request& r) { return putText(r, "green", ft_multiplechoice); }},
    {"Text", ft_fulltext, "",
     [](const Request& r) {
         if (r.maxlen > 0)
             std::snprintf(static_cast<char*>(r.out), static_cast<std::size_t>(r.maxlen),
                           "full text of %s", r.baseName);
         return ft_fulltext;
     }},
    {"Stamp", ft_datetime, "",
     [](const Request& r) {
         const tfiletime value{static_cast<uint32_t>(kStampFileTime),
                               static_cast<uint32_t>(kStampFileTime >> 32)};
         return putValue(r, value, ft_datetime);
     }},
    {"NoSuch", ft_string, "", [](const Request&) { return ft_nosuchfield; }},
    {"FileErr", ft_string, "", [](const Request&) { return ft_fileerror; }},
    {"Empty", ft_string, "", [](const Request&) { return ft_fieldempty; }},
    {"Multi", ft_string, "", [](const Request& r) { return putText(r, "line1\r\nline2"); }},
    {"Spaces", ft_string, "", [](const Request& r) { return putText(r, "  padded  "); }},
    {"Blank", ft_string, "", [](const Request& r) { return putText(r, " "); }},
    {"Unterminated", ft_string, "",
     [](const Request& r) {
         // Deliberately fills the whole buffer with no terminator.
         if (r.maxlen > 0) std::memset(r.out, 'x', static_cast<std::size_t>(r.maxlen));
         return ft_string;
     }},
    {"Unknown", ft_string, "", [](const Request& r) { return putText(r, "weird", 42); }},
    {"Image_Width", ft_numeric_32, "k_B|M B|plain",
     [](const Request& r) { return putValue(r, int32_t{640}, ft_numeric_32); }},
    {"dup", ft_string, "", [](const Request& r) { return putText(r, "lower"); }},
    {"DUP", ft_string, "", [](const Request& r) { return putText(r, "upper"); }},
    {"Units", ft_string, "bytes|k bytes|M_bytes",
     [](const Request& r) {
         char text[16];
         std::snprintf(text, sizeof text, "%d", r.unit);
         return putText(r, text);
     }},
    {"Negative", ft_numeric_32, "", [](const Request& r) { return putValue(r, int32_t{-42}, ft_numeric_32); }},
    {"Zero", ft_numeric_floating, "", [](const Request& r) { return putValue(r, 0.0, ft_numeric_floating); }},
    {"Tiny", ft_numeric_floating, "", [](const Request& r) { return putValue(r, 1.5e-7, ft_numeric_floating); }},
    {"Huge", ft_numeric_floating, "", [](const Request& r) { return putValue(r, 1.25e20, ft_numeric_floating); }},
    {"OldDate", ft_date, "", [](const Request& r) { return putValue(r, tdateformat{987, 1, 2}, ft_date); }},
};

#endif

constexpr int kFieldCount = static_cast<int>(sizeof kFields / sizeof kFields[0]);

[[maybe_unused]] void nameField(int index, char* dest, int size) { copyText(dest, size, kFields[index].name); }
int typeOf(int index) { return kFields[index].type; }
const char* unitsOf(int index) { return kFields[index].units; }
[[maybe_unused]] int valueOf(int index, const Request& r) { return kFields[index].value(r); }

#endif

bool isField(int index) { return index >= 0 && index < kFieldCount; }

}  // namespace

#if defined(FS_TESTPLUGIN_CHATTY)
namespace {
// Both through the C library's buffer and straight to the process's standard output.
void chat(const char* what) {
    std::printf("chatty plug-in: %s (stdio)\n", what);
    std::fflush(stdout);
#if defined(_WIN32)
    DWORD written = 0;
    const std::string line = std::string("chatty plug-in: ") + what + " (handle)\n";
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), DWORD(line.size()), &written, nullptr);
#else
    const std::string line = std::string("chatty plug-in: ") + what + " (descriptor)\n";
    if (write(1, line.data(), line.size()) < 0) return;
#endif
}
}  // namespace
#endif

#if defined(FS_TESTPLUGIN_GATE)
namespace {
void waitAtGate(const char* baseName) {
    const char* gate = std::getenv("FSTEST_WDX_GATE");
    if (!gate || !*gate || std::strncmp(baseName, "gate", 4) != 0) return;
    if (std::FILE* file = std::fopen(gate, "wb")) std::fclose(file);
    // Looked at without opening it: on Windows a file held open cannot be removed, and a
    // test whose removal met the moment of an open would wait for ever.
    struct stat st;
    while (stat(gate, &st) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
}  // namespace
#endif

#if !defined(FS_TESTPLUGIN_NO_DEFAULTS)
FS_EXPORT void FS_STDCALL ContentSetDefaultParams(wdx::ContentDefaultParamStruct* dps) {
#if defined(FS_TESTPLUGIN_CHATTY)
    chat("loaded");
#endif
    if (!dps) {
        logLine("SetDefaultParams %s null\n", kVariant);
        return;
    }
    // The name need not be terminated; never read past the record.
    const char* ini = dps->DefaultIniName;
    const void* end = std::memchr(ini, '\0', sizeof dps->DefaultIniName);
    const int iniLength = end ? static_cast<int>(static_cast<const char*>(end) - ini)
                              : static_cast<int>(sizeof dps->DefaultIniName);
    logLine("SetDefaultParams %s size=%ld lo=%lu hi=%lu ini=%.*s\n", kVariant,
            static_cast<long>(dps->size), static_cast<unsigned long>(dps->PluginInterfaceVersionLow),
            static_cast<unsigned long>(dps->PluginInterfaceVersionHi), iniLength, ini);
}
#endif

#if !defined(FS_TESTPLUGIN_NO_FIELDS)
FS_EXPORT int FS_STDCALL ContentGetSupportedField(int FieldIndex, char* FieldName, char* Units,
                                                  int maxlen) {
    if (!isField(FieldIndex)) return wdx::ft_nomorefields;
    nameField(FieldIndex, FieldName, maxlen);
    copyText(Units, maxlen, unitsOf(FieldIndex));
    return typeOf(FieldIndex);
}
#endif

#if !defined(FS_TESTPLUGIN_NO_VALUE)
FS_EXPORT int FS_STDCALL ContentGetValue(char* FileName, int FieldIndex, int UnitIndex,
                                         void* FieldValue, int maxlen, int /*flags*/) {
    const char* fileName = FileName ? FileName : "";
    logLine("GetValue %s %d %d %s\n", kVariant, FieldIndex, UnitIndex, fileName);
#if defined(FS_TESTPLUGIN_CHATTY)
    chat(fileName);
#endif
    if (!isField(FieldIndex)) return wdx::ft_nosuchfield;
    if (UnitIndex < 0 || UnitIndex >= unitCount(typeOf(FieldIndex), unitsOf(FieldIndex)))
        return wdx::ft_nosuchfield;
    const char* baseName = baseNameOf(fileName);
#if defined(FS_TESTPLUGIN_GATE)
    waitAtGate(baseName);
#endif
    const Request request{fileName, baseName, static_cast<int32_t>(std::strlen(baseName)),
                          UnitIndex, FieldValue, maxlen};
#if defined(FS_TESTPLUGIN_SCRIBBLE)
    const int type = valueOf(FieldIndex, request);
    if (FileName) {
        std::memset(FileName, 'z', 259);
        FileName[259] = '\0';
    }
    return type;
#else
    return valueOf(FieldIndex, request);
#endif
}
#endif

FS_EXPORT void FS_STDCALL ContentPluginUnloading() { logLine("Unloading %s\n", kVariant); }
