// The packing run: from the host's PackFiles call to the saved listing file.
#include "exports.h"

#include "ListingRun.h"
#include "FirstUse.h"
#include "ListingWalk.h"
#include "ListingWriter.h"
#include "Platform.h"

#include <cstring>

namespace fs {

namespace {

constexpr size_t kExtensionCapacity = 10;

const char* kConfigureFirst = "You have to Configure the Plugin";
const char* kWritesNothing =
    "The scheme you want to use will not write any information to the destination file...";

// The listing goes to PackedFile with the scheme's extension in place of its own. Only
// the file name's extension changes, and only the double dot where the new extension
// joins is collapsed: folders named like an extension or holding ".." stay as they are.
std::string DeriveTarget(const std::string& packedFile, const std::string& schemeExtension) {
    const std::string ext = Cut(schemeExtension, kExtensionCapacity);
    if (ext.empty()) return packedFile;
    const std::string old = ExtractFileExt(packedFile);
    if (old.empty()) return packedFile;
    const std::string stem = packedFile.substr(0, packedFile.size() - old.size());
    return stem + ReplaceAll("." + ext, "..", ".");
}

// The overwrite question names the file it is about, whatever name the host passed.
std::string OverwriteQuestion(const std::string& target) { return target + "\nFile exists, overwrite?"; }

int ToResult(plat::WriteFailure failure) {
    return failure == plat::WriteFailure::Write ? wcx::E_EWRITE : wcx::E_ECREATE;
}

}  // namespace

int RunPackFiles(const std::string& packedFile, const std::string& subPath,
                 const std::string& srcPath, const std::string& addList) {
    ListingRun run;
    const int catalogued = run.PrepareRun(Module().DefaultIniName);
    if (!run.CanRun(packedFile)) {
        plat::ShowMessage(kConfigureFirst, "Warning", plat::MsgOk | plat::MsgIconWarning);
        return 0;
    }
    const std::string schemeName = Cut(run.ChooseScheme(packedFile), ListingRun::kSchemeNameCapacity);
    if (schemeName.empty()) {
        plat::ShowMessage(kConfigureFirst, "Warning", plat::MsgOk | plat::MsgIconWarning);
        return wcx::E_EABORTED;
    }
    run.LoadScheme(schemeName);
    if (run.WritesNothing()) {
        plat::ShowMessage(kWritesNothing, "Operation Aborted", plat::MsgOk | plat::MsgIconError);
        return wcx::E_EABORTED;
    }
    std::string fileError;
    if (!run.LoadSchemeFiles(fileError)) {
        plat::ShowMessage(fileError, "Operation Aborted", plat::MsgOk | plat::MsgIconError);
        return wcx::E_EABORTED;
    }
    const std::string target = DeriveTarget(packedFile, run.Scheme().Extension);
    // The question is about the file that would be replaced: the scheme's extension may
    // have renamed the target, and the host only knows (and asks about) the name it
    // passed, which may not even exist. An answer about the wrong file lost a user's
    // own edits of the renamed one.
    if (plat::FileExists(target) &&
        plat::ShowMessage(OverwriteQuestion(target), target,
                          plat::MsgYesNoCancel | plat::MsgIconQuestion) != plat::IdYes)
        return wcx::E_EABORTED;

    Module().LastSourceFolder = srcPath;
    std::string listing, errors;
    PluginTable table;
    if (catalogued != 0) table = run.LoadRunPlugins();
    const int slots = int(table.size());

    ListingReserve room(addList.c_str(), run);
    room.Start(listing);
    StringSink sink(listing);
    ListingWriter out(run, sink);
    run.WriteHeader(out, srcPath, target);

    const bool errorLog = run.Scheme().SaveErrorLog != 0;
    const bool progress = Module().ProcessDataProc || Module().ProcessDataProcW;

    ListingWalk walk(run, srcPath, ListingWalk::Depth::PackingRun);
    bool goOn = true;
    std::string line, fullName;  // reused for every entry
    for (const char* p = addList.c_str(); *p && goOn; p += std::strlen(p) + 1) {
        const std::string entry = p;
        room.Entry(listing, entry.size(), size_t(out.Rendered()));
        if (walk.LeftOut(entry)) continue;
        if (progress && !ReportProgress(fullName.assign(srcPath).append(entry))) goOn = false;
        const EntryOutcome rendered = walk.Render(subPath, entry, table, line);
        if (rendered.write) out.Write(line, true);
        if (errorLog && rendered.logged) WriteText(entry, errors, true);
    }

    run.WriteFooter(out, srcPath, target);
    out.Finish();
    run.UnloadRunPlugins(table, slots);
    if (errorLog) {
        for (const std::string& field : run.UnknownFields())
            WriteText("no such field of its plug-in (its values are empty): " + field, errors, true);
        if (run.Cuts.count > 0)
            WriteText(std::to_string(run.Cuts.count) + " line(s) cut to the scheme's capacity, the first: " +
                          run.Cuts.firstEntry,
                      errors, true);
    }

    int result = 0;
    std::string why;
    plat::WriteFailure failure = plat::WriteFailure::None;
    // The error log is written in the listing's encoding.
    const bool anyListing = !listing.empty(), anyErrors = !errors.empty();
    EncodeListing(run.Encoding(), listing, errors);
    if (anyErrors && !plat::WriteFileAtomic(target + "_ERROR.LOG", errors, why, &failure))
        result = ToResult(failure);
    if (anyListing && !plat::WriteFileAtomic(target, listing, why, &failure) && result == 0)
        result = ToResult(failure);
    return result;
}

void RunSetDefaultParams(const wcx::PackDefaultParamStruct* params) {
    std::string name;
    if (params) name.assign(params->DefaultIniName, strnlen(params->DefaultIniName, sizeof params->DefaultIniName));
    // The record has no wide form: the host writes the path in its ANSI code page.
    Module().DefaultIniName = Cut(HostText(name.c_str()), 260);
    ListingRun run;
    run.PrepareDefaults(Module().DefaultIniName);
    // Every host's first use: a settings folder without a scheme file gets the starter
    // schemes, Paths as the last scheme and the shipped fileprops catalogued, so that
    // the first pack writes a listing instead of asking to configure the plug-in
    // (which Total Commander users met before, with the zip's readme promising a
    // listing). A scheme file that exists, the user's own, is never touched.
    PrepareFirstUse(run.Settings(), run.Scheme(), SamplePluginFolder(ExtractFilePath(plat::ModulePath())));
    run.StoreDefaults();
}

// Double Commander may introduce itself before or after it hands over the settings
// folder: whichever comes second sets up the first use.
void RunFirstUseForHost() {
    if (!Module().ExtensionHost || Module().DefaultIniName.empty()) return;
    ListingRun run;
    run.PrepareDefaults(Module().DefaultIniName);
    PrepareFirstUse(run.Settings(), run.Scheme(), SamplePluginFolder(ExtractFilePath(plat::ModulePath())));
}

}  // namespace fs
