// fileprops' folder totals: one walk per run, a record per folder kept.
#include "fileprops_FolderTotals.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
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

// Walks `top` depth first without recursion (a deep tree never exhausts the stack);
// each folder's totals are its own files plus its folders' totals, recorded as the
// walk leaves it.
bool walk(const SystemPath& top, std::unordered_map<SystemPath, FolderTotals>& out, FolderTotals& topTotals) {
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
        if (out.size() < kMaxRecords) out[done.path] = done.totals;
        if (stack.empty()) {
            topTotals = done.totals;
            break;
        }
        FolderTotals& up = stack.back().totals;
        up.bytes += done.totals.bytes;
        up.files += done.totals.files;
        up.folders += done.totals.folders;
        up.unreadable += done.totals.unreadable;
        up.newest = std::max(up.newest, done.totals.newest);
    }
    return topRead;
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
    const bool read = walk(folder, r.folders, totals);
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
