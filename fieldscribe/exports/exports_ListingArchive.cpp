// A listing opened as an archive, for hosts that open the target before they pack onto
// it (Double Commander lists an existing target first and packs only when that
// succeeds). The archive holds one entry: the listing itself, which the host can view
// or copy out. Total Commander never gets here: for it OpenArchive refuses every file.
#include "exports.h"

#include "FileStamp.h"
#include "Platform.h"
#include "PluginApi_HeaderData.h"
#include "TextUtil.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

namespace fs {

namespace {

struct ListingArchive {
    std::string path;
    bool listed = false;
};

std::mutex& Lock() {
    static std::mutex m;
    return m;
}
std::set<ListingArchive*>& Open() {
    static std::set<ListingArchive*> s;
    return s;
}

ListingArchive* Find(void* handle) {
    std::lock_guard<std::mutex> lock(Lock());
    auto it = Open().find(static_cast<ListingArchive*>(handle));
    return it == Open().end() ? nullptr : *it;
}

// Copies a text into a fixed field of the header, cut so that it ends in a NUL.
void PutText(char* field, size_t capacity, const std::string& text) {
    const size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

}  // namespace

void* OpenListingArchive(wcx::tOpenArchiveData* data) {
    if (!data) return nullptr;
    const std::string path = data->ArcName ? data->ArcName : "";
    if (!plat::FileExists(path)) {
        data->OpenResult = wcx::E_EOPEN;
        return nullptr;
    }
    auto archive = std::make_unique<ListingArchive>();
    archive->path = path;
    data->OpenResult = wcx::E_SUCCESS;
    std::lock_guard<std::mutex> lock(Lock());
    return *Open().insert(archive.release()).first;
}

namespace {

// What ReadHeader and ReadHeaderEx report of the one entry: its name, and its size
// as the file system knows it (a listing of any size is never read to learn it).
struct EntryHeader {
    std::string name;
    uint64_t size = 0;
    int32_t time = 0;
};

// Hands out the entry once; E_END_ARCHIVE after it.
int NextEntry(void* handle, EntryHeader& entry) {
    ListingArchive* archive = Find(handle);
    if (!archive) return wcx::E_BAD_ARCHIVE;
    if (archive->listed) return wcx::E_END_ARCHIVE;
    archive->listed = true;
    entry.name = ExtractFileName(archive->path);
    if (!plat::FileSize(archive->path, entry.size)) return wcx::E_EREAD;
    entry.time = plat::ArchiveHeaderTime(archive->path);
    return wcx::E_SUCCESS;
}

// Both headers: the next entry's names, attributes and time; the sizes are the
// caller's, as the two headers hold them differently.
template <typename Header>
int FillHeader(void* handle, Header* header, EntryHeader& entry) {
    const int result = NextEntry(handle, entry);
    if (result != wcx::E_SUCCESS) return result;
    if (!header) return wcx::E_BAD_DATA;
    std::memset(header, 0, sizeof *header);
    PutText(header->ArcName, sizeof header->ArcName, Find(handle)->path);
    PutText(header->FileName, sizeof header->FileName, entry.name);
    header->FileAttr = 0x20;
    header->FileTime = entry.time;
    return wcx::E_SUCCESS;
}

}  // namespace

int ReadListingHeader(void* handle, wcx::tHeaderData* header) {
    EntryHeader entry;
    const int result = FillHeader(handle, header, entry);
    if (result != wcx::E_SUCCESS) return result;
    // The old header has signed 32-bit sizes: a larger file shows the largest one.
    const int32_t size = entry.size > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(entry.size);
    header->PackSize = size;
    header->UnpSize = size;
    return wcx::E_SUCCESS;
}

int ReadListingHeaderEx(void* handle, wcx::tHeaderDataEx* header) {
    EntryHeader entry;
    const int result = FillHeader(handle, header, entry);
    if (result != wcx::E_SUCCESS) return result;
    header->PackSize = header->UnpSize = uint32_t(entry.size);
    header->PackSizeHigh = header->UnpSizeHigh = uint32_t(entry.size >> 32);
    return wcx::E_SUCCESS;
}

int ProcessListingEntry(void* handle, int operation, const char* destPath, const char* destName) {
    ListingArchive* archive = Find(handle);
    if (!archive) return wcx::E_BAD_ARCHIVE;
    if (operation != wcx::PK_EXTRACT) return wcx::E_SUCCESS;
    std::string target = destName ? destName : "";
    if (destPath && *destPath) {
        std::string folder = destPath;
        if (folder.back() != plat::PathDelim()) folder += plat::PathDelim();
        target = folder + target;
    }
    // Copied a block at a time, so a listing of any size costs no more memory than a
    // small one; the copy is whole or not there at all.
    std::string error;
    plat::WriteFailure failure = plat::WriteFailure::None;
    plat::AtomicFileWriter copy;
    if (!copy.Open(target, error, &failure)) return wcx::E_ECREATE;
    bool written = true;
    const bool read = plat::ReadFileInBlocks(archive->path, [&](std::string_view block) {
        written = copy.Write(block, error, &failure);
        return written;
    });
    if (!written) return failure == plat::WriteFailure::Write ? wcx::E_EWRITE : wcx::E_ECREATE;
    if (!read) return wcx::E_EREAD;
    if (!copy.Commit(error, &failure))
        return failure == plat::WriteFailure::Write ? wcx::E_EWRITE : wcx::E_ECREATE;
    return wcx::E_SUCCESS;
}

bool CloseListingArchive(void* handle) {
    std::lock_guard<std::mutex> lock(Lock());
    auto it = Open().find(static_cast<ListingArchive*>(handle));
    if (it == Open().end()) return false;
    delete *it;
    Open().erase(it);
    return true;
}

}  // namespace fs
