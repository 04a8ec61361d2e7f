// A seam in the file writer for tests: each step of writing a file whole asks the
// table below before it calls the system, and a step that is refused fails exactly
// as if the system had refused it (its error code, message and clean-up). So a test
// can make a write fail where the system would allow it, e.g. for root, who writes
// into read-only folders, or on a disk that is not full. Release code never sets it.
#pragma once

#include <string>

namespace plat {

// The steps of WriteFileAtomic: create the temporary file, write the bytes, rename
// the temporary file over the target.
enum class WriteStep { Create, Write, Replace };
constexpr int kWriteStepCount = 3;

// How a step is refused: as a folder without write rights refuses, or a full disk.
enum class Refusal { None, AccessDenied, DiskFull };

// Asked before each step with the target's path; Refusal::None lets the system go on.
using WriteStepCall = Refusal (*)(WriteStep step, const std::string& target);

// Puts `call` in for `step` (nullptr: the system alone again); returns the old call.
WriteStepCall SetWriteStepCall(WriteStep step, WriteStepCall call);

// For the writer: true when the step is refused; the system's last error (errno, or
// GetLastError on Windows) is then set as the system would set it.
bool WriteStepRefused(WriteStep step, const std::string& target);

// For tests: refuses `step` for every target whose path contains `pathPart` while
// the object lives, then puts the previous call back. One at a time.
class RefuseWriteStep {
public:
    RefuseWriteStep(WriteStep step, Refusal how, std::string pathPart = "");
    ~RefuseWriteStep();
    RefuseWriteStep(const RefuseWriteStep&) = delete;
    RefuseWriteStep& operator=(const RefuseWriteStep&) = delete;
    // How many times the step was refused so far.
    int refusals() const;

private:
    WriteStep step_;
    WriteStepCall previous_;
};

}  // namespace plat
