// Linux: a signal that asks the program to stop ends it cleanly. The handler itself
// only wakes a thread of ours (little else is safe inside a handler); that thread
// removes the open writers' temporary files under their lock and ends the process.
#include "Platform.h"
#include "PlatformInternal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace plat {
namespace {

int g_wake[2] = {-1, -1};
std::atomic<int> g_exitCode{1};
std::atomic<InterruptFarewell> g_farewell{nullptr};

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

const char* SignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT (Ctrl+C)";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

void OnSignal(int signal) {
    const int saved = errno;
    const unsigned char which = static_cast<unsigned char>(signal);
    ssize_t ignored = write(g_wake[1], &which, 1);
    (void)ignored;
    errno = saved;
}

void Watch() {
    unsigned char which = 0;
    for (;;) {
        const ssize_t n = read(g_wake[0], &which, 1);
        if (n == 1) break;
        if (n < 0 && errno == EINTR) continue;
        return;
    }
    const auto hold = DiscardOpenTemporaryFiles();
    if (const InterruptFarewell farewell = g_farewell.load()) farewell(SignalName(which));
    std::fflush(stderr);
    _exit(g_exitCode.load());
}

}  // namespace

void ExitCleanlyOnInterrupt(int exitCode, InterruptFarewell farewell) {
    g_exitCode = exitCode;
    g_farewell = farewell;
    static std::once_flag once;
    std::call_once(once, [] {
        // The stop signals are held back while the handlers are set up, and let through
        // only once they are in place: one that came before (or that the program was
        // started with blocked) is then taken by the handler, never by the default action.
        sigset_t stops;
        sigemptyset(&stops);
        for (int signal : kSignals) sigaddset(&stops, signal);
        pthread_sigmask(SIG_BLOCK, &stops, nullptr);
        // The watching thread starts with them blocked and keeps them so: it is woken
        // through the pipe, never interrupted.
        if (pipe2(g_wake, O_CLOEXEC) != 0) {
            pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
            return;
        }
        std::thread(Watch).detach();
        struct sigaction action {};
        action.sa_handler = OnSignal;
        action.sa_flags = SA_RESTART;
        action.sa_mask = stops;
        for (int signal : kSignals) {
            // A signal the program was started with ignored (nohup, a background job)
            // stays ignored.
            struct sigaction before {};
            if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
            sigaction(signal, &action, nullptr);
        }
        pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
    });
}

}  // namespace plat
