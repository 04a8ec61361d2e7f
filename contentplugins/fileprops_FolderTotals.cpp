// fileprops' folder totals: one walk per run, a record per folder kept.
#include "fileprops_FolderTotals.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace fileprops {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kIdleSeconds = 3;
// A cut on the records kept: past it, folders below are walked again when asked for
// (slower, never wrong). One record is a path and five numbers.
constexpr size_t kMaxRecords = size_t(1) << 20;

std::atomic<long long> g_folderReads{0};
std::atomic<Clock::rep> g_lastActivity{0};

struct Records {
    std::mutex lock;
    SystemPath root;
    std::unordered_map<SystemPath, FolderTotals> folders;
};

Records& records() {
    static Records r;
    return r;
}

bool isBelow(const SystemPath& path, const SystemPath& root) {
    if (root.empty()) return false;
    const SystemPath prefix = childPath(root, SystemPath());
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

using FolderRecords = std::unordered_map<SystemPath, FolderTotals>;

void addBelow(FolderTotals& up, const FolderTotals& below) {
    up.bytes += below.bytes;
    up.files += below.files;
    up.folders += below.folders;
    up.unreadable += below.unreadable;
    up.newest = std::max(up.newest, below.newest);
}

// Walks `top` depth first without recursion (a deep tree never exhausts the stack);
// each folder's totals are its own files plus its folders' totals, recorded as the
// walk leaves it.
bool walk(const SystemPath& top, FolderRecords& out, FolderTotals& topTotals, size_t maxRecords = kMaxRecords) {
    struct Frame {
        SystemPath path;
        FolderTotals totals;
        std::vector<SystemPath> pending;  // folders of it not yet walked
    };
    std::vector<Frame> stack;
    std::vector<FolderItem> items;
    bool topRead = true;

    auto enter = [&](const SystemPath& path) {
        Frame f;
        f.path = path;
#ifdef FILEPROPS_TEST_COUNTS
        g_folderReads.fetch_add(1);
#endif
        bool unexamined = false;
        if (!listFolder(path, items, &unexamined)) {
            f.totals.unreadable = 1;
            if (stack.empty()) topRead = false;
        } else if (unexamined) {
            f.totals.unreadable = 1;  // its entries are missing from the totals
        }
        for (FolderItem& item : items) {
            if (item.kind == FolderItem::File) {
                f.totals.bytes += item.size;
                ++f.totals.files;
            }
            if (item.kind == FolderItem::File || item.kind == FolderItem::Folder)
                f.totals.newest = std::max(f.totals.newest, item.modified);
            if (item.kind == FolderItem::Folder) {
                ++f.totals.folders;
                f.pending.push_back(childPath(path, item.name));
            }
        }
        items.clear();
        stack.push_back(std::move(f));
    };

    enter(top);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (!f.pending.empty()) {
            SystemPath next = std::move(f.pending.back());
            f.pending.pop_back();
            enter(next);
            continue;
        }
        Frame done = std::move(stack.back());
        stack.pop_back();
        if (out.size() < maxRecords) out[done.path] = done.totals;
        if (stack.empty()) {
            topTotals = done.totals;
            break;
        }
        addBelow(stack.back().totals, done.totals);
    }
    return topRead;
}

// The same totals and records as walk(top), the folders directly below `top` shared out
// to two walkers: reading a tree is mostly the system's work on each entry, and a
// second processor halves it where there is one. A tree with a single folder below the
// top gains nothing and is walked as one.
bool walkShared(const SystemPath& top, FolderRecords& out, FolderTotals& topTotals) {
    if (std::thread::hardware_concurrency() < 2) return walk(top, out, topTotals);
    std::vector<FolderItem> items;
    bool unexamined = false;
#ifdef FILEPROPS_TEST_COUNTS
    g_folderReads.fetch_add(1);
#endif
    if (!listFolder(top, items, &unexamined)) {
        topTotals = FolderTotals();
        topTotals.unreadable = 1;
        return false;
    }
    FolderTotals totals;
    if (unexamined) totals.unreadable = 1;  // its entries are missing from the totals
    std::vector<SystemPath> below;
    for (FolderItem& item : items) {
        if (item.kind == FolderItem::File) {
            totals.bytes += item.size;
            ++totals.files;
        }
        if (item.kind == FolderItem::File || item.kind == FolderItem::Folder)
            totals.newest = std::max(totals.newest, item.modified);
        if (item.kind == FolderItem::Folder) {
            ++totals.folders;
            below.push_back(childPath(top, item.name));
        }
    }
    items.clear();

    // Each walker takes the next folder not taken yet, and keeps what it found apart.
    struct Share {
        FolderRecords records;
        FolderTotals totals;
    };
    std::atomic<size_t> next{0};
    auto work = [&](Share& share) {
        for (size_t i; (i = next.fetch_add(1)) < below.size();) {
            FolderTotals sub;
            walk(below[i], share.records, sub, kMaxRecords / 2);  // an unreadable one is in its totals
            addBelow(share.totals, sub);
        }
    };
    Share mine, theirs;
    if (below.size() >= 2) {
        // What goes wrong on the other thread (memory running out) is raised on this one,
        // where the caller's guard takes it: never past the thread, which would end the host.
        std::exception_ptr fault;
        std::thread other;
        try {
            other = std::thread([&] {
                try {
                    work(theirs);
                } catch (...) {
                    fault = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // no thread to be had: this one walks them all
        }
        try {
            work(mine);
        } catch (...) {
            next = below.size();  // the other walker stops at its next folder
            if (other.joinable()) other.join();
            throw;
        }
        if (other.joinable()) other.join();
        if (fault) std::rethrow_exception(fault);
    } else {
        work(mine);
    }
    for (Share* share : {&mine, &theirs}) {
        addBelow(totals, share->totals);
        // The records move over whole (no path copied), as far as the cut allows.
        for (auto it = share->records.begin(); it != share->records.end() && out.size() < kMaxRecords;)
            out.insert(share->records.extract(it++));
    }
    if (out.size() < kMaxRecords) out[top] = totals;
    topTotals = totals;
    return true;
}

bool idleTooLong() {
    const Clock::rep last = g_lastActivity.load();
    return last != 0 && Clock::now().time_since_epoch().count() - last >
                            std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(kIdleSeconds)).count();
}

}  // namespace

void noteActivity() { g_lastActivity.store(Clock::now().time_since_epoch().count()); }

bool folderTotals(const SystemPath& asked, FolderTotals& totals) {
    const SystemPath folder = plainForm(asked);
    Records& r = records();
    std::lock_guard<std::mutex> hold(r.lock);
    if (idleTooLong()) {
        r.folders.clear();
        r.root.clear();
    }
    noteActivity();
    const bool inside = folder == r.root || isBelow(folder, r.root);
    if (inside) {
        const auto found = r.folders.find(folder);
        if (found != r.folders.end()) {
            totals = found->second;
            return true;
        }
    } else {
        r.folders.clear();
        r.root = folder;
    }
    const bool read = walkShared(folder, r.folders, totals);
    noteActivity();
    if (!read) r.folders.erase(folder);  // an unreadable folder is tried again when asked again
    return read;
}

void forgetFolderTotals() {
    Records& r = records();
    std::lock_guard<std::mutex> hold(r.lock);
    r.folders.clear();
    r.root.clear();
}

long long folderReadsSoFar() { return g_folderReads.load(); }

}  // namespace fileprops
