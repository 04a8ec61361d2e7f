// Reading a snapshot back: the JSON Lines the ready schemes Snapshot and SnapshotQuick
// write, one object per entry. The reader takes exactly that shape and no more (one
// object a line, members whose values are strings, numbers or null), so a file that
// is not a snapshot stops the comparison at its first line instead of comparing
// nonsense. Two files are read side by side, each in constant memory.
#pragma once

#include "Platform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace scribedrop {

// One entry of a snapshot. A member that is missing or null is an empty text; a
// number keeps the text it was written with, so "size" compares as written.
struct SnapshotEntry {
    std::string path;  // relative to the listed folder; a folder's ends in its delimiter
    std::string type;  // "file", "folder", "link" ("other", or empty, for what is none of them)
    std::string size;
    std::string modified;
    std::string sha256;
    bool hashMember = false;  // the object has a "sha256" member, null or not: a full snapshot
};

// One line of a snapshot, without its line end. False with `why` when it is not an
// object of that shape: something other than one JSON object, a value that is an
// object, array, true or false, a string with a raw control character or a lone
// surrogate, or no "path" or "type" string. Members of other names are read and
// ignored.
bool ParseSnapshotLine(std::string_view line, SnapshotEntry& entry, std::string& why);

class SnapshotReader {
public:
    // False with `error` naming the file when it cannot be opened.
    bool Open(const std::string& path, std::string& error);
    // The next entry; false at the end, and false with `error` ("<file>, line <n>:
    // <why>") when a line cannot be read. A line may end in LF or CR LF; a byte order
    // mark may start the file.
    bool Next(SnapshotEntry& entry, std::string& error);
    // The next line as it stands, without its line end (nor a CR before it): valid
    // until the next call. False at the end, and false with `error` when the file
    // cannot be read. The line is not parsed: ParseSnapshotLine and LineError do that.
    bool NextLine(std::string_view& line, std::string& error);
    // "<file>, line <n>: <why>" for the line NextLine gave last.
    std::string LineError(const std::string& why) const;

private:
    bool Fill();  // more bytes after the unread ones; false at the end or on a read error

    std::string path_;
    plat::InputFile file_;
    std::unique_ptr<char[]> buffer_;
    size_t start_ = 0, end_ = 0;  // the unread bytes
    uint64_t line_ = 0;
    bool atEnd_ = false, failed_ = false, first_ = true;
    std::string carry_;  // a line longer than the buffer, gathered
};

}  // namespace scribedrop
