#include "PreviewWorker.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace fs {

namespace {
std::atomic<int> g_live{0};
using Clock = std::chrono::steady_clock;
}  // namespace

// Everything the thread touches; it keeps its own reference, so a dialog that stopped
// waiting for it can go.
struct PreviewWorker::State {
    std::mutex lock;
    std::condition_variable changed;
    std::shared_ptr<PreviewSource> source;
    std::function<void()> ready;  // cleared when the dialog closes
    Duration pause, deadline;

    std::optional<PreviewRequest> pending;
    Clock::time_point postedAt;
    uint64_t newest = 0;       // serial of the newest request posted
    uint64_t pendingSerial = 0;
    uint64_t rendered = 0;     // serial of the last result kept
    bool taken = true;
    PreviewResult result;
    std::atomic<bool> stop{false};
    bool closing = false, ended = false;

    void Run() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            changed.wait(hold, [&] { return closing || pending.has_value(); });
            if (closing) break;
            // Debounce: each new request moves the moment on.
            while (!closing && pending && Clock::now() < postedAt + pause) changed.wait_until(hold, postedAt + pause);
            if (closing) break;
            if (!pending) continue;
            PreviewRequest request = std::move(*pending);
            pending.reset();
            const uint64_t serial = pendingSerial;
            stop.store(false, std::memory_order_release);
            hold.unlock();
            PreviewResult fresh;
            try {
                fresh = source->Render(request, PreviewStop(stop, Clock::now() + deadline));
            } catch (...) {
                // A source that fails shows nothing rather than ending the process.
            }
            hold.lock();
            if (closing) break;
            if (serial != newest) continue;  // a newer request came meanwhile
            result = std::move(fresh);
            rendered = serial;
            taken = false;
            changed.notify_all();
            if (ready) ready();
        }
        ended = true;
        changed.notify_all();
    }
};

PreviewWorker::PreviewWorker(std::shared_ptr<PreviewSource> source, std::function<void()> ready,
                             Duration pause, Duration deadline)
    : state_(std::make_shared<State>()) {
    state_->source = std::move(source);
    state_->ready = std::move(ready);
    state_->pause = pause;
    state_->deadline = deadline;
    g_live.fetch_add(1);
    thread_ = std::thread([state = state_]() mutable {
        state->Run();
        // The source (and the plug-ins it holds) goes here when the dialog no longer
        // waits for this thread.
        state.reset();
        g_live.fetch_sub(1);
    });
}

PreviewWorker::~PreviewWorker() { Close(kCloseWait); }

void PreviewWorker::Post(PreviewRequest request) {
    std::lock_guard<std::mutex> hold(state_->lock);
    if (state_->closing) return;
    state_->pending = std::move(request);
    state_->postedAt = Clock::now();
    state_->pendingSerial = ++state_->newest;
    state_->stop.store(true, std::memory_order_release);
    state_->changed.notify_all();
}

bool PreviewWorker::Take(PreviewResult& result) {
    std::lock_guard<std::mutex> hold(state_->lock);
    if (state_->taken || state_->rendered != state_->newest) return false;
    result = std::move(state_->result);
    state_->taken = true;
    return true;
}

bool PreviewWorker::WaitRendered(Duration bound) {
    std::unique_lock<std::mutex> hold(state_->lock);
    return state_->changed.wait_for(hold, bound, [&] {
        return state_->ended || state_->rendered == state_->newest;
    }) && state_->rendered == state_->newest;
}

void PreviewWorker::Close(Duration bound) {
    if (!thread_.joinable()) return;
    bool ended = false;
    {
        std::unique_lock<std::mutex> hold(state_->lock);
        state_->closing = true;
        state_->ready = nullptr;
        state_->pending.reset();
        state_->stop.store(true, std::memory_order_release);
        state_->changed.notify_all();
        ended = state_->changed.wait_for(hold, bound, [&] { return state_->ended; });
    }
    if (ended)
        thread_.join();
    else
        thread_.detach();
    state_.reset();
}

int PreviewWorker::LiveThreads() { return g_live.load(); }

}  // namespace fs
