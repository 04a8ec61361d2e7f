#include "PreviewSampleWalk.h"

#include <algorithm>

namespace fs {

namespace {
// How many names are read between two looks at the stop: a fraction of a millisecond.
constexpr size_t kStopLookEvery = 256;

bool Before(const plat::DirEntry& a, const plat::DirEntry& b) { return plat::ListingNameBefore(a.name, b.name); }

// Complete as kept, or at least `budget` of them.
bool Enough(const std::vector<plat::DirEntry>& kept, size_t keptBudget, size_t budget) {
    return kept.size() < keptBudget || kept.size() >= budget;
}
}  // namespace

const SampleFolderCache::Firsts* SampleFolderCache::Find(const std::string& folder, const std::string& version,
                                                         size_t budget) const {
    for (const Kept& k : kept_)
        if (k.folder == folder && k.version == version && Enough(k.firsts.files, k.firsts.budget, budget) &&
            Enough(k.firsts.folders, k.firsts.budget, budget))
            return &k.firsts;
    return nullptr;
}

const SampleFolderCache::Firsts* SampleFolderCache::Keep(const std::string& folder, const std::string& version,
                                                         Firsts firsts) {
    kept_.erase(std::remove_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.folder == folder; }),
                kept_.end());
    if (kept_.size() >= kFolders) kept_.erase(kept_.begin());
    kept_.push_back(Kept{folder, version, std::move(firsts)});
    return &kept_.back().firsts;
}

// Reads one folder through, keeping its first `budget` files and folders in the order a
// run lists them. Where that order is the file system's own, the files are handed on as
// they come, and the read ends as soon as the lines are full. Where it is by name, every
// name must be seen, but only the first `budget` are kept (a bounded heap), and nothing
// but the name and kind is asked of an entry. False when the walk is to stop.
bool SampleWalk::Read(const std::string& relative, size_t budget, SampleFolderCache::Firsts& firsts, bool& whole,
                      size_t& names) {
    firsts.budget = budget;
    plat::DirectoryReader reader(root_ + relative);
    if (!reader.IsOpen()) {
        if (relative.empty()) rootUnreadable_ = true;
        whole = false;
        return true;
    }
    const bool sorted = plat::DirectoryListingSorted();
    plat::DirEntry e;
    while (reader.Next(e)) {
        if (++names % kStopLookEvery == 0 && stop_.Superseded()) return false;
        std::vector<plat::DirEntry>& kept = e.isDirectory ? firsts.folders : firsts.files;
        if (!sorted) {
            if (!e.isDirectory && !Hand(relative + e.name)) return false;
            if (kept.size() < budget) kept.push_back(std::move(e));
        } else if (kept.size() < budget) {
            kept.push_back(std::move(e));
            std::push_heap(kept.begin(), kept.end(), Before);
        } else if (Before(e, kept.front())) {
            std::pop_heap(kept.begin(), kept.end(), Before);
            kept.back() = std::move(e);
            std::push_heap(kept.begin(), kept.end(), Before);
        }
    }
    // A folder that fails part way shows what was read, as ReadDirectory's callers do.
    whole = reader.Reason().empty();
    if (!whole && relative.empty()) rootUnreadable_ = true;
    if (sorted) {
        std::sort_heap(firsts.files.begin(), firsts.files.end(), Before);
        std::sort_heap(firsts.folders.begin(), firsts.folders.end(), Before);
    }
    return true;
}

bool SampleWalk::Folder(const std::string& relative, int depth) {
    const std::string path = root_ + relative;
    const size_t budget = maxEntries_ + 1 - std::min(count_, maxEntries_);
    const std::string version = plat::FolderVersion(path);
    const SampleFolderCache::Firsts* firsts = version.empty() ? nullptr : cache_.Find(path, version, budget);
    SampleFolderCache::Firsts read;
    bool filesHanded = false;
    if (!firsts) {
        bool whole = false;
        size_t names = 0;
        const auto start = PreviewStop::Clock::now();
        const bool goOn = Read(relative, budget, read, whole, names);
        if (plat::DirectoryListingSorted()) stop_.Excuse(PreviewStop::Clock::now() - start);
        if (!goOn) return false;
        filesHanded = !plat::DirectoryListingSorted();
        firsts = &read;
        if (whole && names >= SampleFolderCache::kFromNames && !version.empty() &&
            plat::FolderVersion(path) == version)
            firsts = cache_.Keep(path, version, std::move(read));
    }
    if (!filesHanded)
        for (const plat::DirEntry& e : firsts->files)
            if (!Hand(relative + e.name)) return false;
    const char delim = plat::PathDelim();
    // Copied: the folders below may push this one out of the cache.
    const std::vector<plat::DirEntry> folders = firsts->folders;
    for (const plat::DirEntry& e : folders) {
        const std::string folder = relative + e.name + delim;
        if (!Hand(folder)) return false;
        if (e.hidden || e.system || (maxDepth_ >= 0 && depth + 1 > maxDepth_)) continue;
        if (!Folder(folder, depth + 1)) return false;
    }
    return true;
}

bool SampleWalk::Hand(const std::string& name) {
    if (++count_ > maxEntries_ || stop_.Requested()) return false;
    return entry_(name);
}

}  // namespace fs
