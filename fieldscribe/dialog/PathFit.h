// Fitting a folder's path into a label of a fixed width: the start and the end of the
// path stay readable, the middle gives way to "…".
#pragma once

#include <functional>
#include <string>

namespace fs {

// The width a text takes on one line, in the unit of `width` below.
using TextWidth = std::function<int(const std::string&)>;

// The path as it is when it fits `width`; otherwise its first folder (with the root or
// drive before it), "…" and as many of its last folders as fit, the last one always;
// a last folder too long by itself keeps its end. Both "/" and "\" separate folders;
// UTF-8 characters are never split.
std::string FitPath(const std::string& path, int width, const TextWidth& measure);

}  // namespace fs
