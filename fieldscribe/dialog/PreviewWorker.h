// The editor page's preview worker: renders the newest request a short pause after the
// last change, on a thread of its own, so typing never waits for a listing.
#pragma once

#include "PreviewSource.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace fs {

class PreviewWorker {
public:
    using Duration = std::chrono::milliseconds;
    // The pause after the last change before a preview is rendered.
    static constexpr Duration kPause{300};
    // A render stops reading entries after this and shows what it has.
    static constexpr Duration kDeadline{2000};
    // How long closing the dialog waits for a render inside a slow plug-in.
    static constexpr Duration kCloseWait{1000};

    // `ready` is called on the worker thread when a result is there to take; the view
    // then has Take run on the interface thread.
    PreviewWorker(std::shared_ptr<PreviewSource> source, std::function<void()> ready,
                  Duration pause = kPause, Duration deadline = kDeadline);
    // Close(kCloseWait).
    ~PreviewWorker();
    PreviewWorker(const PreviewWorker&) = delete;
    PreviewWorker& operator=(const PreviewWorker&) = delete;

    // Interface thread: the newest request. One waiting is replaced, one being
    // rendered is told to stop; only the newest request's result is ever delivered.
    void Post(PreviewRequest request);
    // Interface thread: the newest request's result, once; false when there is none new.
    bool Take(PreviewResult& result);
    // Waits until the newest request is rendered, at most `bound`; false when it is not.
    bool WaitRendered(Duration bound);
    // Stops the worker and waits at most `bound` for it. A worker still inside a
    // plug-in's call then finishes on its own: it holds the source and nothing of the
    // dialog, and lets the plug-ins go when it ends.
    void Close(Duration bound);
    // Worker threads that have not ended yet, in the whole process.
    static int LiveThreads();

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace fs
