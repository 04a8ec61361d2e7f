// The hand-over of a listing to the clipboard.
#pragma once

#include <cstddef>
#include <string>

namespace scribedrop {

// Puts the first `size` bytes of `stream` on the clipboard as text (up to a NUL,
// should the listing hold one). False with `error` when no clipboard can be used.
bool CopyStreamToClipboard(const std::string& stream, size_t size, std::string& error);

}  // namespace scribedrop
