// The name of an entry as a checksum list of the coreutils (sha256sum and its kin)
// writes it, so that `sha256sum -c` reads a listing of fileprops' hashes back.
#pragma once

#include "fileprops_System.h"

namespace fileprops {

// The path relative to the process's current folder when it lies below it (as the
// tools print a name given to them relative), else the whole path; '/' between
// folders on every system. A backslash, a line feed and a carriage return are
// written "\\", "\n" and "\r", and `escaped` tells that the list's line must then
// start with a backslash, the tools' mark of an escaped name.
SystemPath sumsName(const SystemPath& path, bool& escaped);

}  // namespace fileprops
