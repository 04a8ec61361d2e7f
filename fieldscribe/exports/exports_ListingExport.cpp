// The listing export: a packing run into the caller's memory, for a named scheme,
// without messages, questions or files.
#include "exports.h"

#include "FileProcessing.h"
#include "Platform.h"

#include <cstring>

namespace fs {

int RunListingExport(const char* addList, const char* schemeNameArg, const char* contPlugPathArg,
                     const char* targetNameArg, const char* settingsRefArg, const char* srcPathArg,
                     FsListingOutput* output) {
    auto text = [](const char* s) { return std::string(s ? s : ""); };
    const std::string srcPath = text(srcPathArg);
    const std::string target = text(targetNameArg);
    const char delim = plat::PathDelim();

    const std::string settingsRef = text(settingsRefArg);
    if (ExtractFilePath(settingsRef).size() + std::strlen("Fieldscribe.ini") >
        TFileProcess::kSettingsPathCapacity)
        return FS_EXPORT_PATH_TOO_LONG;
    TFileProcess run;
    const int catalogued = run.PrepareExportRun(settingsRef, text(contPlugPathArg));
    const std::string schemeName = text(schemeNameArg);
    run.LoadScheme(schemeName);
    PluginTable table;
    if (catalogued > 0) table = run.LoadRunPlugins();
    const int slots = int(table.size());

    const bool divider = run.UsesLetter('h');
    const bool depthFilter = run.UsesLetter('l');
    const int maxDepth = run.Scheme->RecursionDepth;
    // No +1 here: the listing export lists one level shallower than a packing run.
    const int depthBase = CountChar(srcPath, delim);
    const bool folderLines = run.UsesLetter('k');

    std::string listing;
    ListingReserve room(addList, run);
    room.Start(listing);
    run.WriteHeader(listing, srcPath, target);

    int32_t number = 0;
    std::string entry;  // one buffer for every name
    for (const char* p = addList; p && *p; p += entry.size() + 1) {
        entry.assign(p);
        room.Entry(listing, entry.size());
        if (depthFilter && CountChar(srcPath + entry, delim) - depthBase > maxDepth) continue;
        bool skip = false, error = false;
        const std::string line = run.RenderAddListEntry(std::string(), srcPath, entry, ++number,
                                                        table, divider, folderLines, skip, error);
        if (!skip) WriteText(line, listing, true);
    }

    run.WriteFooter(listing, srcPath, target);
    run.UnloadRunPlugins(table, slots);
    if (run.Scheme->AddCounter || run.UsesLetter('j')) ApplyPostPass(run, listing);
    if (!listing.empty() && output && output->replace)
        output->replace(output->owner, listing.data(), listing.size());
    return int(listing.size());
}

}  // namespace fs
