// Window pictures asked for from many threads at once, with the cache going stale on the way and
// the object going while answers are still out.

#include "Helpers/System/ScreenCaptureThumbnails.h"

#include "Tests/Support/SimulatedDesktopHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace ferrow;
using namespace ferrow::testing;
namespace sim = platform::simulated;

namespace {

constexpr auto answerTimeout = std::chrono::seconds(30);
constexpr int callers = 4;
constexpr int requestsEach = 50;

// Counts completions, and the wrong ones: a picture where none can be, or none where one must be.
class Answers {
public:
    // Nothing: either will do.
    std::function<void(Thumbnail)> expecting(std::optional<bool> picture) {
        return [this, picture](Thumbnail image) {
            std::lock_guard lock(mutex_);
            ++count_;
            wrong_ += picture && (image != nullptr) != *picture;
            changed_.notify_all();
        };
    }

    bool waitFor(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, answerTimeout, [&] { return count_ >= count; });
    }

    int count() {
        std::lock_guard lock(mutex_);
        return count_;
    }

    int wrong() {
        std::lock_guard lock(mutex_);
        return wrong_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
    int wrong_ = 0;
};

class ThumbnailsConcurrencyTest : public ::testing::Test {
protected:
    ThumbnailsConcurrencyTest()
        : harness(sim::SceneBuilder()
                      .display("Main", {{0, 0}, {1440, 900}})
                      .app(501, "com.apple.Safari", "Safari")
                      .window({.number = 101})
                      .window({.number = 102})
                      .build()) {
        thumbnails.emplace(harness.desktop.services().permissions,
                           harness.desktop.services().screenCapture, harness.clock);
    }

    // Each caller asks for a listed window and for one that is not there, in turn.
    void askFromManyThreads(Answers& answers, bool checked = true) {
        std::vector<std::thread> threads;
        for (int caller = 0; caller < callers; ++caller)
            threads.emplace_back([&, caller] {
                for (int index = 0; index < requestsEach; ++index) {
                    const bool listed = (caller + index) % 2 == 0;
                    thumbnails->thumbnail(
                        listed ? 101 + index % 2 : 999, {64, 64},
                        answers.expecting(checked ? std::optional(listed) : std::nullopt));
                }
            });
        for (auto& thread : threads)
            thread.join();
    }

    SimulatedDesktopHarness harness;
    std::optional<ScreenCaptureThumbnails> thumbnails;
};

TEST_F(ThumbnailsConcurrencyTest, EveryCallerGetsItsOneAnswerWhileTheListGoesStale) {
    Answers answers;
    std::atomic<bool> done = false;
    std::thread ticking([&] {
        while (!done) {
            harness.clock.advance(platform::seconds(0.01));
            std::this_thread::yield();
        }
    });
    askFromManyThreads(answers);
    EXPECT_TRUE(answers.waitFor(callers * requestsEach));
    done = true;
    ticking.join();
    EXPECT_EQ(answers.count(), callers * requestsEach);
    EXPECT_EQ(answers.wrong(), 0);
}

TEST_F(ThumbnailsConcurrencyTest, GoingWithAnswersOutStillCompletesEveryRequest) {
    Answers answers;
    harness.desktop.screenCapture().holdAnswers();
    // Whether a picture still comes does not matter here, only that every request is answered.
    askFromManyThreads(answers, false);
    thumbnails.reset();
    harness.desktop.screenCapture().releaseAnswers();
    EXPECT_TRUE(answers.waitFor(callers * requestsEach));
    EXPECT_EQ(answers.count(), callers * requestsEach);
}

} // namespace
