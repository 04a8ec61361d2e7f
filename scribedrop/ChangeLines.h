// The differences between two snapshots as JSON Lines, escaped as the JSONLines scheme
// escapes its values:
//   {"change":"added","path":"..."}        {"change":"removed","path":"..."}
//   {"change":"changed","path":"...","what":["size","modified","sha256"]}
//   {"change":"moved","path":"<new>","from":"<old>"}  (with "what" when the time differs)
//   {"change":"unreadable","path":"..."}  (a verification's; with "what" when size or time differ)
#pragma once

#include "SnapshotComparison.h"

#include <string>

namespace scribedrop {

// Appends the line of `change`, LF-ended.
void AppendChangeLine(const Change& change, std::string& out);

}  // namespace scribedrop
