// The preview's walk over its sample folder: the entries a host hands over for a
// selection of the whole folder, read only as far as the lines shown need them.
#pragma once

#include "DirectoryReader.h"
#include "PreviewSource.h"

#include <functional>
#include <string>
#include <vector>

namespace fs {

// The first entries of the big folders the last previews walked, so a key typed into
// the editor does not read a folder of a million names again: on Linux the order of a
// run is by name, and the first names are known only once every name is read. A folder
// is read again when its version (plat::FolderVersion) changed.
class SampleFolderCache {
public:
    // Folders of fewer names are read again each time; it costs less than a few
    // milliseconds.
    static constexpr size_t kFromNames = 10000;
    static constexpr size_t kFolders = 4;

    struct Firsts {
        std::vector<plat::DirEntry> files, folders;  // in the listing's order
        size_t budget = 0;  // how many of each were kept at most: beyond it some may be missing
    };
    const Firsts* Find(const std::string& folder, const std::string& version, size_t budget) const;
    const Firsts* Keep(const std::string& folder, const std::string& version, Firsts firsts);

private:
    struct Kept {
        std::string folder, version;
        Firsts firsts;
    };
    std::vector<Kept> kept_;  // oldest first
};

// A folder's files, then each subfolder (with its delimiter) followed by its own tree,
// depth first, as a host hands over a selection of all of it; no deeper than `maxDepth`
// levels below the folder (-1: no limit). Hidden and system folders are not entered,
// as Scribedrop's walk does not. At most `maxEntries` entries are handed on; of a folder
// no more names are kept than could still be handed on. A newer request stops the walk
// while a folder is read as well as between entries; the deadline only between entries.
class SampleWalk {
public:
    using Entry = std::function<bool(const std::string&)>;
    SampleWalk(const std::string& root, int maxDepth, size_t maxEntries, const PreviewStop& stop,
               SampleFolderCache& cache, const Entry& entry)
        : root_(root), maxDepth_(maxDepth), maxEntries_(maxEntries), stop_(stop), cache_(cache), entry_(entry) {}
    void Walk() { Folder("", 0); }
    // The walk gave up at its cap with entries left.
    bool Capped() const { return count_ > maxEntries_; }
    // The sample folder itself could not be read (gone, or access denied).
    bool RootUnreadable() const { return rootUnreadable_; }

private:
    bool Folder(const std::string& relative, int depth);
    bool Read(const std::string& relative, size_t budget, SampleFolderCache::Firsts& firsts, bool& whole,
              size_t& names);
    bool Hand(const std::string& name);

    const std::string root_;
    const int maxDepth_;
    const size_t maxEntries_;
    const PreviewStop& stop_;
    SampleFolderCache& cache_;
    const Entry& entry_;
    size_t count_ = 0;
    bool rootUnreadable_ = false;
};

}  // namespace fs
