// Window pictures over the simulated desktop's screen capture: when the shareable content is
// listed, how the picture is sized, and what happens on the way when something fails.

#include "Helpers/System/ScreenCaptureThumbnails.h"

#include "Tests/Support/SimulatedDesktopHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace ferrow;
using namespace ferrow::testing;
namespace cf = platform::cf;
namespace sc = platform::screencapture;
namespace sim = platform::simulated;
using platform::seconds;

namespace {

// The completion comes on another thread; a generous wait keeps a slow machine from failing.
constexpr auto answerTimeout = std::chrono::seconds(10);
constexpr PixelSize square{400, 400};
// Colours window 201, and later an opened one, so that a picture can be traced to its window.
constexpr std::uint32_t mailColour = 0xFF336699;

// What a completion was given, and the thread it ran on.
struct Taken {
    Thumbnail image;
    std::thread::id thread;
};

class ThumbnailsTest : public ::testing::Test {
protected:
    // Window 102 is minimized and 103 is on the second space, so both are off screen. 201 is four
    // by three, which makes its scaled size easy to check.
    ThumbnailsTest()
        : harness(sim::SceneBuilder()
                      .display("Main", {{0, 0}, {1440, 900}})
                      .spaces(2)
                      .app(501, "com.apple.Safari", "Safari")
                      .window({.number = 101, .frame = {{0, 0}, {1600, 900}}})
                      .window({.number = 102, .isMinimized = true})
                      .window({.number = 103, .spaces = {2}})
                      .app(502, "com.apple.mail", "Mail")
                      .window({.number = 201, .frame = {{0, 0}, {800, 600}}, .colour = mailColour})
                      .build()) {
        thumbnails.emplace(harness.desktop.services().permissions,
                           harness.desktop.services().screenCapture, harness.clock);
    }

    // The promise is shared because a completion kept in a std::function must be copyable, and
    // std::promise can only be moved. It also has to outlive this call, as the answer comes later.
    std::future<Taken> request(WindowNumber window, PixelSize size = square) {
        auto promise = std::make_shared<std::promise<Taken>>();
        auto future = promise->get_future();
        thumbnails->thumbnail(window, size, [promise](Thumbnail image) {
            // A second call would throw here and end the test program.
            promise->set_value({std::move(image), std::this_thread::get_id()});
        });
        return future;
    }

    // Uses up the future, so it works once per request. A timeout and an answer without a picture
    // both return null; the added failure tells them apart.
    static Thumbnail received(std::future<Taken>& future) {
        if (future.wait_for(answerTimeout) != std::future_status::ready) {
            ADD_FAILURE() << "the completion was not called";
            return nullptr;
        }
        auto taken = future.get();
        EXPECT_NE(taken.thread, std::this_thread::get_id()) << "completed on the caller's thread";
        return taken.image;
    }

    Thumbnail take(WindowNumber window, PixelSize size = square) {
        auto future = request(window, size);
        return received(future);
    }

    sim::SimulatedScreenCapture& capture() { return harness.desktop.screenCapture(); }
    std::size_t listings() { return capture().listings().size(); }

    SimulatedDesktopHarness harness;
    // Optional so that a test can replace it or destroy it halfway. Declared after the harness
    // whose services it uses, so it goes first.
    std::optional<ScreenCaptureThumbnails> thumbnails;
};

TEST_F(ThumbnailsTest, WithoutScreenRecordingGivesNoneAndNeverCallsTheServiceOrAsks) {
    harness.desktop.setScreenRecording(false);
    EXPECT_FALSE(take(101));
    EXPECT_TRUE(capture().listings().empty());
    EXPECT_TRUE(capture().captures().empty());
    // A missing permission must not make the system prompt the user.
    EXPECT_EQ(harness.desktop.log().count("CGRequestScreenCaptureAccess"), 0u);
}

TEST_F(ThumbnailsTest, AWantedSizeThatIsNotFiniteAndPositiveGivesNone) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // One side is bad in each row and the other is fine, so checking just the width or just the
    // height would let some rows through.
    const std::vector<PixelSize> sizes{{nan, 400},       {400, nan}, {infinity, 400},
                                       {400, -infinity}, {0, 400},   {400, -1}};
    for (const auto& size : sizes)
        EXPECT_FALSE(take(101, size)) << size.width << "x" << size.height;
    EXPECT_TRUE(capture().listings().empty());
}

TEST_F(ThumbnailsTest, ListsOnceForAllRequestsOfTheNextTwoSeconds) {
    EXPECT_TRUE(take(101));
    // The list is asked for at 0 s, and the request at 1 s is served from it.
    harness.clock.advance(seconds(1));
    EXPECT_TRUE(take(201));
    EXPECT_EQ(listings(), 1u);
    // Three seconds after the listing, though only two after the last use of it.
    harness.clock.advance(seconds(2));
    EXPECT_TRUE(take(101));
    EXPECT_EQ(listings(), 2u);
    // Off-screen windows are listed too; desktop elements are not wanted.
    EXPECT_EQ(capture().listings().front(), (sim::SimulatedScreenCapture::Listing{true, false}));
}

TEST_F(ThumbnailsTest, AListServesForLessThanTwoSecondsExactly) {
    struct Row {
        // Seconds between the two requests, and the listings expected for both together. The limit
        // itself is outside: 1.999 gives one listing, 2 gives two.
        double after;
        std::size_t listings;
    };
    const std::vector<Row> rows{{0, 1}, {1.999, 1}, {2, 2}, {2.5, 2}};
    for (const auto& row : rows) {
        // A new object starts without a list, so no row profits from the one before. The fake's
        // record goes on growing, hence the difference from `before`.
        thumbnails.emplace(harness.desktop.services().permissions,
                           harness.desktop.services().screenCapture, harness.clock);
        const auto before = listings();
        EXPECT_TRUE(take(101));
        harness.clock.advance(seconds(row.after));
        EXPECT_TRUE(take(201));
        EXPECT_EQ(listings() - before, row.listings) << "after " << row.after << " s";
    }
}

TEST_F(ThumbnailsTest, TheListsAgeCountsFromWhenItWasAskedFor) {
    capture().holdAnswers();
    auto first = request(101);
    // The listing must have reached the service before the clock moves, or it could count as asked
    // for at 1.5 s.
    ASSERT_TRUE(capture().waitForHeldAnswers(1, answerTimeout));
    // Asked for at 0 s and answered at 1.5 s, the list is 2.2 s old at the next request, so a
    // second listing follows. Counted from the answer it would be 0.7 s old and still serve.
    harness.clock.advance(seconds(1.5));
    capture().releaseAnswers();
    EXPECT_TRUE(received(first));
    harness.clock.advance(seconds(0.7));
    EXPECT_TRUE(take(201));
    EXPECT_EQ(listings(), 2u);
}

TEST_F(ThumbnailsTest, AWindowMissingFromAFreshListIsListedAgainAndFound) {
    EXPECT_TRUE(take(101));
    // Opened after the listing, so the list lacks it. At 0.5 s that list is still fresh, which
    // leaves the missing window as the sole reason to list again.
    const auto opened = harness.desktop.openWindow({.pid = 502, .colour = mailColour});
    harness.clock.advance(seconds(0.5));
    auto image = take(opened);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels.front(), mailColour);
    EXPECT_EQ(listings(), 2u);

    // This window does not exist at all: one more listing, from two to three, and then the answer
    // is none instead of further tries.
    EXPECT_FALSE(take(999));
    EXPECT_EQ(listings(), 3u);
}

TEST_F(ThumbnailsTest, WindowsOffScreenArePicturedToo) {
    for (WindowNumber window : {102u, 103u})
        EXPECT_TRUE(take(window)) << window;
}

TEST_F(ThumbnailsTest, AFailedListingGivesNoneAndKeepsTheOldList) {
    EXPECT_TRUE(take(101));
    capture().setListingError(sc::SCError{"declined"});
    harness.clock.advance(seconds(0.5));
    // Asking for an unknown window forces a new listing while the old list is still fresh, and
    // that listing fails.
    EXPECT_FALSE(take(999));
    harness.clock.advance(seconds(1));
    // At 1.5 s the list from 0 s still serves. The count of two is the first listing and the
    // failed one; had the failure thrown the old list away, there would be a third.
    EXPECT_TRUE(take(201));
    EXPECT_EQ(listings(), 2u);
}

TEST_F(ThumbnailsTest, AFailedCaptureGivesNone) {
    EXPECT_TRUE(take(101));
    capture().setCaptureFails({201});
    EXPECT_FALSE(take(201));
    // Still in the list, but closed since.
    harness.desktop.close(101);
    EXPECT_FALSE(take(101));
    // The good capture, the one set to fail and the one of the closed window: the service was
    // asked in all three cases, so the closed window was not filtered out beforehand.
    EXPECT_EQ(capture().captures().size(), 3u);
}

TEST_F(ThumbnailsTest, ThePictureShowsTheWindowAtTheCapturedSize) {
    auto image = take(201, {40, 40});
    ASSERT_TRUE(image);
    // 800 by 600 in a 40 by 40 square is scaled by 0.05, the smaller of 40/800 and 40/600, which
    // gives 40 by 30, or 1200 pixels.
    EXPECT_EQ(*image,
              (platform::cg::CGImage{40, 30, std::vector<std::uint32_t>(1200, mailColour)}));
}

TEST_F(ThumbnailsTest, RequestsThatComeWhileAListIsAskedForShareIt) {
    capture().holdAnswers();
    auto first = request(101);
    ASSERT_TRUE(capture().waitForHeldAnswers(1, answerTimeout));
    // Both arrive while the listing is held back, when there is no finished list to use. Without
    // sharing, they would start listings of their own.
    auto second = request(201);
    auto third = request(101);
    capture().releaseAnswers();
    EXPECT_TRUE(received(first));
    EXPECT_TRUE(received(second));
    EXPECT_TRUE(received(third));
    EXPECT_EQ(listings(), 1u);
}

TEST_F(ThumbnailsTest, GoingWhileAListIsPendingCompletesWithNoneAndCapturesNothing) {
    capture().holdAnswers();
    auto pending = request(101);
    ASSERT_TRUE(capture().waitForHeldAnswers(1, answerTimeout));
    // The answer is released only after this returns, so destruction must not wait for it, or the
    // test would hang here.
    thumbnails.reset();
    capture().releaseAnswers();
    EXPECT_FALSE(received(pending));
    EXPECT_TRUE(capture().captures().empty());
}

TEST_F(ThumbnailsTest, GoingWhileACaptureIsPendingStillCompletes) {
    // Fills the list first, so that the answer held back below is the capture's and not a
    // listing's.
    EXPECT_TRUE(take(101));
    capture().holdAnswers();
    auto pending = request(101);
    ASSERT_TRUE(capture().waitForHeldAnswers(1, answerTimeout));
    thumbnails.reset();
    capture().releaseAnswers();
    // Either a picture or none is accepted; what counts is that the completion is called.
    EXPECT_EQ(pending.wait_for(answerTimeout), std::future_status::ready);
}

// Going from one of its own completions, where it cannot wait for its queue: what is queued
// behind must not reach the services, which may be gone by then.
TEST_F(ThumbnailsTest, RequestsQueuedBehindItsGoingCallNoService) {
    // `started` tells that the completion is running, `gate` keeps it there until the second
    // request is queued, and `gone` tells that the object has been destroyed.
    std::promise<void> started;
    std::promise<void> gate;
    // Shared because the completion captures it by copy, which a plain future does not allow.
    auto opened = gate.get_future().share();
    std::promise<void> gone;
    thumbnails->thumbnail(101, square, [&, opened](Thumbnail) {
        started.set_value();
        opened.wait();
        thumbnails.reset();
        gone.set_value();
    });
    ASSERT_EQ(started.get_future().wait_for(answerTimeout), std::future_status::ready);
    harness.clock.advance(seconds(3)); // so that it would have to list again
    auto behind = request(201);
    gate.set_value();
    ASSERT_EQ(gone.get_future().wait_for(answerTimeout), std::future_status::ready);
    EXPECT_FALSE(received(behind));
    // The one listing is that of the first request. The second would have needed its own, as the
    // list was 3 s old by then.
    EXPECT_EQ(listings(), 1u);
}

struct SizeRow {
    std::string name;
    cf::Size frame;
    PixelSize wanted;
    // Empty when no picture may come and no capture may be asked for.
    std::optional<std::pair<int, int>> captured;
};

class Sizing : public ThumbnailsTest, public ::testing::WithParamInterface<SizeRow> {};

TEST_P(Sizing, FitsTheWindowInsideTheWantedSize) {
    const auto& row = GetParam();
    const auto window = harness.desktop.openWindow({.pid = 501, .frame = {{0, 0}, row.frame}});
    auto image = take(window, row.wanted);
    const auto captures = capture().captures();
    if (!row.captured) {
        EXPECT_FALSE(image);
        EXPECT_TRUE(captures.empty());
        return;
    }
    ASSERT_TRUE(image);
    EXPECT_EQ(std::pair(image->width, image->height), *row.captured);
    ASSERT_EQ(captures.size(), 1u);
    // The opened window is captured by itself, with its frame as listed and not the scaled size.
    EXPECT_EQ(captures[0].filter.desktopIndependentWindow,
              (sc::SCWindow{window, {{0, 0}, row.frame}}));
    EXPECT_EQ(captures[0].configuration,
              (sc::SCStreamConfiguration{.width = row.captured->first,
                                         .height = row.captured->second,
                                         .showsCursor = false,
                                         .ignoreShadowsSingleWindow = true}));
}

// The scale is the smaller of the two ratios: Wide takes 400/1600, so 900 becomes 225.
// CutTowardsZero takes 0.9999, so 299.97 becomes 299 without rounding up. AtLeastOnePixel would
// come to 0.5 by 0.375 and is raised to 1 by 1. A window with a side of one point gives none,
// while 1.5 points is enough and doubles to 3.
INSTANTIATE_TEST_SUITE_P(
    Rows, Sizing,
    ::testing::Values(SizeRow{"Wide", {1600, 900}, square, std::pair(400, 225)},
                      SizeRow{"SmallIsScaledUp", {100, 50}, square, std::pair(400, 200)},
                      SizeRow{"Tall", {300, 600}, {400, 300}, std::pair(150, 300)},
                      SizeRow{"CutTowardsZero", {1000, 300}, {999.9, 999.9}, std::pair(999, 299)},
                      SizeRow{"AtLeastOnePixel", {800, 600}, {0.5, 0.5}, std::pair(1, 1)},
                      SizeRow{"OnePointWide", {1, 500}, square, std::nullopt},
                      SizeRow{"OnePointHigh", {500, 1}, square, std::nullopt},
                      SizeRow{"JustOverOnePoint", {1.5, 1.5}, {3, 3}, std::pair(3, 3)}),
    [](const auto& info) { return info.param.name; });

} // namespace
