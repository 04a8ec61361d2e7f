// Comparing two snapshots in one pass.
#include "SnapshotComparison.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace scribedrop {

namespace {

// The entry's own name, without its folder and without a folder's trailing delimiter.
std::string_view NameOf(const std::string& path) {
    std::string_view p(path);
    while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.remove_suffix(1);
    const size_t cut = p.find_last_of("/\\");
    return cut == std::string_view::npos ? p : p.substr(cut + 1);
}

// A name with bytes that are not UTF-8 is written with U+FFFD in their place, so two
// entries of one folder may be written with the same path: it tells them apart no more.
bool MayStandForMore(const std::string& path) { return path.find("\xEF\xBF\xBD") != std::string::npos; }

// An empty file's hash is every empty file's: it tells nothing of where one came from.
bool HashTellsContent(const SnapshotEntry& e) { return !e.sha256.empty() && e.size != "0"; }

void Differ(const SnapshotEntry& a, const SnapshotEntry& b, std::vector<const char*>& what) {
    if (a.type != b.type) what.push_back("type");
    if (a.size != b.size) what.push_back("size");
    if (a.modified != b.modified) what.push_back("modified");
    // A side without a hash (a quick snapshot, a file that could not be read) tells
    // nothing of the content.
    if (!a.sha256.empty() && !b.sha256.empty() && a.sha256 != b.sha256) what.push_back("sha256");
}

}  // namespace

const char* ChangeKindName(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::Added: return "added";
        case ChangeKind::Removed: return "removed";
        case ChangeKind::Changed: return "changed";
        case ChangeKind::Moved: return "moved";
        case ChangeKind::Unreadable: return "unreadable";
    }
    return "";
}

SnapshotComparison::SnapshotComparison(std::function<void(const Change&)> report) : report_(std::move(report)) {}

void SnapshotComparison::Old(SnapshotEntry&& entry) {
    old_.push_back(std::move(entry));
    Step();
}

void SnapshotComparison::New(SnapshotEntry&& entry) {
    new_.push_back(std::move(entry));
    Step();
}

void SnapshotComparison::Report(Change& change) {
    ++differences_;
    report_(change);
}

void SnapshotComparison::Meet(const SnapshotEntry& before, const SnapshotEntry& after) {
    Change change;
    Differ(before, after, change.what);
    // A link names what it points to: without a hash before, one to a folder is no
    // file to read.
    const bool unreadable = verify_ && after.sha256.empty() && before.type == after.type &&
                            (after.type == "file" || !before.sha256.empty());
    if (change.what.empty() && !unreadable) return;
    change.kind = unreadable ? ChangeKind::Unreadable : ChangeKind::Changed;
    change.path = after.path;
    change.before = &before;
    change.after = &after;
    Report(change);
}

// A path already waiting on the same side (a snapshot that names one twice) is paired
// with the others of its kind at the end rather than lost.
void SnapshotComparison::Hold(Pending& side, std::vector<Unmatched>& alike, SnapshotEntry&& entry, uint64_t order) {
    if (!MayStandForMore(entry.path)) {
        auto [it, held] = side.try_emplace(entry.path);
        if (held) {
            it->second = Unmatched{std::move(entry), order};
            return;
        }
    }
    alike.push_back(Unmatched{std::move(entry), order});
}

// Walks both sides while each has an entry waiting. Paths that agree are compared at
// once; a path the other side has passed already is found among its unmatched ones;
// otherwise both wait. The side that finds its counterpart waiting moves on alone,
// so after a run of additions or removals the two sides fall in step again and the
// unmatched entries stay as few as the differences.
void SnapshotComparison::Step() {
    while (!old_.empty() && !new_.empty()) {
        SnapshotEntry& a = old_.front();
        SnapshotEntry& b = new_.front();
        if (MayStandForMore(a.path)) {
            Hold(oldPending_, oldAlike_, std::move(a), oldOrder_++);
            old_.pop_front();
            continue;
        }
        if (MayStandForMore(b.path)) {
            Hold(newPending_, newAlike_, std::move(b), newOrder_++);
            new_.pop_front();
            continue;
        }
        if (a.path == b.path) {
            Meet(a, b);
            old_.pop_front();
            new_.pop_front();
            ++oldOrder_;
            ++newOrder_;
            continue;
        }
        if (auto it = newPending_.find(a.path); it != newPending_.end()) {
            Meet(a, it->second.entry);
            newPending_.erase(it);
            old_.pop_front();
            ++oldOrder_;
            continue;
        }
        if (auto it = oldPending_.find(b.path); it != oldPending_.end()) {
            Meet(it->second.entry, b);
            oldPending_.erase(it);
            new_.pop_front();
            ++newOrder_;
            continue;
        }
        Hold(oldPending_, oldAlike_, std::move(a), oldOrder_++);
        Hold(newPending_, newAlike_, std::move(b), newOrder_++);
        old_.pop_front();
        new_.pop_front();
    }
}

void SnapshotComparison::Finish() {
    // One side has ended: the rest of the other meets what waits or waits itself.
    for (; !old_.empty(); old_.pop_front(), ++oldOrder_) {
        SnapshotEntry& a = old_.front();
        auto it = MayStandForMore(a.path) ? newPending_.end() : newPending_.find(a.path);
        if (it != newPending_.end()) {
            Meet(a, it->second.entry);
            newPending_.erase(it);
        } else {
            Hold(oldPending_, oldAlike_, std::move(a), oldOrder_);
        }
    }
    for (; !new_.empty(); new_.pop_front(), ++newOrder_) {
        SnapshotEntry& b = new_.front();
        auto it = MayStandForMore(b.path) ? oldPending_.end() : oldPending_.find(b.path);
        if (it != oldPending_.end()) {
            Meet(it->second.entry, b);
            oldPending_.erase(it);
        } else {
            Hold(newPending_, newAlike_, std::move(b), newOrder_);
        }
    }
    FindMoves();
}

// Among the entries left on both sides, a move is the same content at another path:
// the same hash when both sides have one (an empty file's tells nothing), else the
// same type, size, time and name. Several candidates: the one with the same name,
// else the first in walk order. Removals are reported in the old walk order, then
// moves and additions in the new one.
void SnapshotComparison::FindMoves() {
    auto ordered = [](Pending& side) {
        std::vector<Unmatched*> list;
        list.reserve(side.size());
        for (auto& [path, u] : side) list.push_back(&u);
        std::sort(list.begin(), list.end(), [](const Unmatched* x, const Unmatched* y) { return x->order < y->order; });
        return list;
    };
    std::vector<Unmatched*> removed = ordered(oldPending_);
    std::vector<Unmatched*> added = ordered(newPending_);
    PairAlike(removed, added);

    std::unordered_multimap<std::string_view, size_t> byHash, byLook;
    auto look = [](const SnapshotEntry& e) {
        return e.type + '\n' + e.size + '\n' + e.modified + '\n' + std::string(NameOf(e.path));
    };
    std::vector<std::string> looks(removed.size());
    for (size_t i = 0; i < removed.size(); ++i) {
        const SnapshotEntry& r = removed[i]->entry;
        if (HashTellsContent(r)) byHash.emplace(r.sha256, i);
        // Without a time nothing says it is the same entry.
        if (!r.modified.empty()) {
            looks[i] = look(r);
            byLook.emplace(looks[i], i);
        }
    }
    std::vector<const SnapshotEntry*> from(added.size(), nullptr);
    std::vector<bool> taken(removed.size(), false);
    for (size_t j = 0; j < added.size(); ++j) {
        const SnapshotEntry& b = added[j]->entry;
        // The best of the candidates in a range: same name first, then walk order.
        auto choose = [&](auto range, auto usable) {
            size_t best = removed.size();
            for (auto it = range.first; it != range.second; ++it) {
                const size_t i = it->second;
                if (taken[i] || !usable(removed[i]->entry)) continue;
                const bool sameName = NameOf(removed[i]->entry.path) == NameOf(b.path);
                const bool bestSameName =
                    best < removed.size() && NameOf(removed[best]->entry.path) == NameOf(b.path);
                if (best == removed.size() || (sameName && !bestSameName) ||
                    (sameName == bestSameName && i < best))
                    best = i;
            }
            return best;
        };
        size_t match = removed.size();
        if (HashTellsContent(b))
            match = choose(byHash.equal_range(b.sha256), [&](const SnapshotEntry& r) { return r.type == b.type; });
        if (match == removed.size() && !b.modified.empty()) {
            const std::string key = look(b);
            // Both hashes known and different: the content is not the same.
            match = choose(byLook.equal_range(key), [&](const SnapshotEntry& r) {
                return !(HashTellsContent(r) && HashTellsContent(b));
            });
        }
        if (match == removed.size()) continue;
        taken[match] = true;
        from[j] = &removed[match]->entry;
    }

    for (size_t i = 0; i < removed.size(); ++i) {
        if (taken[i]) continue;
        Change change;
        change.kind = ChangeKind::Removed;
        change.path = removed[i]->entry.path;
        change.before = &removed[i]->entry;
        Report(change);
    }
    for (size_t j = 0; j < added.size(); ++j) {
        Change change;
        change.path = added[j]->entry.path;
        change.after = &added[j]->entry;
        if (from[j]) {
            change.kind = ChangeKind::Moved;
            change.from = from[j]->path;
            change.before = from[j];
            // The content is the same; a time set anew on the way is worth saying.
            Differ(*from[j], added[j]->entry, change.what);
        } else {
            change.kind = ChangeKind::Added;
        }
        Report(change);
    }
    oldPending_.clear();
    newPending_.clear();
    oldAlike_.clear();
    newAlike_.clear();
}

// The entries whose path may stand for more than one, with the unmatched ones of the
// same path on either side: an old and a new entry alike in everything are the same
// entry, then those of the same type, then the rest in walk order. What is left joins
// the removed and added ones (`removed`, `added`, kept in walk order).
void SnapshotComparison::PairAlike(std::vector<Unmatched*>& removed, std::vector<Unmatched*>& added) {
    if (oldAlike_.empty() && newAlike_.empty()) return;
    auto gather = [](std::vector<Unmatched*>& pending, std::vector<Unmatched>& alike, const auto& paths) {
        std::vector<Unmatched*> group;
        for (Unmatched& u : alike) group.push_back(&u);
        // A path waiting alone on one side that the other side's twins share.
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [&](Unmatched* u) {
                                         if (!paths.count(u->entry.path)) return false;
                                         group.push_back(u);
                                         return true;
                                     }),
                      pending.end());
        return group;
    };
    std::unordered_set<std::string_view> paths;
    for (const Unmatched& u : oldAlike_) paths.insert(u.entry.path);
    for (const Unmatched& u : newAlike_) paths.insert(u.entry.path);
    std::vector<Unmatched*> olds = gather(removed, oldAlike_, paths), news = gather(added, newAlike_, paths);
    auto byOrder = [](const Unmatched* x, const Unmatched* y) { return x->order < y->order; };
    std::sort(olds.begin(), olds.end(), byOrder);
    std::sort(news.begin(), news.end(), byOrder);
    std::unordered_multimap<std::string_view, size_t> newByPath;
    for (size_t j = 0; j < news.size(); ++j) newByPath.emplace(news[j]->entry.path, j);
    std::vector<bool> oldTaken(olds.size(), false), newTaken(news.size(), false);
    auto pass = [&](auto fits) {
        for (size_t i = 0; i < olds.size(); ++i) {
            if (oldTaken[i]) continue;
            const auto range = newByPath.equal_range(olds[i]->entry.path);
            size_t best = news.size();
            for (auto it = range.first; it != range.second; ++it)
                if (!newTaken[it->second] && it->second < best && fits(olds[i]->entry, news[it->second]->entry))
                    best = it->second;
            if (best == news.size()) continue;
            oldTaken[i] = newTaken[best] = true;
            Meet(olds[i]->entry, news[best]->entry);
        }
    };
    std::vector<const char*> what;
    pass([&](const SnapshotEntry& a, const SnapshotEntry& b) {
        what.clear();
        Differ(a, b, what);
        return what.empty() && a.sha256.size() == b.sha256.size();
    });
    pass([](const SnapshotEntry& a, const SnapshotEntry& b) { return a.type == b.type; });
    pass([](const SnapshotEntry&, const SnapshotEntry&) { return true; });
    for (size_t i = 0; i < olds.size(); ++i)
        if (!oldTaken[i]) removed.push_back(olds[i]);
    for (size_t j = 0; j < news.size(); ++j)
        if (!newTaken[j]) added.push_back(news[j]);
    std::sort(removed.begin(), removed.end(), byOrder);
    std::sort(added.begin(), added.end(), byOrder);
}

}  // namespace scribedrop
