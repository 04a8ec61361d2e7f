/*
 * Holds, per write step, a call that tests can swap in atomically; the writer asks
 * WriteStepRefused before each step, which consults that call and, on a refusal, sets the system's
 * last error as a real failure would. RefuseWriteStep installs PlannedRefusal over one shared
 * plan, so only one can be in force at a time.
 */
#include "PlatformFaults.h"

#include <atomic>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace plat {

namespace {

std::atomic<WriteStepCall> g_calls[kWriteStepCount];

// The one refusal a RefuseWriteStep object sets up.
struct Planned {
    Refusal how = Refusal::None;
    std::string pathPart;
    int refusals = 0;
};
Planned g_planned;

Refusal PlannedRefusal(WriteStep, const std::string& target) {
    // An empty pathPart is found in every target, so the default refuses all of them.
    if (target.find(g_planned.pathPart) == std::string::npos) return Refusal::None;
    ++g_planned.refusals;
    return g_planned.how;
}

void SetSystemError(Refusal how) {
#ifdef _WIN32
    SetLastError(how == Refusal::DiskFull ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
#else
    errno = how == Refusal::DiskFull ? ENOSPC : EACCES;
#endif
}

}  // namespace

WriteStepCall SetWriteStepCall(WriteStep step, WriteStepCall call) {
    return g_calls[int(step)].exchange(call);
}

bool WriteStepRefused(WriteStep step, const std::string& target) {
    const WriteStepCall call = g_calls[int(step)].load();
    if (!call) return false;
    const Refusal how = call(step, target);
    if (how == Refusal::None) return false;
    // The error code is set only after the call answers, so the call itself cannot disturb it.
    SetSystemError(how);
    return true;
}

RefuseWriteStep::RefuseWriteStep(WriteStep step, Refusal how, std::string pathPart)
    : step_(step) {
    g_planned = {how, std::move(pathPart), 0};
    previous_ = SetWriteStepCall(step, &PlannedRefusal);
}

// Puts back the call that was there before, even if it was nullptr.
RefuseWriteStep::~RefuseWriteStep() { SetWriteStepCall(step_, previous_); }

int RefuseWriteStep::refusals() const { return g_planned.refusals; }

}  // namespace plat
