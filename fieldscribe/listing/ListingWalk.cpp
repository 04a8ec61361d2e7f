#include "ListingWalk.h"

#include "Platform.h"

namespace fs {

ListingWalk::ListingWalk(ListingRun& run, const std::string& srcPath, Depth depth)
    : run_(run),
      srcPath_(srcPath),
      depth_(depth),
      divider_(run.Uses(SchemeUse::Divider)),
      depthFilter_(run.Uses(SchemeUse::DepthLimit)),
      folderLines_(run.Uses(SchemeUse::FolderLines)),
      maxDepth_(run.Scheme().RecursionDepth),
      // The source folder ends in a delimiter, which CountChar never counts (it is the
      // text's last character) but counts in the source folder and an entry together.
      base_(CountChar(srcPath, plat::PathDelim()) + (depth == Depth::PackingRun ? 1 : 0)) {}

bool ListingWalk::Deeper(const std::string& entry) {
    full_.assign(srcPath_).append(entry);
    const int depth = CountChar(full_, plat::PathDelim()) - base_;
    if (depth_ == Depth::ListingExport) return depth > maxDepth_;
    return uint32_t(depth) > uint32_t(maxDepth_);
}

EntryOutcome ListingWalk::Render(const std::string& subPath, const std::string& entry, PluginTable& table,
                                 std::string& line) {
    return run_.RenderAddListEntry(subPath, srcPath_, entry, ++number_, table, divider_, folderLines_, line);
}

}  // namespace fs
