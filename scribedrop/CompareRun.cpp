// Comparing snapshots from the command line.
#include "CompareRun.h"

#include "ChangeLines.h"
#include "Terminal.h"

namespace scribedrop {

namespace {

// Each difference handed to the output as its line.
std::function<void(const Change&)> LinesTo(Delivery& output, bool& stopped) {
    return [&output, &stopped, line = std::string()](const Change& change) mutable {
        line.clear();
        AppendChangeLine(change, line);
        if (!stopped && !output.Piece(line)) stopped = true;
    };
}

}  // namespace

int CompareSnapshotFiles(const std::string& before, const std::string& after, const std::string& output) {
    SnapshotReader readers[2];
    std::string error;
    for (int side = 0; side < 2; ++side)
        if (!readers[side].Open(side == 0 ? before : after, error)) {
            Complain(error);
            return kExitBadSnapshot;
        }
    Delivery delivery(output, fs::ListingEncoding::Utf8, nullptr, plat::StandardOutputIsConsole());
    delivery.WriteEvenWhenEmpty();
    bool stopped = false;
    SnapshotComparison comparison(LinesTo(delivery, stopped));
    // Side by side, one entry of each at a time: both are in the walk's order.
    bool more[2] = {true, true};
    SnapshotEntry entry;
    while ((more[0] || more[1]) && !stopped) {
        for (int side = 0; side < 2; ++side) {
            if (!more[side]) continue;
            more[side] = readers[side].Next(entry, error);
            if (!error.empty()) {
                Complain(error + "; compare snapshots written by the schemes Snapshot or SnapshotQuick");
                return kExitBadSnapshot;
            }
            if (!more[side]) continue;
            if (side == 0)
                comparison.Old(std::move(entry));
            else
                comparison.New(std::move(entry));
        }
    }
    if (!stopped) comparison.Finish();
    const int delivered = delivery.Finish();
    if (delivered != kExitOk) return delivered;
    return comparison.Differences() > 0 ? kExitDifferences : kExitOk;
}

bool SchemeOfSnapshot(const std::string& path, std::string& scheme, std::string& error) {
    SnapshotReader reader;
    SnapshotEntry first;
    if (!reader.Open(path, error)) return false;
    const bool any = reader.Next(first, error);
    if (!error.empty()) return false;
    scheme = any && first.hashMember ? "Snapshot" : "SnapshotQuick";
    return true;
}

LiveComparison::LiveComparison(Delivery& output)
    : output_(output), comparison_(LinesTo(output, outputStopped_)) {}

bool LiveComparison::Open(const std::string& saved, std::string& error) { return saved_.Open(saved, error); }

bool LiveComparison::PullOld() {
    if (savedEnded_) return false;
    SnapshotEntry entry;
    std::string error;
    if (saved_.Next(entry, error)) {
        comparison_.Old(std::move(entry));
        return true;
    }
    savedEnded_ = true;
    if (!error.empty()) {
        error_ = error;
        failed_ = true;
    }
    return false;
}

bool LiveComparison::TakeLine(std::string_view line) {
    ++lineCount_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    SnapshotEntry entry;
    std::string why;
    if (!ParseSnapshotLine(line, entry, why)) {
        // The scheme of that name is not the ready one: its listing is no snapshot.
        error_ = "the listing of the selection, line " + std::to_string(lineCount_) + ": " + why;
        failed_ = true;
        return false;
    }
    comparison_.New(std::move(entry));
    // The saved side keeps pace with the listing, so both stay in step.
    PullOld();
    return !failed_ && !outputStopped_;
}

bool LiveComparison::Piece(std::string_view bytes) {
    if (failed_ || outputStopped_) return false;
    return lines_.Feed(bytes, [this](std::string_view line) { return TakeLine(line); });
}

void LiveComparison::Unexpected() { output_.Unexpected(); }

bool LiveComparison::Finish(std::string& error) {
    if (!failed_) lines_.Finish([this](std::string_view line) { return TakeLine(line); });
    while (!failed_ && !outputStopped_ && PullOld()) {
    }
    if (failed_) {
        error = error_;
        return false;
    }
    if (!outputStopped_) comparison_.Finish();
    return true;
}

}  // namespace scribedrop
