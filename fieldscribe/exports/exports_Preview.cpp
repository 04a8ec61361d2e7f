// The preview of the editor page: the first lines a scheme as typed writes for a
// sample folder, through the packing run's own steps (header, entries, divider,
// numbering, interval text, replacement, alignment, footer, escaping, the header and
// footer files) into memory.
// Nothing is written, no setting changes, and the scheme file is never read.
#include "PreviewRun.h"

#include "ConfigForm.h"
#include "ListingRun.h"
#include "ListingWalk.h"
#include "ListingWriter.h"
#include "Platform.h"
#include "PreviewSampleWalk.h"
#include "SchemeTextFiles.h"
#include "TemplateCheck.h"

#include <algorithm>

namespace fs {

namespace {

constexpr size_t kExtensionCapacity = 10;
// However many entries the lines shown skip (an extension filter, empty lines left
// out), the walk reads no more than these.
constexpr size_t kMaxEntries = 5000;

// Keeps the first lines of a listing; past them it refuses, which stops the writer.
class FirstLinesSink : public ListingSink {
public:
    explicit FirstLinesSink(size_t maxLines) : max_(maxLines) {}
    bool Write(std::string_view bytes) override {
        for (char c : bytes) {
            if (c == '\n' && lastCr_) {
                lastCr_ = false;
                continue;
            }
            lastCr_ = c == '\r';
            if (c == '\r' || c == '\n') {
                if (!EndLine()) return false;
                continue;
            }
            if (lines_.size() >= max_) {
                cut_ = true;
                return false;
            }
            partial_ += c;
            open_ = true;
        }
        return true;
    }
    // A last line without its end.
    void Finish() {
        if (open_) EndLine();
    }
    StringList& Lines() { return lines_; }
    bool Cut() const { return cut_; }

private:
    bool EndLine() {
        if (lines_.size() >= max_) {
            cut_ = true;
            return false;
        }
        lines_.push_back(std::move(partial_));
        partial_.clear();
        open_ = false;
        return true;
    }
    size_t max_;
    StringList lines_;
    std::string partial_;
    bool open_ = false, lastCr_ = false, cut_ = false;
};

// The listing file a packing run from that folder would write, for %D and %O of the
// header and footer: the folder's name with the scheme's extension, beside it.
std::string PreviewTarget(const std::string& srcPath, const std::string& extension) {
    std::string folder = srcPath;
    while (folder.size() > 1 && folder.back() == plat::PathDelim()) folder.pop_back();
    const std::string ext = Cut(extension, kExtensionCapacity);
    return folder + ReplaceAll("." + (ext.empty() ? std::string("lst") : ext), "..", ".");
}

PreviewFault::Kind PreviewKind(TemplateFaultKind kind) {
    using K = PreviewFault::Kind;
    switch (kind) {
        case TemplateFaultKind::MalformedRange: return K::MalformedRange;
        case TemplateFaultKind::UnknownModifier: return K::UnknownModifier;
        case TemplateFaultKind::UnknownPlugin: return K::UnknownPlugin;
        case TemplateFaultKind::UnknownField: return K::UnknownField;
        case TemplateFaultKind::UnknownUnit: return K::UnknownUnit;
        case TemplateFaultKind::StrayPercent: return K::StrayPercent;
    }
    return K::UnknownField;
}

void CheckScheme(ListingRun& run, PluginTable& table, std::vector<PreviewFault>& faults) {
    const SchemeStore& s = run.Scheme();
    std::vector<TemplateFault> found;
    // In the order of the letters, so the faults are named in the order of the editor.
    for (const SchemeUse use : kSchemeUses) {
        const SchemeKey* key = TemplateKeyOf(use);
        if (!key || key->codes == SchemeCodes::None || !run.Uses(use)) continue;
        const CodeSet codes = key->codes == SchemeCodes::Entry          ? CodeSet::Entry
                              : key->codes == SchemeCodes::HeaderFooter ? CodeSet::HeaderFooter
                                                                        : CodeSet::Plain;
        CheckTemplate(s.*key->text, codes, table, found);
    }
    for (TemplateFault& f : found) {
        const PreviewFault::Kind kind = PreviewKind(f.Kind);
        const bool known = std::any_of(faults.begin(), faults.end(), [&](const PreviewFault& p) {
            return p.Item == f.Item && p.What == kind;
        });
        if (!known) faults.push_back({std::move(f.Item), kind});
    }
}

class RunPreviewSource : public PreviewSource {
public:
    ~RunPreviewSource() override {
        // The plug-ins go as after a packing run: told first when the unloading list
        // names them.
        try {
            PluginTable table;
            for (auto& [key, plugin] : shared_.Idle) table.push_back(std::move(plugin));
            shared_.Idle.clear();
            ListingRun::UnloadKeptPlugins(settingsFile_, unloadingFile_, table);
        } catch (...) {
        }
    }

    PreviewResult Render(const PreviewRequest& request, const PreviewStop& stop) override {
        PreviewResult result;
        try {
            RenderInto(request, stop, result);
        } catch (...) {
        }
        return result;
    }

private:
    void RenderInto(const PreviewRequest& request, const PreviewStop& stop, PreviewResult& result) {
        settingsFile_ = request.SettingsFile;
        unloadingFile_ = request.UnloadingFile;
        ListingRun run(request.SettingsFile, request.Scheme, request.ContentDefaultsFile);
        if (run.WritesNothing()) return;

        const char delim = plat::PathDelim();
        std::string srcPath = request.SampleFolder;
        if (srcPath.empty() || srcPath.back() != delim) srcPath += delim;

        PluginTable table = run.BorrowRunPlugins(shared_, request.PluginNames, request.PluginPaths);
        struct GiveBack {
            SharedPlugins& shared;
            PluginTable& table;
            ~GiveBack() { ListingRun::ReturnRunPlugins(shared, table); }
        } giveBack{shared_, table};
        CheckScheme(run, table, result.Faults);

        // The header and footer a run would take from their files; one that a run would
        // refuse is said instead, and the lines show the rest without it. The read is
        // bounded and never waits, and the sink keeps only the lines shown.
        SchemeStore& scheme = run.Scheme();
        if (!LoadSchemeTextFiles(scheme, result.SchemeFileError)) {
            if (!scheme.HeaderFile.empty() && scheme.HeaderFileText.empty()) scheme.Header.clear();
            if (!scheme.FooterFile.empty() && scheme.FooterFileText.empty()) scheme.Footer.clear();
        }

        FirstLinesSink sink(request.MaxLines);
        ListingWriter out(run, sink);
        const std::string target = PreviewTarget(srcPath, run.Scheme().Extension);
        run.WriteHeader(out, srcPath, target);

        // The packing run's walk: the same depth filter, numbers and lines.
        ListingWalk listed(run, srcPath, ListingWalk::Depth::PackingRun);
        const bool depthFilter = run.Uses(SchemeUse::DepthLimit);
        const uint32_t maxDepth = uint32_t(run.Scheme().RecursionDepth);
        size_t lines = 0;  // lines written, to stop reading entries once enough are in
        bool more = false;
        std::string line;
        const std::function<bool(const std::string&)> entry = [&](const std::string& name) {
            if (lines > request.MaxLines) {
                more = true;
                return false;
            }
            if (listed.LeftOut(name)) return true;
            if (!listed.Render(std::string(), name, table, line).write || line.empty()) return true;
            out.Write(line, true);
            lines += 1 + size_t(std::count(line.begin(), line.end(), '\n'));
            return !out.Stopped();
        };
        SampleWalk walk(srcPath, depthFilter ? int(std::min<uint32_t>(maxDepth, 64)) : -1, kMaxEntries, stop,
                        folders_, entry);
        walk.Walk();
        more = more || walk.Capped();
        result.SampleUnreadable = walk.RootUnreadable();
        const bool stopped = stop.Requested();
        if (!more && !stopped) run.WriteFooter(out, srcPath, target);
        out.Finish();
        sink.Finish();
        result.Lines = std::move(sink.Lines());
        result.Cut = sink.Cut() || more || stopped || out.Stopped();
    }

    SharedPlugins shared_;
    std::string settingsFile_, unloadingFile_;
    SampleFolderCache folders_;
};

}  // namespace

std::shared_ptr<PreviewSource> MakeRunPreviewSource() { return std::make_shared<RunPreviewSource>(); }

std::string ShippedSampleFolder(const std::string& modulePath) {
    return ExtractFilePath(modulePath) + "Sample" + plat::PathDelim();
}

void PrepareDialogPreview(const std::string& modulePath, const std::string& packed) {
    DialogModuleState& dialog = DialogModule();
    dialog.PreviewSources = [] { return MakeRunPreviewSource(); };
    dialog.DefaultSampleFolder =
        !packed.empty() && plat::DirectoryExists(packed) ? packed : ShippedSampleFolder(modulePath);
}

}  // namespace fs
