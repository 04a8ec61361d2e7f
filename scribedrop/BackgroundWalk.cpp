#include "BackgroundWalk.h"

#include "Scribedrop.h"

namespace scribedrop {

// The walk's sink: names into the piece being filled, full pieces to the reader.
class BackgroundWalk::Pieces : public EntrySink {
public:
    struct Stop {};
    Pieces(BackgroundWalk& owner, const std::string& base) : owner_(owner), base_(base) {
        piece_.reserve(kPiece + 4096);
    }
    void Add(const std::string& path) override {
        AppendRelativeName(piece_, path, base_);
        if (piece_.size() >= kPiece) Hand();
    }
    void Unreadable(const std::string& folder, const std::string& reason) override {
        Complain("cannot read folder " + folder + ", its contents are not listed: " + reason);
        owner_.CountUnreadable();
    }
    void Hand() {
        if (piece_.empty()) return;
        piece_ += '\0';
        if (!owner_.Hand(piece_)) throw Stop();
    }

private:
    BackgroundWalk& owner_;
    const std::string& base_;
    std::string piece_;
};

BackgroundWalk::BackgroundWalk(const Selection& selection, const std::string& base,
                               const OutputFiles& leaveOut) {
    thread_ = std::thread([this, &selection, &base, &leaveOut] { Run(selection, base, leaveOut); });
}

BackgroundWalk::~BackgroundWalk() {
    Stop();
    if (thread_.joinable()) thread_.join();
}

void BackgroundWalk::Run(const Selection& selection, const std::string& base, const OutputFiles& leaveOut) {
    try {
        Pieces pieces(*this, base);
        ExpandSelection(selection, pieces, &leaveOut);
        pieces.Hand();
    } catch (const Pieces::Stop&) {
    } catch (...) {
        std::lock_guard<std::mutex> hold(lock_);
        failure_ = std::current_exception();
    }
    std::lock_guard<std::mutex> hold(lock_);
    done_ = true;
    changed_.notify_all();
}

bool BackgroundWalk::Hand(std::string& piece) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return stopped_ || ready_.size() < kAhead; });
    if (stopped_) return false;
    ready_.push_back(std::move(piece));
    // The walk goes on in the room of a piece already taken, when there is one.
    if (!spare_.empty()) {
        piece = std::move(spare_.back());
        spare_.pop_back();
    } else {
        piece = std::string();
        piece.reserve(kPiece + 4096);
    }
    piece.clear();
    changed_.notify_all();
    return true;
}

bool BackgroundWalk::Next(std::string& piece) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return done_ || !ready_.empty(); });
    if (ready_.empty()) return false;
    if (piece.capacity() != 0) spare_.push_back(std::move(piece));
    piece = std::move(ready_.front());
    ready_.pop_front();
    changed_.notify_all();
    return true;
}

void BackgroundWalk::Stop() {
    std::lock_guard<std::mutex> hold(lock_);
    stopped_ = true;
    changed_.notify_all();
}

std::exception_ptr BackgroundWalk::Failure() {
    std::lock_guard<std::mutex> hold(lock_);
    return failure_;
}

void BackgroundWalk::CountUnreadable() {
    std::lock_guard<std::mutex> hold(lock_);
    ++unreadable_;
}

size_t BackgroundWalk::UnreadableFolders() {
    std::lock_guard<std::mutex> hold(lock_);
    return unreadable_;
}

}  // namespace scribedrop
