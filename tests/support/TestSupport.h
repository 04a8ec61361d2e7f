// Small helpers shared by the test programs: a temporary folder, file fixtures and
// the folder that holds the built plug-ins.
#pragma once

#include <functional>
#include <string>

namespace fstest {

// The folder of the running test program, which also holds every built library.
std::string BinDir();
// BinDir() + name.
std::string BinFile(const std::string& name);
// Joins a folder and a name with the platform's delimiter.
std::string Join(const std::string& folder, const std::string& name);

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
// The bytes as lower-case hex digits, two a byte: names handed to a script whatever they hold.
std::string Hex(const std::string& bytes);
void MakeDir(const std::string& path);
void SetEnv(const std::string& name, const std::string& value);
void UnsetEnv(const std::string& name);
void SetReadOnly(const std::string& path, bool readOnly);
// A name that the platform treats as hidden once MakeHidden ran: a leading dot on
// Linux, the hidden attribute on Windows.
std::string HiddenName(const std::string& base);
void MakeHidden(const std::string& path);

// Makes a file or folder unreadable to this thread while the object lives, even
// for root: on Linux its permissions are taken away and the thread's power to
// override them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) is set aside; on Windows the
// file is held open without sharing. ok() is false when that could not be done.
class Unreadable {
public:
    explicit Unreadable(const std::string& path);
    ~Unreadable();
    Unreadable(const Unreadable&) = delete;
    Unreadable& operator=(const Unreadable&) = delete;
    bool ok() const { return ok_; }

private:
    std::string path_;
    void* handle_ = nullptr;
    unsigned savedEffective_ = 0;
    bool ok_ = false;
};

// Ends the whole test program, naming `what`, when the object still lives after
// `seconds`: a step that would block or read without end fails the suite at once
// instead of holding it until the test runner's own time limit.
class Watchdog {
public:
    Watchdog(int seconds, std::string what);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    struct State;
    State* state_;
};

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // path() + delimiter + relative name (which may use '/' to go down folders).
    std::string operator/(const std::string& name) const;

private:
    std::string path_;
};

// For a suite that ctest runs under fixed locales (fs_pin_locales): the text expected
// under the C locale or under German, as FSTEST_LOCALE names the run's locale. A run
// without it fails here: its separators would be unknown.
std::string InLocale(const std::string& c, const std::string& german);

// Waits for `done` to hold, looking every few milliseconds and sleeping in between,
// at most `boundMs`; false when it never held. A wait that goes wrong then fails the
// test within seconds instead of spinning a processor until the suite's timeout.
bool WaitBounded(const std::function<bool()>& done, int boundMs = 30000);

// Library file names of the built plug-ins for this target.
std::string WdxName(const std::string& base);  // e.g. testplugin.wdx64 on win64
std::string WcxName();                          // Fieldscribe.wcx / .wcx64

}  // namespace fstest
