// Scribedrop's comparisons: two snapshot files with each other, or a snapshot file
// with the selection as it is now, listed through the plug-in with the snapshot's
// own scheme. Each difference is handed to the plug-in, which renders it through the
// scheme the command line names (Changes unless /S= names another), as a listing's
// entries are rendered.
#pragma once

#include "Delivery.h"
#include "ListingLines.h"
#include "ListingOutput.h"
#include "SnapshotComparison.h"
#include "SnapshotReader.h"

#include <functional>
#include <string>

namespace scribedrop {

// The ready scheme the differences are written with unless /S= names another.
constexpr const char* kChangesScheme = "Changes";

// Hands each difference to the plug-in's sink (CopyDifferencesInPieces) with the
// values of both sides.
class DifferenceHandOver {
public:
    void SetSink(const FsDifferenceSink* sink) { sink_ = sink; }
    // Once the sink has refused one (its output stopped), nothing more is handed over.
    void Report(const Change& change);
    bool Stopped() const { return stopped_; }
    std::function<void(const Change&)> Reporter() {
        return [this](const Change& change) { Report(change); };
    }

private:
    const FsDifferenceSink* sink_ = nullptr;
    std::string what_;
    bool stopped_ = false;
};

// Compares two snapshot files without touching the listed files, each difference
// handed over as it is known. False with `error` when either file cannot be read as
// a snapshot.
bool CompareSnapshotFiles(const std::string& before, const std::string& after, DifferenceHandOver& out,
                          uint64_t& differences, std::string& error);

// The ready scheme that lists the selection the way a snapshot file was made: Snapshot
// when its first entry has a "sha256" member, else SnapshotQuick. False with `error`
// when the file cannot be read as a snapshot (an empty one is read as quick).
bool SchemeOfSnapshot(const std::string& path, std::string& scheme, std::string& error);

// Takes the plug-in's listing of the selection as the new side of a comparison with a
// saved snapshot, line by line as the pieces come, and reads the saved one alongside.
class LiveComparison : public ListingSink {
public:
    explicit LiveComparison(DifferenceHandOver& out);
    // False with `error` when the saved snapshot cannot be opened.
    bool Open(const std::string& saved, std::string& error);
    // Reports the files that cannot be read for their hash (SnapshotComparison::Verify).
    void Verify() { comparison_.Verify(); }
    bool Piece(std::string_view bytes) override;
    void Unexpected() override { unexpected_ = true; }
    // The listing has ended: the rest of the saved snapshot, then what is left
    // unmatched. False with `error` when either side could not be read.
    bool Finish(std::string& error);
    uint64_t Differences() const { return comparison_.Differences(); }
    // Something failed on the way that no message names.
    bool WentWrong() const { return unexpected_; }

private:
    bool TakeLine(std::string_view line);
    bool PullOld();

    DifferenceHandOver& out_;
    SnapshotReader saved_;
    SnapshotComparison comparison_;
    ListingLines lines_;
    std::string error_;
    uint64_t lineCount_ = 0;
    bool savedEnded_ = false, failed_ = false, unexpected_ = false;
};

}  // namespace scribedrop
