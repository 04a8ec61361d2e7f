/*
 * Runs ExpandSelection on a thread of its own and passes the names it finds to a reader in pieces
 * of about kPiece bytes. The sink Pieces appends relative names to the current piece and hands
 * full pieces over through Hand, which blocks while kAhead pieces are waiting. Next takes the
 * pieces in order and gives the caller's old buffer back as a spare for the walk to refill. One
 * mutex and one condition variable guard all shared fields, and every change wakes both sides.
 * Stop or the destructor makes a waiting Hand return false, and Pieces turns that into a thrown
 * Stop, which ends the walk.
 */
#include "BackgroundWalk.h"

#include "Scribedrop.h"

namespace scribedrop {

// The walk's sink: names into the piece being filled, full pieces to the reader.
class BackgroundWalk::Pieces : public EntrySink {
public:
    // Thrown only to unwind the walk once the reader has stopped; Run catches it and records no
    // failure.
    struct Stop {};
    Pieces(BackgroundWalk& owner, const std::string& base, bool sizes)
        : owner_(owner), base_(base), sizes_(sizes) {
        piece_.names.reserve(kPiece + 4096);
    }
    void Add(const std::string& path) override { AddFile(path, 0); }
    bool WantsSizes() const override { return sizes_; }
    void AddFile(const std::string& path, uint64_t size) override {
        const size_t before = piece_.names.size();
        AppendRelativeName(piece_.names, path, base_);
        // The base folder itself has no name, nor a size.
        if (sizes_ && piece_.names.size() != before) piece_.sizes.push_back(size);
        if (piece_.names.size() >= kPiece) Hand();
    }
    void Unreadable(const std::string& folder, const std::string& reason) override {
        Complain("cannot read folder " + folder + ", its contents are not listed: " + reason);
        owner_.CountUnreadable();
    }
    void Hand() {
        if (piece_.names.empty()) return;
        // This extra NUL ends the piece, after the NUL of its last name.
        piece_.names += '\0';
        if (!owner_.Hand(piece_)) throw Stop();
    }

private:
    BackgroundWalk& owner_;
    const std::string& base_;
    const bool sizes_;
    Piece piece_;
};

BackgroundWalk::BackgroundWalk(const Selection& selection, const std::string& base,
                               const OutputFiles& leaveOut, bool sizes) {
    // The thread holds references to selection, base and leaveOut, so they must outlive this
    // object; the destructor joins the thread before it is gone.
    thread_ = std::thread([this, &selection, &base, &leaveOut, sizes] { Run(selection, base, leaveOut, sizes); });
}

BackgroundWalk::~BackgroundWalk() {
    Stop();
    if (thread_.joinable()) thread_.join();
}

void BackgroundWalk::Run(const Selection& selection, const std::string& base, const OutputFiles& leaveOut,
                         bool sizes) {
    try {
        Pieces pieces(*this, base, sizes);
        ExpandSelection(selection, pieces, &leaveOut);
        // Hands over the last, partly filled piece; Hand returns at once when it is empty.
        pieces.Hand();
    } catch (const Pieces::Stop&) {
    } catch (...) {
        std::lock_guard<std::mutex> hold(lock_);
        failure_ = std::current_exception();
    }
    // done_ is set however the walk ended, so a reader waiting in Next always wakes.
    std::lock_guard<std::mutex> hold(lock_);
    done_ = true;
    changed_.notify_all();
}

bool BackgroundWalk::Hand(Piece& piece) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return stopped_ || ready_.size() < kAhead; });
    if (stopped_) return false;
    ready_.push_back(std::move(piece));
    // The walk goes on in the room of a piece already taken, when there is one.
    if (!spare_.empty()) {
        piece = std::move(spare_.back());
        spare_.pop_back();
    } else {
        piece = Piece();
        piece.names.reserve(kPiece + 4096);
    }
    piece.names.clear();
    piece.sizes.clear();
    changed_.notify_all();
    return true;
}

bool BackgroundWalk::Next(std::string& piece, std::vector<uint64_t>* sizes) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return done_ || !ready_.empty(); });
    // Empty at this point means done_ with nothing left to take.
    if (ready_.empty()) return false;
    // A buffer with capacity becomes a spare; an empty string with no capacity, as on the first
    // call, adds nothing.
    if (piece.capacity() != 0) spare_.push_back(Piece{std::move(piece), {}});
    piece = std::move(ready_.front().names);
    if (sizes) *sizes = std::move(ready_.front().sizes);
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
