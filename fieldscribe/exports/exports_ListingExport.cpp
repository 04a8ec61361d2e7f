// The listing export: a packing run into the caller's memory, for a named scheme,
// without messages, questions or files. The names come whole (CopyWdxInfoToClip) or
// a piece at a time as the caller finds them (CopyWdxInfoInPieces); the listing goes
// back whole or a piece at a time. A comparison's differences take the same road
// (CopyDifferencesInPieces): each is an entry whose values come with it.
#include "exports.h"

#include "ListingRun.h"
#include "GrowingBuffer.h"
#include "ListingWalk.h"
#include "ListingWriter.h"
#include "Platform.h"

#include <climits>
#include <cstring>

namespace fs {

namespace {

// One listing run over names that may come in several pieces.
class ListingExport {
public:
    ListingExport(const char* schemeName, const char* contPlugPath, const char* targetName,
                  const char* settingsRef, const char* srcPath, ListingSink& sink,
                  const FsListingNotes* notes = nullptr)
        : srcPath_(Text(srcPath)), target_(Text(targetName)), sink_(sink),
          notes_(notes && notes->note ? notes : nullptr) {
        const std::string settings = Text(settingsRef);
        if (ExtractFilePath(settings).size() + std::strlen("Fieldscribe.ini") >
            ListingRun::kSettingsPathCapacity) {
            result_ = FS_EXPORT_PATH_TOO_LONG;
            return;
        }
        const int catalogued = run_.PrepareExportRun(settings, Text(contPlugPath));
        run_.LoadScheme(Text(schemeName));
        std::string fileError;
        if (!run_.WritesNothing() && !run_.LoadSchemeFiles(fileError)) {
            result_ = FS_EXPORT_SCHEME_FILE;
            return;
        }
        if (!run_.WritesNothing() && run_.Scheme().IsDataScheme())
            Note(FS_NOTE_ENCODING, 0, run_.Encoding() == ListingEncoding::Utf8Bom ? "utf8bom" : "utf8");
        if (!run_.WritesNothing() && run_.Scheme().HiddenFolders) Note(FS_NOTE_HIDDEN_FOLDERS, 1, "");
        if (catalogued > 0) table_ = run_.LoadRunPlugins();
        slots_ = int(table_.size());
        walk_ = std::make_unique<ListingWalk>(run_, srcPath_, ListingWalk::Depth::ListingExport);
        errorLog_ = run_.Scheme().SaveErrorLog != 0;
        out_ = std::make_unique<ListingWriter>(run_, sink_);
        run_.WriteHeader(*out_, srcPath_, target_);
    }

    ~ListingExport() {
        if (out_) run_.UnloadRunPlugins(table_, slots_);
    }

    bool Ready() const { return result_ == 0; }
    // A scheme with nothing to use (or none of that name) lists nothing: no name is needed.
    bool WritesNothing() const { return run_.WritesNothing(); }
    int Result() const { return result_; }
    bool Stopped() const { return out_ && out_->Stopped(); }

    // Renders every name of an add list (each ended by a NUL, the list by one more);
    // false once the sink refused a piece.
    bool Add(const char* addList) {
        if (!out_ || out_->Stopped()) return false;
        for (const char* p = addList; p && *p; p += entry_.size() + 1) {
            entry_.assign(p);
            if (walk_->LeftOut(entry_)) continue;
            const EntryOutcome rendered = walk_->Render(noSubPath_, entry_, table_, line_);
            if (rendered.write) out_->Write(line_, true);
            if (errorLog_ && rendered.logged) Note(FS_NOTE_LEFT_OUT, 0, (srcPath_ + entry_).c_str());
            if (out_->Stopped()) return false;
        }
        NoteUnknownFields();
        return true;
    }

    // Renders each difference as an entry of its path, its values those of the
    // built-in plug-in "diff"; false once the sink refused a piece. A scheme that
    // writes nothing takes them all and renders none.
    bool AddDifferences(const FsDifference* differences, size_t count) {
        if (!out_ || WritesNothing()) return true;
        if (out_->Stopped()) return false;
        DifferenceValues values;
        for (size_t i = 0; differences && i < count; ++i) {
            const FsDifference& d = differences[i];
            // A member the caller's record does not reach is empty.
            auto text = [&d](const char* const FsDifference::*member) -> std::string_view {
                const size_t end = reinterpret_cast<const char*>(&(d.*member)) - reinterpret_cast<const char*>(&d) +
                                   sizeof(const char*);
                if (d.structSize < 0 || size_t(d.structSize) < end) return {};
                const char* s = d.*member;
                return s ? std::string_view(s) : std::string_view();
            };
            entry_.assign(text(&FsDifference::path));
            if (entry_.empty() || walk_->LeftOut(entry_)) continue;
            values = DifferenceValues{text(&FsDifference::change),   text(&FsDifference::from),
                                      text(&FsDifference::what),     text(&FsDifference::type),
                                      text(&FsDifference::oldType),  text(&FsDifference::size),
                                      text(&FsDifference::oldSize),  text(&FsDifference::modified),
                                      text(&FsDifference::oldModified), text(&FsDifference::sha256),
                                      text(&FsDifference::oldSha256)};
            run_.SetDifference(&values);
            const EntryOutcome rendered = walk_->Render(noSubPath_, entry_, table_, line_);
            run_.SetDifference(nullptr);
            if (rendered.write) out_->Write(line_, true);
            if (errorLog_ && rendered.logged) Note(FS_NOTE_LEFT_OUT, 0, (srcPath_ + entry_).c_str());
            if (out_->Stopped()) return false;
        }
        NoteUnknownFields();
        return true;
    }

    // The footer and the last piece; the bytes the sink took.
    uint64_t Finish() {
        if (!out_) return 0;
        run_.WriteFooter(*out_, srcPath_, target_);
        out_->Finish();
        NoteUnknownFields();
        if (run_.Cuts.count > 0)
            Note(FS_NOTE_LINES_CUT, int64_t(run_.Cuts.count), run_.Cuts.firstEntry.c_str());
        return out_->Delivered();
    }

private:
    static std::string Text(const char* s) { return std::string(s ? s : ""); }

    void Note(int32_t kind, int64_t count, const char* text) const {
        if (notes_) notes_->note(notes_->owner, kind, count, text);
    }
    void NoteUnknownFields() {
        const StringList& unknown = run_.UnknownFields();
        for (; unknownNoted_ < unknown.size(); ++unknownNoted_)
            Note(FS_NOTE_UNKNOWN_FIELD, 0, unknown[unknownNoted_].c_str());
    }

    const std::string srcPath_, target_, noSubPath_;
    ListingSink& sink_;
    const FsListingNotes* notes_;
    size_t unknownNoted_ = 0;
    bool errorLog_ = false;
    ListingRun run_;
    PluginTable table_;
    int slots_ = 0;
    int result_ = 0;
    std::unique_ptr<ListingWalk> walk_;
    std::string entry_, line_;  // one buffer each for every name
    std::unique_ptr<ListingWriter> out_;
};

class BufferSink : public ListingSink {
public:
    bool Write(std::string_view bytes) override {
        buffer.Append(bytes);
        return true;
    }
    GrowingBuffer buffer;
};

class PiecesSink : public ListingSink {
public:
    explicit PiecesSink(const FsListingPieces* output) : output_(output) {}
    bool Write(std::string_view bytes) override {
        return output_ && output_->write && output_->write(output_->owner, bytes.data(), bytes.size()) != 0;
    }

private:
    const FsListingPieces* output_;
};

// The plug-in's side of FsNameSink: each piece of names rendered as it comes.
int32_t FS_STDCALL AddNames(void* session, const char* names) {
    try {
        return static_cast<ListingExport*>(session)->Add(names) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// The plug-in's side of FsDifferenceSink.
int32_t FS_STDCALL AddDifferences(void* session, const FsDifference* differences, size_t count) {
    try {
        return static_cast<ListingExport*>(session)->AddDifferences(differences, count) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

}  // namespace

int RunListingExport(const char* addList, const char* schemeName, const char* contPlugPath,
                     const char* targetName, const char* settingsRef, const char* srcPath,
                     FsListingOutput* output) {
    BufferSink sink;
    uint64_t size = 0;
    {
        ListingExport run(schemeName, contPlugPath, targetName, settingsRef, srcPath, sink);
        if (!run.Ready()) return run.Result();
        run.Add(addList);
        size = run.Finish();
    }
    if (size > 0 && output && output->replace) output->replace(output->owner, sink.buffer.data(), sink.buffer.size());
    // The result is a 32-bit count: a listing past 2 GiB reports the largest one.
    return size > uint64_t(INT_MAX) ? INT_MAX : int(size);
}

int RunListingExportInPieces(const FsNameSource* source, const char* schemeName, const char* contPlugPath,
                             const char* targetName, const char* settingsRef, const char* srcPath,
                             const FsListingPieces* output, const FsListingNotes* notes) {
    PiecesSink sink(output);
    ListingExport run(schemeName, contPlugPath, targetName, settingsRef, srcPath, sink, notes);
    if (!run.Ready()) return run.Result();
    if (run.WritesNothing()) return 0;
    if (source && source->produce) {
        const FsNameSink names{&run, &AddNames};
        source->produce(source->owner, &names);
    }
    const uint64_t size = run.Finish();
    if (run.Stopped()) return FS_EXPORT_STOPPED;
    return size > 0 ? 1 : 0;
}

int RunDifferencesExportInPieces(const FsDifferenceSource* source, const char* schemeName, const char* contPlugPath,
                                 const char* targetName, const char* settingsRef, const char* srcPath,
                                 const FsListingPieces* output, const FsListingNotes* notes) {
    PiecesSink sink(output);
    ListingExport run(schemeName, contPlugPath, targetName, settingsRef, srcPath, sink, notes);
    if (!run.Ready()) return run.Result();
    if (source && source->produce) {
        const FsDifferenceSink differences{&run, &AddDifferences};
        source->produce(source->owner, &differences);
    }
    const uint64_t size = run.WritesNothing() ? 0 : run.Finish();
    if (run.Stopped()) return FS_EXPORT_STOPPED;
    return size > 0 ? 1 : 0;
}

}  // namespace fs
