// The walk of a selection on a thread of its own. Reading folders is mostly the
// system's work and rendering the listing is the plug-in's: side by side they take
// two processors instead of taking turns on one. The walk runs at most a few pieces
// ahead of the reader, so its names never pile up.
#pragma once

#include "Selection.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace scribedrop {

class BackgroundWalk {
public:
    // Names are ended by a NUL, each piece by one NUL more (the plug-in's add-list form).
    static constexpr size_t kPiece = 64 * 1024;
    static constexpr size_t kAhead = 4;  // pieces the walk may run ahead

    // Starts the walk of every entry of `selection`, each name relative to `base`,
    // without the files `leaveOut` names; with `sizes`, each file's size goes along.
    // A folder that cannot be read is told on standard error, one line each, and
    // counted.
    BackgroundWalk(const Selection& selection, const std::string& base, const OutputFiles& leaveOut,
                   bool sizes = false);
    // Stops the walk where it is and waits for its thread.
    ~BackgroundWalk();
    BackgroundWalk(const BackgroundWalk&) = delete;
    BackgroundWalk& operator=(const BackgroundWalk&) = delete;

    // The next piece, in the order of the walk; false once the walk is done and every
    // piece was taken. `piece` gives its room back for a later piece. `sizes`, when
    // the walk takes them, receives one per name of the piece (0 for a folder).
    bool Next(std::string& piece, std::vector<uint64_t>* sizes = nullptr);
    // Ends the walk early: the reader wants no more.
    void Stop();
    // What the walk threw (out of memory), once it is done; null when nothing.
    std::exception_ptr Failure();
    // The folders that could not be read so far.
    size_t UnreadableFolders();

private:
    class Pieces;
    // A piece's names and, when the walk takes them, their sizes.
    struct Piece {
        std::string names;
        std::vector<uint64_t> sizes;
    };
    void Run(const Selection& selection, const std::string& base, const OutputFiles& leaveOut, bool sizes);
    // Called by the walk with a full piece; false when the reader stopped.
    bool Hand(Piece& piece);
    void CountUnreadable();

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Piece> ready_;
    std::vector<Piece> spare_;  // rooms of pieces already taken
    bool done_ = false, stopped_ = false;
    size_t unreadable_ = 0;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace scribedrop
