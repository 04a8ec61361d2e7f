// The previous snapshot of a tree, read alongside a new listing of the same tree for
// the hashes it holds: an entry whose path, type, size and modification time are
// unchanged keeps its hash, and only the rest of the files are read again.
//
// Both come in the same walk order, so the previous snapshot's next line is nearly
// always the new entry's, with its hash after the members the quick listing has:
// that line is taken by comparing bytes, without parsing. Where the two part (entries
// added or removed), the previous lines are parsed and held by path, up to a window
// of lines around the place the listing has reached; an entry beyond that is hashed
// again, which costs time but never a wrong hash.
#pragma once

#include "SnapshotReader.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace scribedrop {

class PreviousSnapshot {
public:
    // How far the held lines reach on either side of the place the listing has
    // reached: a run of more added or removed entries costs hashing, not memory.
    static constexpr uint64_t kWindow = 1 << 16;

    // False with `error` naming the file when it cannot be opened.
    bool Open(const std::string& path, std::string& error);

    // The hash the previous snapshot holds for the entry whose SnapshotQuick line is
    // `quick` (without its line end): true with `hash` when an entry of the same path,
    // type, size and modification time has one. False when there is none to take (a
    // path whose name was not valid UTF-8 never takes one: such names are written
    // with U+FFFD, so two files may share the written path); false with `error` when
    // the previous snapshot cannot be read.
    bool HashOf(std::string_view quick, std::string& hash, std::string& error);

private:
    struct Held {
        std::string line;
        SnapshotEntry entry;  // parsed once the line is looked for by path
        bool parsed = false, taken = false;
    };
    Held& At(uint64_t index) { return held_[size_t(index - first_)]; }
    uint64_t ReadEnd() const { return first_ + held_.size(); }
    bool ReadOne(std::string& error);
    bool Index(uint64_t index, std::string& error);
    void Take(uint64_t index);
    void Forget(uint64_t index);  // no longer found by its path
    void Trim();

    std::string path_;
    SnapshotReader reader_;
    bool ended_ = false;
    std::deque<Held> held_;  // lines read and kept, from index first_ on
    uint64_t first_ = 0;
    uint64_t cursor_ = 0;   // the line the next entry is expected to be
    uint64_t indexed_ = 0;  // lines before this one are parsed (or taken, or dropped)
    std::unordered_map<std::string, uint64_t> byPath_;  // parsed, not taken
};

}  // namespace scribedrop
