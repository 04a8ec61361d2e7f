// The walk over a listing's entries, as every way of making a listing takes it.
#pragma once

#include "ListingRun.h"

#include <cstdint>
#include <string>

namespace fs {

// Which entries the depth limit leaves out, the number of each one listed, and its line.
class ListingWalk {
public:
    // Where an entry's depth is counted from. A packing run (and the preview, which
    // shows what it writes) gives an entry directly in the source folder depth 0 and
    // reads a negative RecursionDepth as no limit. The listing export counts the same
    // entry as depth 1, one level shallower for the same limit, and compares signed:
    // a negative limit lists nothing there. Callers of both rely on what they got.
    enum class Depth { PackingRun, ListingExport };

    ListingWalk(ListingRun& run, const std::string& srcPath, Depth depth);

    // True when the depth limit leaves `entry` out: it gets no number and no line.
    bool LeftOut(const std::string& entry) { return depthFilter_ && Deeper(entry); }

    // Numbers the next entry and renders its line into `line`.
    EntryOutcome Render(const std::string& subPath, const std::string& entry, PluginTable& table,
                    std::string& line);

private:
    bool Deeper(const std::string& entry);

    ListingRun& run_;
    const std::string srcPath_;
    const Depth depth_;
    const bool divider_, depthFilter_, folderLines_;
    const int32_t maxDepth_;
    const int base_;
    int32_t number_ = 0;
    std::string full_;  // the entry's full name, kept between entries for its room
};

}  // namespace fs
