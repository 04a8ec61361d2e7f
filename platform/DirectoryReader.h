// A folder read one entry at a time, for a caller that needs only the first few of a
// folder that may hold a million: ReadDirectory gathers (and on Linux sorts) the whole
// folder before it returns anything.
#pragma once

#include "Platform.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The entries of a folder in the file system's order (opendir/readdir,
// FindFirstFile/FindNextFile), "." and ".." left out. Each comes with its name, its
// kind and its hidden and system flags only: an entry is queried on its own only where
// the folder listing does not tell its kind (a link on Linux; a dangling link is left
// out, as ReadDirectory leaves it out). Size and read-only flag stay unset.
class DirectoryReader {
public:
    explicit DirectoryReader(const std::string& folder);
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    // False when the folder cannot be read (missing, access denied); Reason() says why.
    bool IsOpen() const { return open_; }
    // The next entry; false at the end, or when reading failed on the way (Reason()
    // then says why).
    bool Next(DirEntry& entry);
    const std::string& Reason() const { return reason_; }

private:
    void* handle_ = nullptr;
    std::string folder_;
    bool open_ = false, first_ = false;
    uint64_t read_ = 0;
    std::string reason_;
#if defined(_WIN32)
    void* found_ = nullptr;  // the entry FindFirstFile handed over, not yet returned
#else
    int folderFd_ = -1;
#endif
};

// True where ReadDirectory hands entries sorted by name (Linux); false where it hands
// them in the file system's order (Windows), which is then the order of the reader.
bool DirectoryListingSorted();

// ReadDirectory's order of two names where it sorts: ASCII letters compared without
// case, then the bytes of the folded names, then the names as they stand.
bool ListingNameBefore(std::string_view a, std::string_view b);

// What changes when an entry is added to, removed from or renamed in a folder, to tell
// that a folder read before still holds the same entries. Empty when the folder cannot
// be queried, or when it changed so recently that a further change within the same tick
// of the file system's clock might leave it as it is: such a folder is read again.
std::string FolderVersion(const std::string& folder);

// A seam for tests: how many names ReadDirectory and every DirectoryReader have taken
// from the system so far, in the whole process.
uint64_t DirectoryNamesRead();

}  // namespace plat
