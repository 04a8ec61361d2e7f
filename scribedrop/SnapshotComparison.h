// What changed between two snapshots of a selection: each entry added, removed,
// changed (which of its type, size, time and hash differ) or moved (the same content
// at a new path). Both sides come in the same walk order, so most entries meet their
// counterpart at once and are compared in passing; only the entries that do not are
// kept, and the moves are found among those at the end. A path may stand for more
// than one entry (a name with bytes that are not UTF-8 is written with U+FFFD, which
// another name may share): such entries are paired at the end, alike ones first.
#pragma once

#include "SnapshotReader.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace scribedrop {

// Unreadable: a verification's entry whose file could not be read for its hash now,
// where the old side has one (or is a regular file): its content is not known.
enum class ChangeKind { Added, Removed, Changed, Moved, Unreadable };

struct Change {
    ChangeKind kind = ChangeKind::Changed;
    std::string path;                // the entry's path (the new one for a move)
    std::string from;                // a move's old path
    std::vector<const char*> what;   // what differs: "type", "size", "modified", "sha256"
    // The entries compared, valid while the report runs: the old one (not for an
    // addition) and the new one (not for a removal).
    const SnapshotEntry* before = nullptr;
    const SnapshotEntry* after = nullptr;
};

// "added", "removed", "changed", "moved", "unreadable".
const char* ChangeKindName(ChangeKind kind);

class SnapshotComparison {
public:
    // `report` gets each difference as it is known: changes on the way, moves,
    // removals and additions from Finish.
    explicit SnapshotComparison(std::function<void(const Change&)> report);

    // The entries of either side, in their walk order.
    void Old(SnapshotEntry&& entry);
    void New(SnapshotEntry&& entry);
    // Whether the next entry of that side is wanted: none of it waits to be looked at.
    // When both are, and both sides' next lines are the same bytes, they are the same
    // entry, which a reader may pass over unread.
    bool WantsOld() const { return old_.empty(); }
    bool WantsNew() const { return new_.empty(); }
    // Both sides have ended: what is left unmatched is moved, removed or added.
    void Finish();
    uint64_t Differences() const { return differences_; }
    // A verification: an entry both sides have whose new side has no hash where it
    // should (a file that cannot be read now) is reported as unreadable instead of
    // passing as unchanged for want of a hash to compare.
    void Verify() { verify_ = true; }

private:
    struct Unmatched {
        SnapshotEntry entry;
        uint64_t order;  // its place in its side's walk
    };
    using Pending = std::unordered_map<std::string, Unmatched>;

    void Step();
    void Meet(const SnapshotEntry& before, const SnapshotEntry& after);
    void Report(Change& change);
    void Hold(Pending& side, std::vector<Unmatched>& alike, SnapshotEntry&& entry, uint64_t order);
    void PairAlike(std::vector<Unmatched*>& removed, std::vector<Unmatched*>& added);
    void FindMoves();

    std::function<void(const Change&)> report_;
    std::deque<SnapshotEntry> old_, new_;  // arrived, not yet looked at
    Pending oldPending_, newPending_;       // looked at, counterpart not met yet
    std::vector<Unmatched> oldAlike_, newAlike_;  // paths that may stand for more than one entry
    uint64_t oldOrder_ = 0, newOrder_ = 0, differences_ = 0;
    bool verify_ = false;
};

}  // namespace scribedrop
