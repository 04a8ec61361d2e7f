#include "ListingWriter.h"

#include "ListingRun.h"

namespace fs {

ListingWriter::ListingWriter(ListingRun& run, ListingSink& sink) : sink_(sink) {
    // A data scheme whose lines end in LF has every line end made one.
    const SchemeStore& s = *run.Scheme;
    if (s.AddCounter || run.UsesLetter('j') || (s.IsDataScheme() && s.LineEndLf))
        post_ = std::make_unique<ListingPostPass>(run);
    pending_.reserve(kPiece + ListingRun::kListingLineCapacity + 2);
}

ListingWriter::~ListingWriter() = default;

void ListingWriter::Write(const std::string& text, bool lineBreak) {
    if (text.empty() || stopped_) return;
    pending_ += text;
    if (lineBreak) pending_ += "\r\n";
    rendered_ += text.size() + (lineBreak ? 2 : 0);
    if (pending_.size() >= kPiece) Flush();
}

void ListingWriter::WriteHeader(const std::string& text) {
    if (!post_) {
        Write(text, true);
        return;
    }
    Flush();
    post_->HeaderLines(true);
    Write(text, true);
    Flush();
    post_->HeaderLines(false);
}

void ListingWriter::Flush() {
    if (pending_.empty() || stopped_) return;
    if (post_) {
        out_.clear();
        post_->Feed(pending_, out_);
        Deliver(out_);
    } else {
        Deliver(pending_);
    }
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
    out_.clear();
    post_->Finish(out_);
    Deliver(out_);
}

}  // namespace fs
