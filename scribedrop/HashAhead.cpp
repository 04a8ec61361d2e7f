// Hashes read ahead of their lines.
#include "HashAhead.h"

#include <system_error>
#include <utility>

namespace scribedrop {

HashAhead::HashAhead(FilepropsHashes& here, FilepropsHashes& ahead) : here_(here), ahead_(ahead) {
    if (std::thread::hardware_concurrency() < 2) return;
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // no thread to be had: every file is read on the calling thread
    }
}

HashAhead::~HashAhead() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void HashAhead::Add(std::string file) {
    if (!thread_.joinable()) return;  // nobody reads ahead: Take reads each file itself
    {
        std::lock_guard<std::mutex> hold(lock_);
        items_.emplace_back();
        items_.back().file = std::move(file);
    }
    changed_.notify_all();
}

// The reading thread: the next file no one has begun, in the order of the lines.
// Nothing thrown here may leave the thread: an item it cannot finish is read by the
// line's own thread, and the thread stops.
void HashAhead::Run() {
    std::unique_lock<std::mutex> hold(lock_);
    std::string file, size, modified, sha256;
    for (;;) {
        changed_.wait(hold, [this] { return stop_ || next_ < first_ + items_.size(); });
        if (stop_) return;
        if (next_ < first_) next_ = first_;
        Item& item = items_[size_t(next_ - first_)];
        ++next_;
        if (item.state != State::Waiting) continue;
        item.state = State::Reading;
        bool failed = false;
        try {
            file = item.file;
            hold.unlock();
            // The status before the bytes: a change after it shows in the line's status.
            ahead_.Status(file, size, modified);
            sha256 = ahead_.Sha256(file);
        } catch (...) {
            failed = true;
        }
        if (!hold.owns_lock()) hold.lock();
        // The item stays where it was while read: no one takes an item being read.
        if (failed) {
            item.failed = true;
        } else {
            item.size.swap(size);
            item.modified.swap(modified);
            item.sha256.swap(sha256);
        }
        item.state = State::Read;
        changed_.notify_all();
        if (failed) {
            stop_ = true;
            return;
        }
    }
}

void HashAhead::WaitUntilReadAhead() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] {
        if (stop_ || !thread_.joinable()) return true;
        for (const Item& item : items_)
            if (item.state == State::Waiting || item.state == State::Reading) return false;
        return true;
    });
}

const std::string& HashAhead::Here(const std::string& file) {
    value_ = here_.Sha256(file);
    return value_;
}

const std::string& HashAhead::Take(const std::string& file, std::string_view size, std::string_view modified) {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        if (items_.empty()) {
            hold.unlock();
            return Here(file);
        }
        Item& front = items_.front();
        if (front.state == State::Reading) {
            changed_.wait(hold, [&front] { return front.state != State::Reading; });
            continue;
        }
        if (front.file != file) {
            // A file whose line never came (a scheme that leaves entries out).
            items_.pop_front();
            ++first_;
            continue;
        }
        if (front.state == State::Waiting) {
            // Not begun: read here, after the line's status, while the thread goes on.
            items_.pop_front();
            ++first_;
            hold.unlock();
            return Here(file);
        }
        Item item = std::move(front);
        items_.pop_front();
        ++first_;
        hold.unlock();
        if (!item.failed && item.size == size && item.modified == modified) {
            ++readAhead_;
            value_.swap(item.sha256);
            return value_;
        }
        if (!item.failed) ++readAgain_;
        return Here(file);
    }
}

}  // namespace scribedrop
