// A snapshot made again with /U=<previous snapshot>: the plug-in lists the selection
// with the scheme SnapshotQuick (a walk, no file read), and each line gets the
// "sha256" member the scheme Snapshot writes, taken over from the previous snapshot
// where the entry's path, type, size and modification time are unchanged, else asked
// of fileprops. The lines are those the scheme Snapshot writes, byte for byte.
// Without a previous snapshot every file is read: a full snapshot made in the same
// way, its files read ahead of their lines on a second thread (HashAhead.h).
#pragma once

#include "Delivery.h"
#include "FilepropsHashes.h"
#include "HashAhead.h"
#include "ListingLines.h"
#include "PreviousSnapshot.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace scribedrop {

class SnapshotUpdate : public ListingSink {
public:
    // `base`: the folder the listed names are relative to.
    SnapshotUpdate(ListingSink& output, PreviousSnapshot& previous, FilepropsHashes& hashes, std::string base);
    // Every file read, `ahead` reading the files of the names handed before their lines come.
    SnapshotUpdate(ListingSink& output, HashAhead& ahead, std::string base);

    // A name handed to the plug-in, in the order given: the file a line is about, as
    // it is on disk (its line writes a name that is not UTF-8 with U+FFFD).
    void Handed(std::string_view name);

    void UseEncoding(fs::ListingEncoding encoding) override { output_.UseEncoding(encoding); }
    bool Piece(std::string_view bytes) override;
    void Unexpected() override { output_.Unexpected(); }
    // The listing has ended. False with `error` when a line of it or of the previous
    // snapshot could not be read as a snapshot's.
    bool Finish(std::string& error);

    uint64_t Reused() const { return reused_; }
    uint64_t Hashed() const { return hashed_; }

private:
    bool TakeLine(std::string_view line);
    bool Flush();
    std::string FileOf(const std::string& written, const std::string* handed) const;

    ListingSink& output_;
    PreviousSnapshot* previous_ = nullptr;  // null: every file is read
    FilepropsHashes* hashes_ = nullptr;
    HashAhead* ahead_ = nullptr;
    const std::string base_;
    ListingLines lines_;
    std::deque<std::string> handed_;
    std::string out_, hash_, error_;
    uint64_t lineCount_ = 0, reused_ = 0, hashed_ = 0;
    bool failed_ = false, outputStopped_ = false;
};

}  // namespace scribedrop
