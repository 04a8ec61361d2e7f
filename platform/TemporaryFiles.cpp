// The writer's temporary files, the same on every system: their names, the removal
// of those a killed process left behind, and the list of open ones that an
// interruption removes.
#include "Platform.h"
#include "PlatformInternal.h"
#include "AsciiCase.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace plat {
namespace {

const char kPrefix[] = "~fs";
const char kSuffix[] = ".tmp";

std::atomic<unsigned> g_tempCounter{0};


size_t NameStart(const std::string& path) {
    const size_t last = path.find_last_of(PathDelim() == '\\' ? "\\/:" : "/");
    return last == std::string::npos ? 0 : last + 1;
}

// "~fs" and the hash of the target's name as 8 hex digits, then "_": what every
// temporary file of one target begins with, whichever process made it. Case is
// ignored in the hash: on Windows "LIST.txt" and "list.txt" are one target.
std::string PrefixFor(const std::string& target) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (size_t i = NameStart(target); i < target.size(); ++i) {
        hash ^= static_cast<unsigned char>(FoldAscii(target[i]));
        hash *= 16777619u;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%08x_", unsigned(hash));
    return kPrefix + std::string(text);
}

// A decimal number of 32 bits, nothing else.
bool Decimal(const std::string& digits, uint32_t& value) {
    if (digits.empty() || digits.size() > 10) return false;
    uint64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + uint64_t(c - '0');
    }
    if (n > UINT32_MAX) return false;
    value = uint32_t(n);
    return true;
}

// The process id of a temporary file's name that begins with `prefix`; false for
// any other name.
bool ProcessOfName(const std::string& name, const std::string& prefix, uint32_t& pid) {
    const size_t suffixLength = std::strlen(kSuffix);
    if (name.size() < prefix.size() + suffixLength || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffixLength, suffixLength, kSuffix) != 0)
        return false;
    // Between them: "<process id>_<n>".
    const std::string middle = name.substr(prefix.size(), name.size() - suffixLength - prefix.size());
    const size_t bar = middle.find('_');
    uint32_t n = 0;
    return bar != std::string::npos && Decimal(middle.substr(0, bar), pid) && Decimal(middle.substr(bar + 1), n);
}

// An object that is never destroyed (an interruption may come during exit, after
// static objects are gone) and lives in static storage, not on the heap, so that a
// plug-in built from this code and unloaded again leaves nothing allocated behind.
template <typename T>
T& NeverDestroyed() {
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* object = new (storage) T();
    return *object;
}

std::vector<AtomicFileWriter*>& OpenWriters() { return NeverDestroyed<std::vector<AtomicFileWriter*>>(); }

}  // namespace

std::string TemporaryPathBeside(const std::string& target) {
    return target.substr(0, NameStart(target)) + PrefixFor(target) + std::to_string(CurrentProcessId()) + "_" +
           std::to_string(g_tempCounter++) + kSuffix;
}

bool IsTemporaryFileOf(const std::string& name, const std::string& target) {
    uint32_t pid = 0;
    return ProcessOfName(name, PrefixFor(target), pid);
}

void RemoveStaleTemporaryFiles(const std::string& target) {
    const std::string folder = target.substr(0, NameStart(target));
    const std::string prefix = PrefixFor(target);
    const uint32_t self = CurrentProcessId();
    for (const DirEntry& e : ListDirectory(folder, prefix + "*" + kSuffix, AttrAny & ~AttrDirectory, true)) {
        uint32_t pid = 0;
        if (e.isDirectory || !ProcessOfName(e.name, prefix, pid) || pid == self || !ProcessIsGone(pid)) continue;
        RemoveAbandonedFile(folder + e.name);
    }
}

bool SameEntryName(const std::string& a, const std::string& b) {
    if (PathDelim() != '\\') return a == b;
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

std::unique_lock<std::mutex> LockOpenWriters() {
    return std::unique_lock<std::mutex>(NeverDestroyed<std::mutex>());
}

void AddOpenWriter(AtomicFileWriter* writer) { OpenWriters().push_back(writer); }

void RemoveOpenWriter(AtomicFileWriter* writer) {
    std::vector<AtomicFileWriter*>& writers = OpenWriters();
    writers.erase(std::remove(writers.begin(), writers.end(), writer), writers.end());
    // With no writer open the list holds no memory either (see NeverDestroyed).
    if (writers.empty()) std::vector<AtomicFileWriter*>().swap(writers);
}

void DiscardTemporaryFileOf(const AtomicFileWriter& writer) {
    if (!writer.temp_.empty()) DiscardTemporaryFile(writer.temp_, writer.handle_);
}

std::unique_lock<std::mutex> DiscardOpenTemporaryFiles() {
    std::unique_lock<std::mutex> hold = LockOpenWriters();
    for (const AtomicFileWriter* writer : OpenWriters()) DiscardTemporaryFileOf(*writer);
    return hold;
}

}  // namespace plat
