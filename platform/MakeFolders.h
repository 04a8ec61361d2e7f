// Creating a folder together with the folders above it that are missing.
#pragma once

#include <string>

namespace plat {

// Creates `path` and every missing folder above it (mode 0700 on POSIX: a user's
// settings). True when the folder exists afterwards; otherwise `error` names the folder
// that could not be made and why.
bool MakeFolders(const std::string& path, std::string& error);

}  // namespace plat
