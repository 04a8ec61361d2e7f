// Starting a program under test on POSIX systems as a shell would: the stop signals
// (SIGINT, SIGTERM, SIGHUP) at their defaults and none blocked, whatever the test
// runner left them at, so that a test can stop the program the way a user does.
#pragma once

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>

namespace fstest {

// posix_spawn of `exe` with `argv` (the program's name first, a null pointer last),
// `actions` for its standard handles and `envp`; returns posix_spawn's result.
inline int SpawnAsShell(pid_t& pid, const std::string& exe, const posix_spawn_file_actions_t* actions,
                        char* const argv[], char* const envp[]) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t stops, none;
    sigemptyset(&stops);
    sigemptyset(&none);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
    posix_spawnattr_setsigdefault(&attributes, &stops);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const int spawned = posix_spawn(&pid, exe.c_str(), actions, &attributes, argv, envp);
    posix_spawnattr_destroy(&attributes);
    return spawned;
}

// Reaps the program once it has ended (`flags` 0 waits for it, WNOHANG does not): true
// with its exit code, or 128 + the signal that ended it, as a shell gives it; false
// while it runs.
inline bool ReapChild(pid_t pid, int flags, int& code) {
    int status = 0;
    pid_t got;
    while ((got = waitpid(pid, &status, flags)) < 0 && errno == EINTR) {
    }
    if (got != pid) return false;
    code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

}  // namespace fstest
