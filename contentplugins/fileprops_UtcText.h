// A file time as a text that programs compare and parse: ISO 8601 in UTC with the
// file system's sub-second part, for snapshots of a tree taken at different times or
// on different machines (a local time shifts with the zone and its daylight saving).
#pragma once

#include <cstdint>
#include <string>

namespace fileprops {

// "YYYY-MM-DDTHH:MM:SS[.f]Z" for a Windows file time (100 ns steps since 1601-01-01
// UTC) whose sub-second part the system gives as `nanoseconds` (0 to 999 999 999).
// The fraction has no trailing zeros and is left out when it is zero, so one instant
// has one text, and a file system that keeps whole seconds gives whole seconds.
std::string utcText(uint64_t fileTime, uint32_t nanoseconds);

}  // namespace fileprops
