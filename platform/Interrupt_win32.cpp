// Windows: Ctrl+C, Ctrl+Break and closing the console window end the program
// cleanly. The system runs the console's control handler on a thread of its own, so
// it may take the open writers' lock and remove their temporary files.
#include "Platform.h"
#include "PlatformInternal.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace plat {
namespace {

std::atomic<int> g_exitCode{1};
std::atomic<InterruptFarewell> g_farewell{nullptr};

const char* EventName(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
            return "Ctrl+C";
        case CTRL_BREAK_EVENT:
            return "Ctrl+Break";
        case CTRL_CLOSE_EVENT:
            return "closing the console";
        default:
            return nullptr;
    }
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    const char* cause = EventName(event);
    if (!cause) return FALSE;
    const auto hold = DiscardOpenTemporaryFiles();
    if (const InterruptFarewell farewell = g_farewell.load()) farewell(cause);
    std::fflush(stderr);
    // Ended at once, whatever the other threads (a plug-in among them) are doing;
    // the handles close with the process, and the marked files with them.
    TerminateProcess(GetCurrentProcess(), UINT(g_exitCode.load()));
    return TRUE;
}

}  // namespace

void ExitCleanlyOnInterrupt(int exitCode, InterruptFarewell farewell) {
    g_exitCode = exitCode;
    g_farewell = farewell;
    static std::once_flag once;
    std::call_once(once, [] { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); });
}

}  // namespace plat
