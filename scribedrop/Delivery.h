// Where Scribedrop's output goes: the clipboard, a file or standard output, a piece
// at a time as the plug-in (or a comparison) hands it over.
#pragma once

#include "Clipboard.h"
#include "GrowingBuffer.h"
#include "ListingEncoding.h"
#include "Platform.h"
#include "Scribedrop.h"
#include "StandardErrorScreen.h"
#include "Terminal.h"
#include "TextCodec.h"

#include <string>
#include <string_view>

namespace scribedrop {

// Where the pieces of a listing go: the output the command line names, or a
// comparison that reads the listing as a snapshot.
class ListingSink {
public:
    virtual ~ListingSink() = default;
    // The plug-in's word, before the first piece, on the bytes its scheme is meant for.
    virtual void UseEncoding(fs::ListingEncoding) {}
    // False stops the listing.
    virtual bool Piece(std::string_view bytes) = 0;
    // Something went wrong that the plug-in was not told about in words.
    virtual void Unexpected() = 0;
};

// Puts the listing where the command line asked for it, a piece at a time as the
// plug-in hands it over: a file (written whole or not at all) or standard output, in
// the plug-in's listing encoding, as a packing run writes its listing file. The
// clipboard takes text, not bytes, and takes it whole; so does a choice of encoding
// that depends on the whole listing. An empty listing changes nothing (unless asked to).
class Delivery : public ListingSink {
public:
    // `console`: standard output, asked before the plug-in's output was turned to
    // standard error, is a console that shows characters.
    Delivery(std::string output, fs::ListingEncoding encoding, plat::StdoutToStderr* pluginOutput, bool console)
        : output_(std::move(output)), encoder_(encoding), encoding_(encoding), pluginOutput_(pluginOutput),
          console_(output_ == "-" && console),
          whole_(output_.empty() || (!console_ && !encoder_.PieceByPiece())) {}

    // The plug-in's word, before the first piece, on the bytes its scheme is meant for
    // (a data scheme: UTF-8 whatever the settings say).
    void UseEncoding(fs::ListingEncoding encoding) override {
        if (any_) return;
        encoder_ = fs::ListingPieceEncoder(encoding);
        encoding_ = encoding;
        whole_ = output_.empty() || (!console_ && !encoder_.PieceByPiece());
    }

    // False stops the listing: the output cannot take it.
    bool Piece(std::string_view bytes) override {
        if (result_ != kExitOk) return false;
        if (bytes.empty()) return true;
        any_ = true;
        if (whole_) {
            listing_.Append(bytes);
            return true;
        }
        if (console_) return ToConsole(bytes);
        const std::string_view encoded = encoder_.Encode(bytes, scratch_);
        return output_ == "-" ? ToStandardOutput(encoded) : ToFile(encoded);
    }

    // The exit code once the plug-in is done.
    int Finish() {
        if (result_ != kExitOk) return result_;
        if (!any_) return emptyWritten_ ? DeliverEmpty() : result_;
        if (console_ && !pending_.empty() && !ToConsole(std::string_view(), true)) return result_;
        if (whole_) return DeliverWhole(listing_.view());
        if (file_.IsOpen() && !file_.Commit(error_)) return Fail(kExitOutputNotWritable);
        return kExitOk;
    }

    // An empty output is written as such (a file emptied) instead of leaving the
    // output as it was.
    void WriteEvenWhenEmpty() { emptyWritten_ = true; }

    // Something went wrong that the plug-in was not told about in words.
    void Unexpected() override {
        if (result_ == kExitOk) result_ = kExitUnexpected;
    }

private:
    // Standard output is the listing's own while a piece goes out; before and after,
    // what content plug-ins print goes to standard error.
    bool ToStandardOutput(std::string_view bytes) {
        // Standard output may be the terminal the progress line is on.
        StandardErrorScreen::Instance().Clear();
        if (pluginOutput_) pluginOutput_->Pause();
        const bool written = plat::WriteStandardOutput(bytes);
        if (pluginOutput_) pluginOutput_->Resume();
        if (written) return true;
        error_ = "cannot write the listing to standard output";
        Fail(kExitOutputNotWritable);
        return false;
    }

    // A console shows characters: the plug-in's UTF-8 goes to it as such, whatever
    // the listing encoding and the console's code page. A character split between two
    // pieces waits for its rest.
    bool ToConsole(std::string_view utf8, bool last = false) {
        pending_.append(utf8.data(), utf8.size());
        const size_t whole = last ? pending_.size() : CompleteUtf8Prefix(pending_);
        StandardErrorScreen::Instance().Clear();
        if (pluginOutput_) pluginOutput_->Pause();
        const bool written = plat::WriteStandardOutputConsole(std::string_view(pending_).substr(0, whole));
        if (pluginOutput_) pluginOutput_->Resume();
        pending_.erase(0, whole);
        if (written) return true;
        error_ = "cannot write the listing to standard output";
        Fail(kExitOutputNotWritable);
        return false;
    }

    // The length of `text` without an unfinished UTF-8 sequence at its end.
    static size_t CompleteUtf8Prefix(const std::string& text) {
        const size_t n = text.size();
        for (size_t back = 1; back <= 4 && back <= n; ++back) {
            const unsigned char c = static_cast<unsigned char>(text[n - back]);
            if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
            const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            return need > back ? n - back : n;
        }
        return n;
    }

    bool ToFile(std::string_view bytes) {
        if ((file_.IsOpen() || file_.Open(output_, error_)) && file_.Write(bytes, error_)) return true;
        Fail(kExitOutputNotWritable);
        return false;
    }

    // Nothing to say is an answer too: an output file of an earlier comparison must
    // not stand for this one's.
    int DeliverEmpty() {
        if (output_.empty() || output_ == "-") return kExitOk;
        if (plat::WriteFileAtomic(output_, std::string_view(), error_)) return kExitOk;
        return Fail(kExitOutputNotWritable);
    }

    int DeliverWhole(std::string_view listing) {
        if (output_.empty()) {
            if (CopyStreamToClipboard(std::string(listing), listing.size(), error_)) return kExitOk;
            return Fail(kExitNoClipboard);
        }
        if (console_) return ToConsole(listing, true) ? kExitOk : result_;
        // ASCII is the same in UTF-8 and every code page: such a listing goes out as the
        // plug-in's bytes, without a copy.
        const bool asIs = plat::IsAscii(listing);
        const std::string encoded = asIs ? std::string() : fs::EncodeListing(encoding_, std::string(listing));
        const std::string_view bytes = asIs ? listing : std::string_view(encoded);
        if (output_ == "-") return ToStandardOutput(bytes) ? kExitOk : result_;
        if (plat::WriteFileAtomic(output_, bytes, error_)) return kExitOk;
        return Fail(kExitOutputNotWritable);
    }

    int Fail(ExitCode code) {
        if (result_ != kExitOk) return result_;
        result_ = code;
        if (code == kExitNoClipboard)
            Complain(error_ + " (or write the listing with /O=<file> or /O=- instead)");
        else if (output_ == "-")
            Complain(error_ + "; make sure it is open for writing");
        else
            Complain(error_ + "; give /O= a file in a folder you can write to");
        return result_;
    }

    const std::string output_;
    fs::ListingPieceEncoder encoder_;
    fs::ListingEncoding encoding_;
    plat::StdoutToStderr* pluginOutput_;
    const bool console_;  // standard output is a console that shows characters
    bool whole_;
    fs::GrowingBuffer listing_;  // when the listing goes out whole
    plat::AtomicFileWriter file_;
    std::string scratch_, error_, pending_;
    int result_ = kExitOk;
    bool any_ = false;
    bool emptyWritten_ = false;
};

}  // namespace scribedrop
