// Scribedrop's comparisons: two snapshot files with each other, or a snapshot file
// with the selection as it is now, listed through the plug-in with the snapshot's
// own scheme. The differences go to the output the command line names, as JSON
// Lines (ChangeLines.h).
#pragma once

#include "Delivery.h"
#include "ListingLines.h"
#include "SnapshotComparison.h"
#include "SnapshotReader.h"

#include <string>

namespace scribedrop {

// Compares two snapshot files without touching the listed files; the exit code
// (kExitOk: none, kExitDifferences: some, else the error's code, said on standard error).
int CompareSnapshotFiles(const std::string& before, const std::string& after, const std::string& output);

// The ready scheme that lists the selection the way a snapshot file was made: Snapshot
// when its first entry has a "sha256" member, else SnapshotQuick. False with `error`
// when the file cannot be read as a snapshot (an empty one is read as quick).
bool SchemeOfSnapshot(const std::string& path, std::string& scheme, std::string& error);

// Takes the plug-in's listing of the selection as the new side of a comparison with a
// saved snapshot, line by line as the pieces come, and reads the saved one alongside.
class LiveComparison : public ListingSink {
public:
    explicit LiveComparison(Delivery& output);
    // False with `error` when the saved snapshot cannot be opened.
    bool Open(const std::string& saved, std::string& error);
    // Reports the files that cannot be read for their hash (SnapshotComparison::Verify).
    void Verify() { comparison_.Verify(); }
    bool Piece(std::string_view bytes) override;
    void Unexpected() override;
    // The listing has ended: the rest of the saved snapshot, then what is left
    // unmatched. False with `error` when either side could not be read.
    bool Finish(std::string& error);
    uint64_t Differences() const { return comparison_.Differences(); }

private:
    bool TakeLine(std::string_view line);
    bool PullOld();

    Delivery& output_;
    SnapshotReader saved_;
    SnapshotComparison comparison_;
    ListingLines lines_;
    std::string error_;
    uint64_t lineCount_ = 0;
    bool savedEnded_ = false, failed_ = false, outputStopped_ = false;
};

}  // namespace scribedrop
