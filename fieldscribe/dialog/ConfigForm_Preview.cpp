// The editor page's preview: the scheme as typed, listed for a sample folder by the
// listing engine on the preview worker, shown in previewLines with its mistakes in previewFaults.
#include "ConfigForm_Internal.h"
#include "TextCodec.h"

namespace fs {

namespace {
// When the language leaves a text out, English says it: the mistakes in the order of
// PreviewFault::Kind, then a sample folder that cannot be read.
const char* const kStatusTexts[] = {"malformed range", "unknown modifier", "unknown plug-in",
                                    "unknown field",   "unknown unit",     "% without a code",
                                    "the sample folder cannot be read"};
constexpr size_t kSampleUnreadable = 6;

std::string JoinLines(const StringList& lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    return text;
}
}  // namespace

std::string ConfigForm::SampleFolder() const {
    const DialogModuleState& module = DialogModule();
    return module.ChosenSampleFolder.empty() ? module.DefaultSampleFolder : module.ChosenSampleFolder;
}

void ConfigForm::StartPreview() {
    previewFolder.Text = plat::ValidUtf8(SampleFolder());
    // The catalogue as it is now; the worker never reads the settings file.
    previewNames_.clear();
    previewPaths_.clear();
    settings_.ReadPluginList(previewNames_, previewPaths_);
    if (preview_ || !DialogModule().PreviewSources) return;
    std::shared_ptr<PreviewSource> source = DialogModule().PreviewSources();
    if (!source) return;
    preview_ = std::make_unique<PreviewWorker>(std::move(source), [this] { view_.PreviewReady(); },
                                              previewPause_);
}

void ConfigForm::ClosePreview() {
    if (!preview_) return;
    preview_->Close(PreviewWorker::kCloseWait);
    preview_.reset();
}

void ConfigForm::EditorChange() {
    Guard([&] {
        if (!preview_ || closed_ || pages.ItemIndex != 1) return;
        PreviewRequest request;
        request.Scheme = scheme_;
        FillRecord(request.Scheme, false);
        request.Scheme.ReadBack();
        request.SampleFolder = SampleFolder();
        request.MaxLines = kPreviewLines;
        request.SettingsFile = settings_.FileName;
        request.ContentDefaultsFile = DialogModule().ContentDefaultsFile;
        request.PluginNames = previewNames_;
        request.PluginPaths = previewPaths_;
        request.UnloadingFile = settings_.UnloadingFile;
        preview_->Post(std::move(request));
    });
}

void ConfigForm::DeliverPreview() {
    Guard([&] {
        PreviewResult result;
        if (!preview_ || !preview_->Take(result)) return;
        // A name may hold bytes that are not UTF-8 (Linux allows any): shown as U+FFFD,
        // as the listings write them, since a host's text engine refuses the whole text
        // of a control that is not valid UTF-8.
        previewLines.Items.clear();
        for (const std::string& line : result.Lines) previewLines.Items.push_back(plat::ValidUtf8(line));
        if (result.Cut) previewLines.Items.push_back(kPreviewMore);
        previewLines.Text = JoinLines(previewLines.Items);
        result.Lines.clear();
        lastPreview_ = std::move(result);
        ShowPreviewStatus();
    });
}

void ConfigForm::ShowPreviewStatus() {
    const PreviewResult& result = lastPreview_;
    auto text = [&](size_t which) {
        const std::string said = language_ ? language_->PreviewStatusText[which] : std::string();
        return said.empty() ? std::string(kStatusTexts[which]) : said;
    };
    std::string status = result.SampleUnreadable ? text(kSampleUnreadable) : std::string();
    if (!result.SchemeFileError.empty()) {
        if (!status.empty()) status += "; ";
        status += plat::ValidUtf8(result.SchemeFileError);
    }
    for (const PreviewFault& f : result.Faults) {
        if (!status.empty()) status += "; ";
        status += text(size_t(f.What)) + ": " + f.Item;
    }
    previewFaults.Text = status;
    previewFaults.Color = status.empty() ? ControlColor::DialogColor : ControlColor::Red;
}

bool ConfigForm::WaitForPreview(PreviewWorker::Duration bound) {
    if (!preview_ || !preview_->WaitRendered(bound)) return false;
    DeliverPreview();
    return true;
}

void ConfigForm::SampleFolderButtonClick() {
    Guard([&] {
        std::string folder = SampleFolder();
        if (!plat::ChooseFolder(previewCaption.Text, folder) || folder.empty()) return;
        DialogModule().ChosenSampleFolder = folder;
        previewFolder.Text = plat::ValidUtf8(folder);
        EditorChange();
    });
}

}  // namespace fs
