#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/DispatchWorkItem.h"
#include "Foundation/MainQueue.h"
#include "Foundation/RunLoopSource.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace ferrow::platform;

namespace {

// Bounds every wait for another thread, so that a lost wake-up fails instead of hanging.
constexpr auto patience = std::chrono::seconds(60);

// Lets the main thread sleep until the queue's wake-up says there is something to run.
class Waker {
public:
    explicit Waker(MainQueue& queue) : queue_(queue) {
        queue.setWakeUp([this] {
            std::lock_guard lock(mutex_);
            woken_ = true;
            changed_.notify_one();
        });
    }
    // Waits for wake-ups under way on other threads.
    ~Waker() { queue_.setWakeUp({}); }

    // False if no wake-up came in time.
    bool waitForWakeUp() {
        std::unique_lock lock(mutex_);
        bool woken = changed_.wait_for(lock, patience, [&] { return woken_; });
        woken_ = false;
        return woken;
    }

private:
    MainQueue& queue_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool woken_ = false;
};

// Keeps a queue's thread busy until opened, so that what is queued behind it waits.
struct Gate {
    std::promise<void> opened;
    std::shared_future<void> whenOpen = opened.get_future().share();
    DispatchQueue::Work job() {
        return [whenOpen = whenOpen] { whenOpen.wait(); };
    }
};

} // namespace

TEST(SerialDispatchQueue, RunsJobsFromManyProducersInEachProducersOrder) {
    constexpr int producers = 8;
    constexpr int jobsEach = 500;
    std::vector<std::pair<int, int>> ran; // touched only on the queue's thread
    std::atomic<int> running{0};
    bool overlapped = false;
    {
        SerialDispatchQueue queue("test.serial");
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p)
            threads.emplace_back([&, p] {
                for (int i = 0; i < jobsEach; ++i)
                    queue.async([&, p, i] {
                        overlapped |= running.fetch_add(1) != 0;
                        ran.emplace_back(p, i);
                        running.fetch_sub(1);
                    });
            });
        for (auto& thread : threads)
            thread.join();
        // The destructor runs what is still queued before it joins.
    }
    ASSERT_EQ(ran.size(), static_cast<std::size_t>(producers * jobsEach));
    EXPECT_FALSE(overlapped);
    std::array<int, producers> next{};
    for (auto [p, i] : ran) {
        EXPECT_EQ(i, next[static_cast<std::size_t>(p)]) << "producer " << p;
        next[static_cast<std::size_t>(p)] = i + 1;
    }
}

TEST(SerialDispatchQueue, DestructorRunsJobsQueuedByJobsThenJoins) {
    std::vector<int> ran;
    Gate gate;
    {
        SerialDispatchQueue queue("test.drain");
        queue.async(gate.job());
        queue.async([&] {
            ran.push_back(1);
            queue.async([&] { ran.push_back(2); });
        });
        gate.opened.set_value();
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

// Threads of the process named `name` (a queue names its thread after its label). Counting all
// threads would also count the sanitizers' own, which start with the first thread.
std::size_t threadCount(const std::string& name) {
    std::size_t count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            ++count;
    }
    return count;
}

// An idle process keeps no queue thread: the thread ends when it has had nothing to do for its
// lifetime, and the next job starts another.
TEST(SerialDispatchQueue, ThreadEndsWhenIdleAndComesBackForTheNextJob) {
    SerialDispatchQueue queue("test.idle", QualityOfService::utility,
                              std::chrono::milliseconds(10));
    EXPECT_EQ(threadCount("test.idle"), 0u) << "no thread before the first job";
    for (int round = 0; round < 2; ++round) {
        bool ranOnQueue = false;
        std::size_t running = 0;
        queue.sync([&] {
            ranOnQueue = queue.isCurrent();
            running = threadCount("test.idle");
        });
        EXPECT_TRUE(ranOnQueue);
        EXPECT_EQ(running, 1u) << "round " << round;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (threadCount("test.idle") != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(threadCount("test.idle"), 0u) << "round " << round;
        EXPECT_FALSE(queue.isCurrent());
    }
}

TEST(SerialDispatchQueue, SyncRunsOnTheQueueAfterWhatIsQueuedAndPassesExceptionsBack) {
    SerialDispatchQueue queue("test.sync");
    EXPECT_EQ(queue.label(), "test.sync");
    std::vector<int> ran;
    std::thread::id ranOn;
    queue.async([&] { ran.push_back(1); });
    queue.sync([&] {
        ran.push_back(2);
        ranOn = std::this_thread::get_id();
    });
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("job failed"); }), std::runtime_error);
    queue.sync([&] { ran.push_back(3); });
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(SerialDispatchQueue, CancelledItemsDoNotRunEvenWhenCancelledFromAnotherThread) {
    constexpr int items = 200;
    std::vector<int> ran; // touched only on the queue's thread
    SerialDispatchQueue queue("test.cancel");
    Gate gate;
    queue.async(gate.job());
    std::vector<std::shared_ptr<DispatchWorkItem>> queued;
    for (int i = 0; i < items; ++i) {
        queued.push_back(std::make_shared<DispatchWorkItem>([&ran, i] { ran.push_back(i); }));
        queue.async(queued.back());
    }
    // Cancelled while the queue is held: none of the odd ones may run.
    for (int i = 1; i < items; i += 2)
        queued[static_cast<std::size_t>(i)]->cancel();
    gate.opened.set_value();
    queue.sync([] {});
    std::vector<int> expected;
    for (int i = 0; i < items; i += 2)
        expected.push_back(i);
    EXPECT_EQ(ran, expected);
}

TEST(GlobalDispatchQueue, RunsJobsOffTheMainThreadSideBySideAndHandsResultsBack) {
    TestClock clock;
    MainQueue main(clock);
    Waker waker(main);
    constexpr QualityOfService qualities[] = {
        QualityOfService::userInteractive, QualityOfService::userInitiated,
        QualityOfService::utility, QualityOfService::background};
    constexpr int jobsEach = 50;
    int handedBack = 0;
    bool ranOnMain = false;
    // The jobs may still be returning from `post` when the main thread has run what they posted;
    // the queue and the waker must outlive that.
    std::atomic<int> returned = 0;
    const auto mainThread = std::this_thread::get_id();
    for (auto quality : qualities) {
        EXPECT_EQ(&DispatchQueue::global(quality), &DispatchQueue::global(quality));
        for (int i = 0; i < jobsEach; ++i)
            DispatchQueue::global(quality).async([&, mainThread] {
                bool onMain = std::this_thread::get_id() == mainThread;
                main.post([&, onMain] {
                    ranOnMain |= onMain;
                    ++handedBack;
                });
                ++returned;
            });
    }
    while (handedBack < jobsEach * 4) {
        main.runPending();
        if (handedBack < jobsEach * 4) {
            ASSERT_TRUE(waker.waitForWakeUp()) << handedBack << " handed back";
        }
    }
    EXPECT_FALSE(ranOnMain);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (returned < jobsEach * 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(returned, jobsEach * 4);

    // Two jobs that each wait for the other finish only on a concurrent queue. They own what they
    // share, as either may still be returning from a wait when the test ends.
    struct Meeting {
        std::promise<void> first, second;
        std::shared_future<void> firstStarted = first.get_future().share();
        std::shared_future<void> secondStarted = second.get_future().share();
        std::promise<bool> met;
    };
    auto meeting = std::make_shared<Meeting>();
    auto met = meeting->met.get_future();
    auto& global = DispatchQueue::global(QualityOfService::userInitiated);
    global.async([meeting] {
        meeting->first.set_value();
        bool ready = meeting->secondStarted.wait_for(patience) == std::future_status::ready;
        meeting->met.set_value(ready);
    });
    global.async([meeting] {
        meeting->second.set_value();
        meeting->firstStarted.wait_for(patience);
    });
    EXPECT_TRUE(met.get());
}

TEST(MainQueueConcurrency, EverySignalFromManyThreadsLeadsToAPerformAfterIt) {
    constexpr std::size_t signallers = 8;
    constexpr int signalsEach = 300;
    TestClock clock;
    MainQueue queue(clock);
    Waker waker(queue);
    // Each thread publishes how far it has got, then signals; a perform records what it saw.
    std::array<std::atomic<int>, signallers> published{};
    std::array<std::atomic<int>, signallers> seen{};
    auto source = std::make_shared<RunLoopSource>([&] {
        for (std::size_t t = 0; t < signallers; ++t)
            seen[t].store(published[t].load());
    });
    queue.addSource(source);

    std::atomic<std::size_t> finished{0};
    std::atomic<bool> starved{false};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < signallers; ++t)
        threads.emplace_back([&, t] {
            for (int k = 1; k <= signalsEach && !starved; ++k) {
                published[t].store(k);
                source->signal();
                // The next signal only once this one has been answered by a perform.
                auto deadline = std::chrono::steady_clock::now() + patience;
                while (seen[t].load() < k)
                    if (std::chrono::steady_clock::now() > deadline) {
                        starved = true;
                        break;
                    } else {
                        std::this_thread::yield();
                    }
            }
            ++finished;
            // Wakes the main thread for its last check.
            queue.post([] {});
        });

    while (finished < signallers && !starved) {
        if (!waker.waitForWakeUp())
            starved = true;
        queue.runPending();
    }
    for (auto& thread : threads)
        thread.join();
    queue.runPending();
    EXPECT_FALSE(starved);
    for (std::size_t t = 0; t < signallers; ++t)
        EXPECT_EQ(seen[t].load(), signalsEach) << "thread " << t;
    queue.removeSource(source);
}

TEST(MainQueueConcurrency, QueuesComeAndGoWhileAnotherThreadSignalsTheirSource) {
    auto source = std::make_shared<RunLoopSource>([] {});
    std::atomic<int> wakes{0};
    {
        std::jthread signaller([&](std::stop_token stop) {
            while (!stop.stop_requested())
                source->signal();
        });
        for (int round = 0; round < 200; ++round) {
            TestClock clock;
            auto queue = std::make_unique<MainQueue>(clock);
            queue->setWakeUp([&] { ++wakes; });
            queue->addSource(source);
            // Clears the signal, so that the other thread's next one wakes this queue.
            const int before = wakes.load();
            queue->runPending();
            const auto deadline = std::chrono::steady_clock::now() + patience;
            while (wakes.load() == before && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            EXPECT_GT(wakes.load(), before) << "round " << round;
            // Destroyed with the source added, while signals keep coming.
            queue.reset();
        }
    }
}

TEST(MainQueueConcurrency, ReplacingTheWakeUpWaitsForACallUnderWay) {
    TestClock clock;
    MainQueue queue(clock);
    std::promise<void> entered, gate;
    auto whenOpen = gate.get_future();
    int finished = 0; // plain: only the wait in setWakeUp orders the two threads
    queue.setWakeUp([&] {
        entered.set_value();
        whenOpen.wait();
        finished = 1;
    });
    std::jthread poster([&] { queue.post([] {}); });
    ASSERT_EQ(entered.get_future().wait_for(patience), std::future_status::ready);
    gate.set_value();
    queue.setWakeUp({});
    EXPECT_EQ(finished, 1);
}

TEST(MainQueueConcurrency, CancellingFromAnotherThreadWhileTheQueueRunsRunsAtMostOnce) {
    TestClock clock;
    MainQueue queue(clock);
    constexpr std::size_t items = 2000;
    std::vector<std::shared_ptr<DispatchWorkItem>> posted;
    std::vector<int> runs(items, 0);
    for (std::size_t i = 0; i < items; ++i) {
        posted.push_back(std::make_shared<DispatchWorkItem>([&runs, i] { ++runs[i]; }));
        queue.post(posted.back());
    }
    std::thread canceller([&] {
        for (auto& item : posted)
            item->cancel();
    });
    queue.runPending();
    canceller.join();
    // Everything is cancelled now: nothing is left to run or wait for.
    EXPECT_TRUE(queue.isEmpty());
    for (auto& item : posted)
        queue.post(item);
    EXPECT_EQ(queue.runPending(), 0u);
    for (std::size_t i = 0; i < items; ++i)
        EXPECT_LE(runs[i], 1) << i;
}
