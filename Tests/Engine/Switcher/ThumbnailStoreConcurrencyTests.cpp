// The capture service answers on its own thread while the main thread replaces, stops and drops
// loads; only the main thread may touch the store.

#include "Engine/Switcher/ThumbnailStore.h"

#include "Foundation/MainQueue.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using namespace ferrow;

namespace {

// Answers every request in order on one worker thread, with a picture of the window's number.
class WorkerThumbnails final : public ThumbnailProviding {
public:
    WorkerThumbnails() : worker_([this] { run(); }) {}
    // Setting the flag under the mutex keeps the worker from missing it between testing its wait
    // condition and going to sleep. The join then lasts until the worker has answered what is
    // still queued.
    ~WorkerThumbnails() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        worker_.join();
    }

    void thumbnail(WindowNumber window, PixelSize,
                   std::function<void(Thumbnail)> completion) override {
        {
            std::lock_guard lock(mutex_);
            pending_.push_back({window, std::move(completion)});
        }
        wake_.notify_one();
    }

private:
    struct Request {
        WindowNumber window;
        std::function<void(Thumbnail)> completion;
    };

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            // Testing the queue rather than stopping_ makes shutdown drain it: with two requests
            // left and stopping_ set, both are answered before the return.
            if (pending_.empty())
                return;
            auto request = std::move(pending_.front());
            pending_.pop_front();
            // The request was moved out and popped under the lock, so its completion runs unlocked
            // and the main thread can queue more meanwhile.
            lock.unlock();
            request.completion(std::make_shared<const platform::cg::CGImage>(
                platform::cg::CGImage{1, 1, {request.window}}));
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> pending_;
    bool stopping_ = false;
    // Declared last because members are initialised in declaration order: run() uses the mutex,
    // condition, queue and flag as soon as the thread starts.
    std::thread worker_;
};

TEST(ThumbnailStoreConcurrency, AnswersFromAnotherThreadLandOnlyForTheLatestLoad) {
    platform::ContinuousClock clock;
    platform::MainQueue queue{clock};
    // Declared after the queue, so it is destroyed first and its worker has ended before the queue
    // goes away.
    WorkerThumbnails provider;
    std::vector<WindowNumber> windows;
    for (WindowNumber window = 1; window <= 30; ++window)
        windows.push_back(window);

    auto store = std::make_unique<ThumbnailStore>(provider, queue);
    for (int round = 0; round < 200; ++round) {
        store->load(windows, {64, 64});
        // Zero to four passes, so loads get replaced after differing amounts of queue work.
        for (int pass = 0; pass < round % 5; ++pass)
            queue.runPending();
        if (round % 7 == 0) {
            store->cancel();
            store->keep({1, 2, 3});
        }
        // Rounds 49, 99, 149 and 199 swap the store with no cancel first; the last swap gives the
        // final load a fresh store.
        if (round % 50 == 49)
            store = std::make_unique<ThumbnailStore>(provider, queue);
    }

    store->load({4, 5, 6}, {64, 64});
    while (store->isLoading())
        queue.runPending();
    for (WindowNumber window : {4u, 5u, 6u}) {
        ASSERT_TRUE(store->images().count(window));
        EXPECT_EQ(store->images().at(window)->pixels, std::vector<std::uint32_t>{window});
    }
    store.reset();
    // Answers still on their way find the store gone.
    queue.runPending();
}

} // namespace
