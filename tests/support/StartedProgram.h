// A real process for tests that run a program: started in the background with its
// standard input fed and its output and error collected, interrupted as a user or
// the system would, waited for.
#pragma once

#include "TestSupport.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;

#include "SpawnAsShell.h"
#endif

namespace fstest {

using fs::StringList;

struct Outcome {
    int code = -1;
    std::string out, err;
};

// Environment changes for the child: a name with an empty value is removed.
using EnvChanges = std::vector<std::pair<std::string, std::string>>;

// How a test asks a running program to stop, as a user or the system would.
struct Interruption {
    const char* what;
    int signal;         // Linux: the signal sent
    std::string cause;  // as the program names it
};

#ifdef _WIN32

inline std::string QuoteArgument(const std::string& a) {
    if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) return a;
    std::string q = "\"";
    size_t slashes = 0;
    for (char c : a) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        q.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        q += c;
    }
    q.append(slashes * 2, '\\');
    return q + "\"";
}

inline std::string ReadAll(HANDLE h) {
    std::string s;
    char buf[4096];
    DWORD got = 0;
    while (::ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) s.append(buf, got);
    return s;
}

// Ctrl+C on a console reaches every program attached to it.
inline const Interruption kInterruptions[] = {{"Ctrl+C", 0, "Ctrl+C"}};

inline uint32_t ThisProcess() { return uint32_t(GetCurrentProcessId()); }

inline BOOL WINAPI LetCtrlCPass(DWORD event) { return event == CTRL_C_EVENT; }

// A console of the test's own, made once, that the programs it interrupts share: a
// Ctrl+C there reaches them and nothing that runs the tests. The test itself lets it
// pass (a handler, not the ignore flag, which its programs would inherit).
inline void UseOwnConsole() {
    static const bool made = [] {
        FreeConsole();
        const bool allocated = AllocConsole() != 0;
        SetConsoleCtrlHandler(LetCtrlCPass, TRUE);
        return allocated;
    }();
    EXPECT_TRUE(made) << "no console of the test's own";
}

// A program started in the background; what it writes is collected while it runs.
// `console`: it shares the test's own console, so a Ctrl+C reaches it.
class StartedProgram {
public:
    StartedProgram(const std::string& exe, const StringList& args, const std::string& input = "",
                   const EnvChanges& env = {}, bool console = false) {
        EXPECT_TRUE(env.empty()) << "environment changes are for POSIX cases only";
        if (console) UseOwnConsole();
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        HANDLE inR, inW, outR, outW, errR, errW;
        CreatePipe(&inR, &inW, &sa, 0);
        CreatePipe(&outR, &outW, &sa, 0);
        CreatePipe(&errR, &errW, &sa, 0);
        for (HANDLE ours : {inW, outR, errR}) SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = inR;
        si.hStdOutput = outW;
        si.hStdError = errW;
        std::string line = QuoteArgument(exe);
        for (const std::string& a : args) line += " " + QuoteArgument(a);
        // Arguments are UTF-8 here; the wide command line carries names in any script.
        std::u16string wideLine = fstest::Utf16(line);
        const DWORD flags = console ? 0 : CREATE_NO_WINDOW;
        const bool started = CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(&wideLine[0]), nullptr,
                                            nullptr, TRUE, flags, nullptr, nullptr, &si, &pi_);
        CloseHandle(inR);
        CloseHandle(outW);
        CloseHandle(errW);
        if (!started) {
            ADD_FAILURE() << "cannot start " << exe;
            for (HANDLE h : {inW, outR, errR}) CloseHandle(h);
            pi_ = PROCESS_INFORMATION{};
            return;
        }
        feeder_ = std::thread([inW, input] {
            DWORD written = 0;
            if (!input.empty()) ::WriteFile(inW, input.data(), DWORD(input.size()), &written, nullptr);
            CloseHandle(inW);
        });
        errors_ = std::thread([this, errR] {
            outcome_.err = ReadAll(errR);
            CloseHandle(errR);
        });
        output_ = std::thread([this, outR] {
            outcome_.out = ReadAll(outR);
            CloseHandle(outR);
        });
    }
    ~StartedProgram() {
        if (pi_.hProcess && !EndsWithin(0)) Kill();
        Wait();
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    uint32_t Id() const { return uint32_t(pi_.dwProcessId); }
    void Interrupt(const Interruption&) { GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0); }
    // Ends it without a chance to clean up.
    void Kill() { TerminateProcess(pi_.hProcess, 137); }
    // Whether it has ended, waiting at most that long.
    bool EndsWithin(int seconds) {
        return !pi_.hProcess || WaitForSingleObject(pi_.hProcess, DWORD(seconds) * 1000) == WAIT_OBJECT_0;
    }
    Outcome Wait() {
        for (std::thread* t : {&feeder_, &errors_, &output_})
            if (t->joinable()) t->join();
        if (pi_.hProcess) {
            WaitForSingleObject(pi_.hProcess, INFINITE);
            DWORD code = 0;
            GetExitCodeProcess(pi_.hProcess, &code);
            outcome_.code = int(code);
            CloseHandle(pi_.hProcess);
            CloseHandle(pi_.hThread);
            pi_ = PROCESS_INFORMATION{};
        }
        return outcome_;
    }

private:
    PROCESS_INFORMATION pi_{};
    std::thread feeder_, errors_, output_;
    Outcome outcome_;
};

#else

inline std::string ReadAll(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) s.append(buf, size_t(n));
    return s;
}

inline const Interruption kInterruptions[] = {
    {"Ctrl+C", SIGINT, "SIGINT (Ctrl+C)"}, {"SIGTERM", SIGTERM, "SIGTERM"}, {"SIGHUP", SIGHUP, "SIGHUP"}};

inline uint32_t ThisProcess() { return uint32_t(getpid()); }

// A program started in the background; what it writes is collected while it runs.
class StartedProgram {
public:
    StartedProgram(const std::string& exe, const StringList& args, const std::string& input = "",
                   const EnvChanges& env = {}, bool /*console*/ = false) {
        std::signal(SIGPIPE, SIG_IGN);  // a program that stops early leaves its input unread
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) {
            const std::string var = *e;
            bool changed = false;
            for (const auto& [name, value] : env) changed |= var.rfind(name + "=", 0) == 0;
            if (!changed) vars.push_back(var);
        }
        for (const auto& [name, value] : env)
            if (!value.empty()) vars.push_back(name + "=" + value);
        std::vector<char*> envp, argv{const_cast<char*>(exe.c_str())};
        for (std::string& v : vars) envp.push_back(&v[0]);
        envp.push_back(nullptr);
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);

        int in[2], out[2], err[2];
        if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) {
            ADD_FAILURE() << "no pipes";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        const int spawned = fstest::SpawnAsShell(pid_, exe, &actions, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        for (int fd : {in[0], out[1], err[1]}) close(fd);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << exe << ": " << std::strerror(spawned);
            for (int fd : {in[1], out[0], err[0]}) close(fd);
            pid_ = 0;
            return;
        }
        feeder_ = std::thread([fd = in[1], input] {
            size_t done = 0;
            while (done < input.size()) {
                ssize_t w = write(fd, input.data() + done, input.size() - done);
                if (w <= 0) break;
                done += size_t(w);
            }
            close(fd);
        });
        errors_ = std::thread([this, fd = err[0]] {
            outcome_.err = ReadAll(fd);
            close(fd);
        });
        output_ = std::thread([this, fd = out[0]] {
            outcome_.out = ReadAll(fd);
            close(fd);
        });
    }
    ~StartedProgram() {
        if (!EndsWithin(0)) Kill();
        Wait();
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    uint32_t Id() const { return uint32_t(pid_); }
    void Interrupt(const Interruption& how) { kill(pid_, how.signal); }
    // Ends it without a chance to clean up.
    void Kill() { kill(pid_, SIGKILL); }
    // Whether it has ended, waiting at most that long.
    bool EndsWithin(int seconds) {
        for (int step = 0;; ++step) {
            if (Reap(WNOHANG)) return true;
            if (step >= seconds * 100) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    Outcome Wait() {
        for (std::thread* t : {&feeder_, &errors_, &output_})
            if (t->joinable()) t->join();
        Reap(0);
        return outcome_;
    }

private:
    bool Reap(int flags) {
        if (reaped_ || pid_ <= 0) return true;
        reaped_ = fstest::ReapChild(pid_, flags, outcome_.code);
        return reaped_;
    }

    pid_t pid_ = 0;
    bool reaped_ = false;
    std::thread feeder_, errors_, output_;
    Outcome outcome_;
};

#endif

inline Outcome RunProgram(const std::string& exe, const StringList& args, const std::string& input,
                   const EnvChanges& env = {}) {
    return StartedProgram(exe, args, input, env).Wait();
}

}  // namespace fstest
