// The long entry header of a listing opened as an archive. Only the hosts that open
// listings (those that introduce themselves, on Linux) ask for it; it reports sizes of
// 4 GiB and more whole, where ReadHeader can only show the largest 32-bit size.
#include "exports.h"

#include "PluginApi_HeaderData.h"

FS_EXPORT int ReadHeaderEx(void* handle, wcx::tHeaderDataEx* headerData) {
    try {
        return fs::ReadListingHeaderEx(handle, headerData);
    } catch (...) {
        return wcx::E_BAD_ARCHIVE;
    }
}
