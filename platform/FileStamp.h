// When a file was last written, in the user's local time.
#pragma once

#include "Platform.h"

#include <string>

namespace plat {

// False when the file cannot be queried.
bool FileModifiedLocal(const std::string& path, LocalDateTime& out);

}  // namespace plat
