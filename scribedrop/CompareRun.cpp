// Comparing snapshots from the command line.
#include "CompareRun.h"

namespace scribedrop {

void DifferenceHandOver::Report(const Change& change) {
    if (stopped_ || !sink_) return;
    what_.clear();
    for (const char* w : change.what) {
        if (!what_.empty()) what_ += ',';
        what_ += w;
    }
    const SnapshotEntry* now = change.after;
    const SnapshotEntry* was = change.before;
    auto text = [](const SnapshotEntry* e, const std::string SnapshotEntry::*member) {
        return e ? (e->*member).c_str() : "";
    };
    FsDifference d{};
    d.structSize = int32_t(sizeof d);
    d.path = change.path.c_str();
    d.change = ChangeKindName(change.kind);
    d.from = change.from.c_str();
    d.what = what_.c_str();
    d.type = text(now, &SnapshotEntry::type);
    d.oldType = text(was, &SnapshotEntry::type);
    d.size = text(now, &SnapshotEntry::size);
    d.oldSize = text(was, &SnapshotEntry::size);
    d.modified = text(now, &SnapshotEntry::modified);
    d.oldModified = text(was, &SnapshotEntry::modified);
    d.sha256 = text(now, &SnapshotEntry::sha256);
    d.oldSha256 = text(was, &SnapshotEntry::sha256);
    if (sink_->add(sink_->session, &d, 1) == 0) stopped_ = true;
}

namespace {

// A line passed over unread still has to look like one object.
bool LooksLikeAnObject(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return line.size() >= 2 && line.front() == '{' && line.back() == '}';
}

}  // namespace

bool CompareSnapshotFiles(const std::string& before, const std::string& after, DifferenceHandOver& out,
                          uint64_t& differences, std::string& error) {
    SnapshotReader readers[2];
    for (int side = 0; side < 2; ++side)
        if (!readers[side].Open(side == 0 ? before : after, error)) return false;
    SnapshotComparison comparison(out.Reporter());
    bool ended[2] = {false, false};
    uint64_t read[2] = {0, 0};
    std::string_view lines[2];
    SnapshotEntry entry;
    // The next line of a side into lines[]; false at its end (or with `error`).
    auto next = [&](int side) {
        if (ended[side]) return false;
        if (readers[side].NextLine(lines[side], error)) {
            ++read[side];
            return true;
        }
        ended[side] = true;
        return false;
    };
    auto take = [&](int side) {
        std::string why;
        if (!ParseSnapshotLine(lines[side], entry, why)) {
            error = readers[side].LineError(why);
            return false;
        }
        if (side == 0)
            comparison.Old(std::move(entry));
        else
            comparison.New(std::move(entry));
        return true;
    };
    // Both are in the walk's order, so mostly the two next lines are the same entry,
    // written alike: passed over by their bytes. Where they are not, the comparison
    // says which side it wants next until the two are in step again. Each file's first
    // line is read in full, so a file that is no snapshot stops at once.
    while (!out.Stopped() && !(ended[0] && ended[1])) {
        const bool wantsOld = comparison.WantsOld() && !ended[0];
        const bool wantsNew = comparison.WantsNew() && !ended[1];
        if (wantsOld && wantsNew) {
            const bool old = next(0), now = next(1);
            if (!error.empty()) return false;
            if (old && now && read[0] > 1 && read[1] > 1 && lines[0] == lines[1] && LooksLikeAnObject(lines[0]))
                continue;
            if ((old && !take(0)) || (now && !take(1))) return false;
            continue;
        }
        // One side waits for the other; once that has ended, the rest of the one waiting.
        const int side = wantsOld ? 0 : wantsNew ? 1 : ended[0] ? 1 : 0;
        if (next(side)) {
            if (!take(side)) return false;
        } else if (!error.empty()) {
            return false;
        }
    }
    if (!out.Stopped()) comparison.Finish();
    differences = comparison.Differences();
    return true;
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

LiveComparison::LiveComparison(DifferenceHandOver& out) : out_(out), comparison_(out.Reporter()) {}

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
    return !failed_ && !out_.Stopped();
}

bool LiveComparison::Piece(std::string_view bytes) {
    if (failed_ || out_.Stopped()) return false;
    return lines_.Feed(bytes, [this](std::string_view line) { return TakeLine(line); });
}

bool LiveComparison::Finish(std::string& error) {
    if (!failed_) lines_.Finish([this](std::string_view line) { return TakeLine(line); });
    while (!failed_ && !out_.Stopped() && PullOld()) {
    }
    if (failed_) {
        error = error_;
        return false;
    }
    if (!out_.Stopped()) comparison_.Finish();
    return true;
}

}  // namespace scribedrop
