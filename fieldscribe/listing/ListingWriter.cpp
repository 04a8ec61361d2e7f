#include "ListingWriter.h"

#include "ListingRun.h"

namespace fs {

ListingWriter::ListingWriter(ListingRun& run, ListingSink& sink) : sink_(sink) {
    if (run.Scheme->AddCounter || run.UsesLetter('j')) post_ = std::make_unique<ListingPostPass>(run);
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
