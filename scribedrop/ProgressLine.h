// The progress of a long listing on one terminal line, rewritten in place a few times
// a second: the entries listed, how many a second, the bytes of the files listed, and
// the folder being listed. The clock and the screen are handed in, so the line's text
// and its pace are the same in tests as on a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace scribedrop {

// Where the progress line shows.
class ProgressScreen {
public:
    virtual ~ProgressScreen() = default;
    // The width in columns; 0 when the system does not tell.
    virtual size_t Columns() = 0;
    // Replaces the line shown, if any, by `line`, which fits the width.
    virtual void Show(const std::string& line) = 0;
    // Removes the line shown, if any: the next text starts on a clean line.
    virtual void Clear() = 0;
};

// A byte count in a unit a reader takes in at a glance: "999 B", "1.5 KiB", "12.3 GiB".
std::string ReadableSize(uint64_t bytes);

// A name as one terminal line can show it: every control character (which could move
// the cursor or end the line) and every byte that is not part of a valid UTF-8
// character becomes '?'.
std::string ShowableName(std::string_view name);

// Bytes not counted: the line leaves the bytes out.
constexpr uint64_t kBytesNotCounted = ~uint64_t(0);

// The line's text: "<n> entries, <r>/s, <bytes> in <folder>", cut to fit `columns` (0:
// the usual 80) without touching the last column, where a terminal would wrap. A folder
// too long for the room left keeps its end, behind "...".
std::string ProgressText(uint64_t entries, uint64_t millis, uint64_t bytes, std::string_view folder,
                         size_t columns);

// Milliseconds of a clock that never goes back.
uint64_t MonotonicMillis();

class ProgressLine {
public:
    // Milliseconds at least between two updates, and before the first: a short run
    // shows nothing at all.
    static constexpr uint64_t kInterval = 250;

    // countBytes: the sizes handed to Next are summed and shown; else they are not
    // shown (a run that reads no file's contents need not ask for them).
    ProgressLine(ProgressScreen& screen, std::function<uint64_t()> clock, bool countBytes = true);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // The next entry is about to be listed: its full path (a folder's ends with the
    // path delimiter) and, for a file, its size. The line tells what was listed before
    // it, and the folder it is in.
    void Next(std::string_view path, uint64_t size) {
        if (Count(size)) Show(path);
    }
    // The same, with the path made only when the line is due: most entries of a long
    // run are only counted.
    template <class MakePath>
    void Next(uint64_t size, const MakePath& makePath) {
        if (Count(size)) Show(makePath());
    }
    bool CountsBytes() const { return countBytes_; }
    // The run is over: the line goes, and comes back no more.
    void Finish();

private:
    bool Count(uint64_t size);  // true when the line is due for an update
    void Show(std::string_view path);

    ProgressScreen& screen_;
    std::function<uint64_t()> clock_;
    uint64_t start_, last_;
    uint64_t listed_ = 0, bytes_ = 0, pendingSize_ = 0;
    bool countBytes_, pending_ = false, shown_ = false, finished_ = false;
};

}  // namespace scribedrop
