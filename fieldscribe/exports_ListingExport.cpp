// The listing export: a packing run into the caller's memory, for a named scheme,
// without messages, questions or files.
#include "exports.h"

#include "FileProcessing.h"
#include "Platform.h"

#include <cstring>

namespace fs {

// Builds the whole listing in memory: the header, one line per add-list entry (NUL-terminated
// names, ending at an empty one), the footer, then the counter and interval post-pass. Null
// arguments read as empty text.
int RunListingExport(const char* addList, const char* schemeNameArg, const char* contPlugPathArg,
                     const char* targetNameArg, const char* settingsRefArg, const char* srcPathArg,
                     FsListingOutput* output) {
    auto text = [](const char* s) { return std::string(s ? s : ""); };
    const std::string srcPath = text(srcPathArg);
    const std::string target = text(targetNameArg);
    const char delim = plat::PathDelim();
    constexpr size_t kLine = 5120;

    TFileProcess run;
    const int catalogued = run.PrepareExportRun(text(settingsRefArg), text(contPlugPathArg));
    run.LoadScheme(text(schemeNameArg));
    PluginTable table;
    // Plug-ins load only when at least one was catalogued; slots keeps their count for the unload
    // below.
    if (catalogued > 0) table = run.LoadRunPlugins();
    const int slots = int(table.size());

    const bool divider = run.UsesLetter('h');
    const bool depthFilter = run.UsesLetter('l');
    const int maxDepth = run.Scheme->RecursionDepth;
    // No +1 here: the listing export lists one level shallower than a packing run.
    const int depthBase = CountChar(srcPath, delim);
    const bool folderLines = run.UsesLetter('k');

    std::string listing;
    const std::string header = Cut(run.RenderHeader(srcPath, target), kLine);
    if (header != "-1") WriteText(header, listing, true);

    int32_t number = 0;
    for (const char* p = addList; p && *p; p += std::strlen(p) + 1) {
        const std::string entry = p;
        if (depthFilter && CountChar(srcPath + entry, delim) - depthBase > maxDepth) continue;
        // Only entries past the depth filter are numbered, but one the extension filter skips
        // still takes its number.
        ++number;
        run.Prop.SubPath.clear();
        run.Prop.SrcPath = srcPath;
        run.Prop.FileName = entry;
        run.Prop.FileIndex = number;
        run.Prop.PluginCount = slots;
        bool skip = false, error = false;
        std::string line;
        // The loop only enters on a non-empty name, so back() has a character; a folder without
        // folder lines keeps an empty line, and it is still written.
        const bool isFolder = entry.back() == delim;
        if (!isFolder || folderLines) line = run.RenderEntry(isFolder, divider, table, skip, error);
        CutInPlace(line, kLine);
        if (!skip) WriteText(line, listing, true);
    }

    const std::string footer = Cut(run.RenderFooter(srcPath, target), kLine);
    if (footer != "-1") WriteText(footer, listing, false);
    run.UnloadRunPlugins(table, slots);
    if (run.Scheme->AddCounter || run.UsesLetter('j')) listing = ApplyPostPass(run, listing);
    // The caller's callback is only given a non-empty listing, yet the size is returned either
    // way.
    if (!listing.empty() && output && output->replace)
        output->replace(output->owner, listing.data(), listing.size());
    return int(listing.size());
}

}  // namespace fs
