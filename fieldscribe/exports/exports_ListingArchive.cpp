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

int ReadListingHeader(void* handle, wcx::tHeaderData* header) {
    ListingArchive* archive = Find(handle);
    if (!archive) return wcx::E_BAD_ARCHIVE;
    if (archive->listed) return wcx::E_END_ARCHIVE;
    archive->listed = true;
    if (!header) return wcx::E_BAD_DATA;
    std::memset(header, 0, sizeof *header);
    PutText(header->ArcName, sizeof header->ArcName, archive->path);
    PutText(header->FileName, sizeof header->FileName, ExtractFileName(archive->path));
    std::string bytes;
    plat::ReadWholeFile(archive->path, bytes);
    const int32_t size = bytes.size() > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(bytes.size());
    header->PackSize = size;
    header->UnpSize = size;
    header->FileAttr = 0x20;
    header->FileTime = plat::ArchiveHeaderTime(archive->path);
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
    std::string bytes, error;
    if (!plat::ReadWholeFile(archive->path, bytes)) return wcx::E_EREAD;
    plat::WriteFailure failure = plat::WriteFailure::None;
    if (!plat::WriteFileAtomic(target, bytes, error, &failure))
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
