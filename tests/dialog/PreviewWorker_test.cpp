// The preview worker with a scripted source: only the newest request's result is
// delivered, nothing renders before the pause after the last change, and closing does
// not wait for a render stuck in a plug-in beyond its bound.
#include "PreviewWorker.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

using fs::PreviewRequest;
using fs::PreviewResult;
using fs::PreviewWorker;
using namespace std::chrono_literals;

// Renders a request's sample folder as its one line. A render of a folder named
// "hold" waits until Release, as a slow content plug-in would.
class ScriptedSource : public fs::PreviewSource {
public:
    PreviewResult Render(const PreviewRequest& request, const fs::PreviewStop&) override {
        std::unique_lock<std::mutex> hold(lock_);
        rendered_.push_back(request.SampleFolder);
        changed_.notify_all();
        if (request.SampleFolder == "hold") changed_.wait(hold, [&] { return released_; });
        PreviewResult result;
        result.Lines = {request.SampleFolder};
        return result;
    }
    void WaitForRenders(size_t n) {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [&] { return rendered_.size() >= n; });
    }
    void Release() {
        std::lock_guard<std::mutex> hold(lock_);
        released_ = true;
        changed_.notify_all();
    }
    fs::StringList Rendered() {
        std::lock_guard<std::mutex> hold(lock_);
        return rendered_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    fs::StringList rendered_;
    bool released_ = false;
};

PreviewRequest Request(const std::string& folder) {
    PreviewRequest r;
    r.SampleFolder = folder;
    return r;
}

TEST(PreviewWorker, OnlyTheNewestRequestIsDelivered) {
    auto source = std::make_shared<ScriptedSource>();
    std::atomic<int> ready{0};
    PreviewWorker worker(source, [&] { ready.fetch_add(1); }, 0ms);
    worker.Post(Request("hold"));
    source->WaitForRenders(1);
    // Typing goes on while the first render waits: both posts return at once.
    worker.Post(Request("second"));
    worker.Post(Request("third"));
    source->Release();
    ASSERT_TRUE(worker.WaitRendered(60s));
    PreviewResult result;
    ASSERT_TRUE(worker.Take(result));
    EXPECT_EQ(result.Lines, fs::StringList{"third"});
    EXPECT_EQ(source->Rendered(), (fs::StringList{"hold", "third"})) << "the waiting request was replaced";
    EXPECT_EQ(ready.load(), 1) << "the superseded render's result is dropped";
    EXPECT_FALSE(worker.Take(result)) << "a result is taken once";
}

// A result rendered and not yet taken goes stale the moment a newer request comes:
// the view must never show the older lines while the newer ones are being rendered.
TEST(PreviewWorker, AResultOlderThanTheNewestRequestIsNeverTaken) {
    auto source = std::make_shared<ScriptedSource>();
    PreviewWorker worker(source, nullptr, 0ms);
    worker.Post(Request("first"));
    ASSERT_TRUE(worker.WaitRendered(60s));
    worker.Post(Request("hold"));
    source->WaitForRenders(2);
    PreviewResult result;
    EXPECT_FALSE(worker.Take(result)) << "the first request's lines were taken after a newer request";
    EXPECT_FALSE(worker.WaitRendered(0ms));
    source->Release();
    ASSERT_TRUE(worker.WaitRendered(60s));
    ASSERT_TRUE(worker.Take(result));
    EXPECT_EQ(result.Lines, fs::StringList{"hold"});
}

TEST(PreviewWorker, NothingRendersBeforeThePauseAfterTheLastChange) {
    auto source = std::make_shared<ScriptedSource>();
    {
        PreviewWorker worker(source, nullptr, std::chrono::hours(1));
        worker.Post(Request("a"));
        worker.Post(Request("b"));
        // However long this waits, the pause has not passed: no render can come.
        EXPECT_FALSE(worker.WaitRendered(200ms));
        worker.Close(60s);
    }
    EXPECT_TRUE(source->Rendered().empty());
}

TEST(PreviewWorker, ClosingLeavesARenderStuckInAPluginToFinishOnItsOwn) {
    auto source = std::make_shared<ScriptedSource>();
    std::weak_ptr<ScriptedSource> alive = source;
    std::atomic<int> ready{0};
    const int before = PreviewWorker::LiveThreads();
    {
        PreviewWorker worker(source, [&] { ready.fetch_add(1); }, 0ms);
        source.reset();
        worker.Post(Request("hold"));
        alive.lock()->WaitForRenders(1);
        worker.Close(10ms);  // returns although the render still waits
        EXPECT_EQ(PreviewWorker::LiveThreads(), before + 1);
        EXPECT_FALSE(alive.expired()) << "the worker still holds its source";
    }
    alive.lock()->Release();
    // The worker ends by itself and lets the source go; the dialog hears nothing more.
    ASSERT_TRUE(fstest::WaitBounded([&] { return PreviewWorker::LiveThreads() == before; }));
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(ready.load(), 0);
}

}  // namespace
