// Where the lines of a listing go: rendered text is gathered into pieces, passed
// through the numbering post-pass when the scheme asks for it, and handed to a sink
// a piece at a time. A listing is never held whole unless its sink holds it.
#pragma once

#include "ListingPostPass.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace fs {

class ListingRun;

// Receives a listing in pieces, in order. False stops the listing: nothing more is
// handed over.
class ListingSink {
public:
    virtual ~ListingSink() = default;
    virtual bool Write(std::string_view bytes) = 0;
};

class ListingWriter {
public:
    // Large enough that a million lines take a few thousand hand-overs, small enough to
    // stay in the processor's caches.
    static constexpr size_t kPiece = 128 * 1024;

    // The post-pass runs when the scheme numbers lines or adds interval text.
    ListingWriter(ListingRun& run, ListingSink& sink);
    ~ListingWriter();

    // An empty text writes nothing; any other is written, with CR LF when asked.
    void Write(const std::string& text, bool lineBreak);
    // The header, with a line break: the post-pass knows its lines from the records'.
    void WriteHeader(const std::string& text);
    // Hands over the rest, the last line included.
    void Finish();

    bool Stopped() const { return stopped_; }
    // Bytes written so far, before the post-pass.
    uint64_t Rendered() const { return rendered_; }
    // Bytes the sink took.
    uint64_t Delivered() const { return delivered_; }

private:
    void Flush();
    void Deliver(const std::string& bytes);

    ListingSink& sink_;
    std::unique_ptr<ListingPostPass> post_;
    std::string pending_, out_;
    uint64_t rendered_ = 0, delivered_ = 0;
    bool stopped_ = false;
};

// A sink that keeps the whole listing in a string.
class StringSink : public ListingSink {
public:
    explicit StringSink(std::string& text) : text_(text) {}
    bool Write(std::string_view bytes) override {
        text_ += bytes;
        return true;
    }

private:
    std::string& text_;
};

}  // namespace fs
