// The hashes of a snapshot's files, read on a thread of their own ahead of the lines
// that need them. A full snapshot costs a read of every file, and reading is mostly the
// system's work: while the plug-in renders the quick lines of a piece of names (a
// status query each), a second processor reads the files of the same names.
//
// A hash read ahead comes with the file's size and modification time as fileprops saw
// them before the read. A line takes it only when its own size and time are the same:
// a file changed between the two is read again after its line's status, so that no
// line pairs a status with the bytes of an earlier version. A line whose file the
// thread has not begun reads it itself, so both threads share the reading.
#pragma once

#include "FilepropsHashes.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace scribedrop {

class HashAhead {
public:
    // `here` answers on the calling thread, `ahead` on the reading thread: each its own
    // loaded copy of fileprops (the loader keeps state per copy). Without two
    // processors (or a thread to be had) every file is read on the calling thread.
    HashAhead(FilepropsHashes& here, FilepropsHashes& ahead);
    // Stops the reading thread (at the end of its current file) and waits for it.
    ~HashAhead();
    HashAhead(const HashAhead&) = delete;
    HashAhead& operator=(const HashAhead&) = delete;

    // A file whose line is to come, in the order of the lines.
    void Add(std::string file);
    // The hash of `file` for its line, whose size and modification time are those
    // given (as the line writes them): empty where the scheme Snapshot writes null.
    // Files added before it and never asked for are dropped.
    const std::string& Take(const std::string& file, std::string_view size, std::string_view modified);

    // Files whose hash the reading thread gave, and files it read that changed before
    // their line (read again), so far.
    uint64_t ReadAhead() const { return readAhead_; }
    uint64_t ReadAgain() const { return readAgain_; }
    // Waits until the thread has read every file added so far; at once without a
    // thread. For tests, which change a file after it was read ahead.
    void WaitUntilReadAhead();

private:
    enum class State : uint8_t { Waiting, Reading, Read, Here };
    struct Item {
        std::string file, size, modified, sha256;
        State state = State::Waiting;
        bool failed = false;  // the thread could not finish it (memory ran out)
    };
    void Run();
    const std::string& Here(const std::string& file);

    FilepropsHashes& here_;
    FilepropsHashes& ahead_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Item> items_;   // from the oldest not taken on; an item stays put while read
    uint64_t first_ = 0;       // the number of items_.front() since the start
    uint64_t next_ = 0;        // the number of the next item the thread looks at
    bool stop_ = false;
    std::string value_;
    uint64_t readAhead_ = 0, readAgain_ = 0;
    std::thread thread_;
};

}  // namespace scribedrop
