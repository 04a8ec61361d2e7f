// When a file was last written, in the user's local time.
#pragma once

#include "Platform.h"

#include <string>

namespace plat {

// False when the file cannot be queried.
bool FileModifiedLocal(const std::string& path, LocalDateTime& out);

// A file's time stamp as hosts of the packer interface read an entry header's
// FileTime: MS-DOS date and time (local) on Windows; on other systems the seconds
// since 1970, which is how Double Commander reads it there. 0 when unknown.
int32_t ArchiveHeaderTime(const std::string& path);

}  // namespace plat
