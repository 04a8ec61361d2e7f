/*
 * Implements the shared test helpers: paths built from the test program's folder, fixture files
 * written through UTF-8 paths, environment and permission changes, temporary folders and two
 * guards against tests that hang. Unreadable takes access away in its constructor (an exclusive
 * open on Windows; permissions and the thread's override capabilities on Linux) and gives it back
 * in its destructor. TempDir picks a fresh name under the system temporary folder and restores
 * owner rights before removing its tree. Watchdog runs a thread that ends the process unless the
 * object is destroyed first.
 */
#include "TestSupport.h"

#include "Platform.h"
#include "TextUtil.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

namespace stdfs = std::filesystem;

namespace fstest {

// High half of each byte first, so "A" (0x41) gives "41".
std::string Hex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

std::string BinDir() { return fs::ExtractFilePath(plat::HostProgramPath()); }

std::string BinFile(const std::string& name) { return BinDir() + name; }

// Each '/' in the name becomes the platform delimiter first; an empty folder returns only the
// converted name, and a folder already ending in the delimiter gets no second one.
std::string Join(const std::string& folder, const std::string& name) {
    std::string n = name;
    for (char& c : n)
        if (c == '/') c = plat::PathDelim();
    if (folder.empty()) return n;
    if (folder.back() == plat::PathDelim()) return folder + n;
    return folder + plat::PathDelim() + n;
}

// Paths in tests are UTF-8, as everywhere in the plug-in.
static stdfs::path P(const std::string& path) { return stdfs::u8path(path); }

// An existing file is truncated; only a failed open throws.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(P(path), std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot write fixture " + path);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string ReadFile(const std::string& path) {
    std::string out;
    if (!plat::ReadWholeFile(path, out)) throw std::runtime_error("cannot read " + path);
    return out;
}

void MakeDir(const std::string& path) { stdfs::create_directories(P(path)); }

void SetEnv(const std::string& name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name.c_str(), value.c_str());
#else
    setenv(name.c_str(), value.c_str(), 1);
#endif
}

void UnsetEnv(const std::string& name) {
#ifdef _WIN32
    // On Windows, _putenv_s with an empty value removes the variable.
    _putenv_s(name.c_str(), "");
#else
    unsetenv(name.c_str());
#endif
}

void SetReadOnly(const std::string& path, bool readOnly) {
    // Permissions are replaced, not added: writable gives back only the owner's write bit.
    auto perms = readOnly ? stdfs::perms::owner_read | stdfs::perms::group_read |
                                stdfs::perms::others_read
                          : stdfs::perms::owner_read | stdfs::perms::owner_write |
                                stdfs::perms::group_read | stdfs::perms::others_read;
    stdfs::permissions(P(path), perms, stdfs::perm_options::replace);
}

std::string HiddenName(const std::string& base) {
#ifdef _WIN32
    return base;
#else
    return "." + base;
#endif
}

void MakeHidden(const std::string& path) {
#ifdef _WIN32
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
#else
    (void)path;
#endif
}

#ifdef _WIN32
Unreadable::Unreadable(const std::string& path) : path_(path) {
    const std::wstring wide = P(path).wstring();
    // Share mode 0 keeps other opens from succeeding while the handle lives;
    // FILE_FLAG_BACKUP_SEMANTICS lets the same call open a folder.
    const HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    handle_ = h;
    ok_ = true;
}

Unreadable::~Unreadable() {
    if (handle_) CloseHandle(handle_);
}
#else
namespace {
constexpr unsigned kOverrideCaps = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// A header pid of 0 makes capget and capset act on the calling thread; version 3 uses two data
// words, and data[0] holds capabilities 0 to 31, both override bits among them.
bool ThreadCaps(__user_cap_data_struct (&data)[2], bool set) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
}  // namespace

Unreadable::Unreadable(const std::string& path) : path_(path) {
    __user_cap_data_struct caps[2] = {};
    if (!ThreadCaps(caps, false)) return;
    // Only the override bits the thread held are saved, so the destructor adds back no more than
    // was taken.
    savedEffective_ = caps[0].effective & kOverrideCaps;
    caps[0].effective &= ~kOverrideCaps;
    if (!ThreadCaps(caps, true)) return;
    std::error_code ec;
    // The error_code overload makes a missing path clear ok_ instead of throwing.
    stdfs::permissions(P(path), stdfs::perms::none, stdfs::perm_options::replace, ec);
    ok_ = !ec;
}

Unreadable::~Unreadable() {
    std::error_code ec;
    stdfs::permissions(P(path_), stdfs::perms::owner_all, stdfs::perm_options::replace, ec);
    __user_cap_data_struct caps[2] = {};
    // Capabilities are re-added only when some were set aside.
    if (savedEffective_ && ThreadCaps(caps, false)) {
        caps[0].effective |= savedEffective_;
        ThreadCaps(caps, true);
    }
}
#endif

TempDir::TempDir() {
    // The counter, shared by all instances, keeps names apart even if the random device repeats;
    // create_directory fails on an existing name, so up to 100 names are tried.
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    std::string base = stdfs::temp_directory_path().string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = Join(base, "fstest_" + std::to_string(rd()) + "_" +
                                               std::to_string(counter++));
        std::error_code ec;
        if (stdfs::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

// Errors stay in ec and are never thrown; the walk stops at its first error and removal is still
// attempted.
TempDir::~TempDir() {
    std::error_code ec;
    // Read-only fixtures must not keep their folder alive.
    for (auto it = stdfs::recursive_directory_iterator(path_, ec);
         !ec && it != stdfs::recursive_directory_iterator(); it.increment(ec))
        stdfs::permissions(it->path(), stdfs::perms::owner_all, stdfs::perm_options::add, ec);
    stdfs::remove_all(path_, ec);
}

std::string TempDir::operator/(const std::string& name) const { return Join(path_, name); }

std::string WdxName(const std::string& base) {
#if defined(_WIN64)
    return base + ".wdx64";
#else
    return base + ".wdx";
#endif
}

std::string WcxName() {
#if defined(_WIN64)
    return "Fieldscribe.wcx64";
#else
    return "Fieldscribe.wcx";
#endif
}

// The guard thread gets a copy of this pointer; the destructor joins it before deleting, so the
// thread never sees freed state.
struct Watchdog::State {
    std::mutex lock;
    std::condition_variable done;
    bool ended = false;
    std::thread guard;
};

Watchdog::Watchdog(int seconds, std::string what) : state_(new State) {
    state_->guard = std::thread([state = state_, seconds, what = std::move(what)] {
        std::unique_lock<std::mutex> hold(state->lock);
        // The predicate returns at once when ended was set before the wait and ignores spurious
        // wakeups; on timeout _Exit ends the process without destructors or atexit handlers.
        if (state->done.wait_for(hold, std::chrono::seconds(seconds), [state] { return state->ended; })) return;
        std::fprintf(stderr, "\n%s did not end within %d s\n", what.c_str(), seconds);
        std::fflush(stderr);
        std::_Exit(3);
    });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> hold(state_->lock);
        // Set under the lock so the guard cannot test the predicate and then miss the notify.
        state_->ended = true;
    }
    state_->done.notify_all();
    state_->guard.join();
    delete state_;
}

bool WaitBounded(const std::function<bool()>& done, int boundMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    // done is checked before the deadline, so a condition already true returns true even with
    // boundMs 0; boundMs 10 polls about five times.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace fstest
