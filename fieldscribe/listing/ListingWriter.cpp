/*
 * Gathers rendered text into pieces of about kPiece bytes and hands each piece to the sink. When
 * the constructor makes a post-pass, unbroken text waits in pending_ and line-ended text is fed
 * straight into out_, so both buffers are delivered together. Finish must come last, so the
 * post-pass can emit its closing output. Once the sink refuses a piece, stopped_ is set and
 * nothing more is handed over.
 */
#include "ListingWriter.h"

#include "ListingRun.h"

namespace fs {

ListingWriter::ListingWriter(ListingRun& run, ListingSink& sink) : sink_(sink) {
    // A data scheme whose lines end in LF has every line end made one.
    const SchemeStore& s = run.Scheme();
    if (s.AddCounter || run.Uses(SchemeUse::ExtraText) || (s.IsDataScheme() && s.LineEndLf))
        post_ = std::make_unique<ListingPostPass>(run);
    pending_.reserve(kPiece + ListingRun::kListingLineCapacity + 2);
    if (post_) out_.reserve(kPiece + 2 * ListingRun::kListingLineCapacity + 64);
}

ListingWriter::~ListingWriter() = default;

void ListingWriter::Write(const std::string& text, bool lineBreak) {
    if (text.empty() || stopped_) return;
    rendered_ += text.size() + (lineBreak ? 2 : 0);
    if (post_ && lineBreak) {
        // A whole line goes through the post-pass at once: not gathered first and
        // looked through once more.
        if (!pending_.empty()) {
            post_->Feed(pending_, out_);
            pending_.clear();
        }
        post_->FeedLine(text, out_);
        if (out_.size() >= kPiece) Flush();
        return;
    }
    pending_ += text;
    if (lineBreak) pending_ += "\r\n";
    if (pending_.size() >= kPiece) Flush();
}

void ListingWriter::WriteHeader(const std::string& text) {
    if (!post_) {
        Write(text, true);
        return;
    }
    // Text still pending is fed as record text before the post-pass is told that header lines
    // follow.
    Flush();
    post_->HeaderLines(true);
    Write(text, true);
    Flush();
    post_->HeaderLines(false);
}

void ListingWriter::Flush() {
    if (stopped_) return;
    if (post_) {
        post_->Feed(pending_, out_);
        pending_.clear();
        Deliver(out_);
        out_.clear();
        return;
    }
    Deliver(pending_);
    pending_.clear();
}

void ListingWriter::Deliver(const std::string& bytes) {
    if (bytes.empty() || stopped_) return;
    if (sink_.Write(bytes))
        delivered_ += bytes.size();
    else
        stopped_ = true;
}

void ListingWriter::Finish() {
    Flush();
    if (!post_) return;
    // Flush leaves out_ filled when it returns early after a stop; clearing it keeps only the
    // post-pass's closing output.
    out_.clear();
    post_->Finish(out_);
    Deliver(out_);
}

}  // namespace fs
