/*
 * Drives the simulated screen capture service through its asynchronous calls and checks the
 * answers against one fixed scene. A request passes a completion to the service. The test thread
 * then blocks on a future until that completion has run, and receives both the result and the id
 * of the thread that delivered it. Changes to the scene go through the desktop, while failures and
 * holding of answers are set on the capture simulation itself, which also keeps a record of
 * requests. Each test builds its own harness, so none sees another's changes.
 */
#include "Tests/Support/SimulatedDesktopHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <variant>
#include <vector>

namespace ferrow::platform::simulated {
namespace {

namespace sc = screencapture;
using ferrow::testing::SimulatedDesktopHarness;

// Answers come on another thread; a generous wait keeps a slow machine from failing the test.
constexpr auto answerTimeout = std::chrono::seconds(10);

// One delivered answer. The result stays empty when nothing came in time, so reading it with
// value() then throws instead of passing off a default as an answer.
template <typename Result> struct Answered {
    std::optional<Result> result;
    std::thread::id thread;
};

// Calls `ask` with a completion and waits for its answer.
template <typename Result, typename Ask> Answered<Result> wait(Ask ask) {
    // The promise is shared because the completion can outlive this call: after a timeout the
    // function returns, yet a late answer may still set the value. Sharing also keeps the
    // completion copyable, which a captured std::promise would prevent.
    auto promise = std::make_shared<std::promise<Answered<Result>>>();
    auto future = promise->get_future();
    ask([promise](Result result) {
        promise->set_value({std::move(result), std::this_thread::get_id()});
    });
    if (future.wait_for(answerTimeout) != std::future_status::ready) {
        ADD_FAILURE() << "no answer";
        return {};
    }
    return future.get();
}

class ScreenCaptureTest : public ::testing::Test {
protected:
    // Each window stands for a listing case: 101 is plainly visible, 102 is minimised, 103 is only
    // on the second space, 201 belongs to a hidden app, 601 is in a raised layer on both spaces,
    // and 701 lies far below the rest as part of the desktop.
    ScreenCaptureTest()
        : harness(SceneBuilder()
                      .display("Main", {{0, 0}, {1440, 900}})
                      .spaces(2)
                      .app(501, "com.apple.Safari", "Safari")
                      .window({.number = 101, .frame = {{10, 20}, {800, 600}}})
                      .window({.number = 102, .isMinimized = true})
                      .window({.number = 103, .spaces = {2}})
                      .app({.pid = 502, .bundleIdentifier = "com.apple.mail", .isHidden = true})
                      .window({.number = 201, .colour = 0xFF336699})
                      .app({.pid = 600, .bundleIdentifier = "com.apple.controlcenter"})
                      .window({.number = 601, .layer = 25, .spaces = {1, 2}})
                      .app(700, "com.apple.finder", "Finder")
                      .window({.number = 701, .layer = -2147483623})
                      .build()) {}

    SimulatedScreenCapture& capture() { return harness.desktop.screenCapture(); }
    sc::ScreenCapture& service() { return harness.desktop.services().screenCapture; }

    Answered<sc::ShareableContentResult> list(bool excludingDesktop, bool onScreenOnly) {
        return wait<sc::ShareableContentResult>([&](auto completion) {
            service().getShareableContent(excludingDesktop, onScreenOnly, std::move(completion));
        });
    }

    // Gives the window numbers in the order the service lists them, since the tests compare order
    // too. An error answer yields an empty vector, while a missing answer throws.
    std::vector<WindowNumber> listedNumbers(bool excludingDesktop, bool onScreenOnly) {
        auto answer = list(excludingDesktop, onScreenOnly);
        std::vector<WindowNumber> numbers;
        if (auto content = std::get_if<sc::SCShareableContent>(&answer.result.value()))
            for (const auto& window : content->windows)
                numbers.push_back(window.windowID);
        return numbers;
    }

    // The filter's frame is left empty, so a capture must find its window by number and take its
    // size from the configuration.
    Answered<sc::CaptureResult> shoot(WindowNumber number, int width = 40, int height = 30) {
        return wait<sc::CaptureResult>([&](auto completion) {
            service().captureImage({{number, {}}}, {.width = width, .height = height},
                                   std::move(completion));
        });
    }

    // Tells an error from an image. An answer that never came throws here, so a timeout is not
    // mistaken for an expected failure.
    static bool failed(const Answered<sc::CaptureResult>& answer) {
        return std::holds_alternative<sc::SCError>(answer.result.value());
    }

    SimulatedDesktopHarness harness;
};

TEST_F(ScreenCaptureTest, ListsTheScenesWindowsWithTheDesktopAndOnScreenRules) {
    struct Row {
        bool excludingDesktop;
        bool onScreenOnly;
        std::vector<WindowNumber> expected;
    };
    // The two flags filter independently. Excluding the desktop drops 701, and on screen only
    // drops 102, 103 and 201, so both together leave 601 and 101. Window 601 comes first although
    // it was added late, because of its layer.
    const std::vector<Row> rows{
        {false, false, {601, 101, 102, 103, 201, 701}},
        {true, false, {601, 101, 102, 103, 201}},
        {false, true, {601, 101, 701}},
        {true, true, {601, 101}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(listedNumbers(row.excludingDesktop, row.onScreenOnly), row.expected)
            << "excluding desktop " << row.excludingDesktop << ", on screen only "
            << row.onScreenOnly;
}

TEST_F(ScreenCaptureTest, ListedWindowsCarryTheirFramesAndFollowTheModel) {
    harness.desktop.move(101, {300, 200});
    // The answer needs a name because the window list below is a reference into it.
    auto answer = list(true, false);
    const auto& windows = std::get<sc::SCShareableContent>(answer.result.value()).windows;
    ASSERT_FALSE(windows.empty());
    // Index 1 is window 101, as 601 is listed first. The move changes its origin from 10, 20 to
    // 300, 200 and keeps the size.
    EXPECT_EQ(windows[1], (sc::SCWindow{101, {{300, 200}, {800, 600}}}));

    harness.desktop.close(101);
    EXPECT_EQ(listedNumbers(true, false), (std::vector<WindowNumber>{601, 102, 103, 201}));
}

TEST_F(ScreenCaptureTest, CaptureFillsTheConfiguredSizeWithTheWindowsColour) {
    auto answer = shoot(201, 4, 3);
    auto image = std::get<std::shared_ptr<const cg::CGImage>>(answer.result.value());
    // A 4 by 3 capture holds 12 pixels, and each carries the scene's colour for window 201
    // unchanged.
    EXPECT_EQ(*image, (cg::CGImage{4, 3, std::vector<std::uint32_t>(12, 0xFF336699)}));
}

TEST_F(ScreenCaptureTest, AWindowWithoutAColourHasAStableOpaqueOneOfItsOwn) {
    // The colour must depend on the number and not on the title, so that renaming a window leaves
    // its captures alike. The top byte is alpha, hence the shift by 24 to check that it is opaque.
    const auto colour = SimulatedScreenCapture::colourOf({.number = 101});
    EXPECT_EQ(colour >> 24, 0xFFu);
    EXPECT_EQ(SimulatedScreenCapture::colourOf({.number = 101, .title = "Renamed"}), colour);
    EXPECT_NE(SimulatedScreenCapture::colourOf({.number = 102}), colour);
    auto image = std::get<std::shared_ptr<const cg::CGImage>>(shoot(101, 2, 2).result.value());
    EXPECT_EQ(image->pixels, std::vector<std::uint32_t>(4, colour));
}

TEST_F(ScreenCaptureTest, CapturesFailForChosenWindowsGoneWindowsAndUnusableSizes) {
    capture().setCaptureFails({101});
    harness.desktop.close(102);
    struct Row {
        WindowNumber window;
        int width;
        int height;
        bool fails;
    };
    // The first two rows fail because of the window: 101 was chosen to fail and 102 is closed.
    // Window 103 is off the current space and can still be captured, so its rows test the size
    // alone: zero and negative sides fail, maximumSide works and one more does not.
    const std::vector<Row> rows{
        {101, 40, 30, true},
        {102, 40, 30, true},
        {103, 40, 30, false},
        {103, 0, 30, true},
        {103, 40, -1, true},
        {103, SimulatedScreenCapture::maximumSide, 1, false},
        {103, SimulatedScreenCapture::maximumSide + 1, 1, true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(failed(shoot(row.window, row.width, row.height)), row.fails)
            << row.window << " at " << row.width << "x" << row.height;
}

TEST_F(ScreenCaptureTest, ListingFailsWhileAnErrorIsSet) {
    capture().setListingError(sc::SCError{"declined"});
    EXPECT_EQ(list(true, false).result.value(),
              sc::ShareableContentResult(sc::SCError{"declined"}));
    // The error stays in force for later listings until it is cleared.
    capture().setListingError(std::nullopt);
    EXPECT_FALSE(listedNumbers(true, false).empty());
}

TEST_F(ScreenCaptureTest, RecordsEveryListingAndCaptureAsAsked) {
    list(true, false);
    const sc::SCContentFilter filter{{201, {{1, 2}, {3, 4}}}};
    const sc::SCStreamConfiguration configuration{
        .width = 5, .height = 6, .showsCursor = false, .ignoreShadowsSingleWindow = true};
    wait<sc::CaptureResult>([&](auto completion) {
        service().captureImage(filter, configuration, std::move(completion));
    });
    list(false, true);
    // Listings and captures are recorded apart, each in order of request. The capture made between
    // the two listings therefore leaves no gap here, and its filter frame and flags must come back
    // exactly as passed.
    EXPECT_EQ(capture().listings(),
              (std::vector<SimulatedScreenCapture::Listing>{{true, false}, {false, true}}));
    EXPECT_EQ(capture().captures(),
              (std::vector<SimulatedScreenCapture::Capture>{{filter, configuration}}));
}

TEST_F(ScreenCaptureTest, AnswersOnAnotherThreadWithTheModelFree) {
    auto answer = wait<sc::CaptureResult>([&](auto completion) {
        service().captureImage({{101, {}}}, {.width = 1, .height = 1},
                               [this, completion](sc::CaptureResult result) {
                                   // Would wait for ever if the answer came under the model's lock.
                                   harness.desktop.scene();
                                   completion(std::move(result));
                               });
    });
    // This has to come before the thread check: an answer that timed out has a default thread id,
    // which differs from this thread's and would pass.
    ASSERT_TRUE(answer.result);
    EXPECT_NE(answer.thread, std::this_thread::get_id());
}

TEST_F(ScreenCaptureTest, HeldAnswersWaitForTheReleaseAndKeepTheirOrder) {
    // Holding starts before the requests, otherwise they could be answered at once.
    capture().holdAnswers();
    auto order = std::make_shared<std::vector<int>>();
    std::promise<void> both;
    service().getShareableContent(true, false, [order](auto) { order->push_back(1); });
    service().captureImage({{101, {}}}, {.width = 1, .height = 1}, [order, &both](auto) {
        order->push_back(2);
        both.set_value();
    });
    // Waiting until both answers are held makes the empty check meaningful; without it the list
    // might be empty just because the work had not got that far.
    ASSERT_TRUE(capture().waitForHeldAnswers(2, answerTimeout));
    EXPECT_TRUE(order->empty());
    capture().releaseAnswers();
    // The second completion sets this promise after its push, so once the future is ready the
    // vector can be read without a lock.
    ASSERT_EQ(both.get_future().wait_for(answerTimeout), std::future_status::ready);
    EXPECT_EQ(*order, (std::vector<int>{1, 2}));
}

} // namespace
} // namespace ferrow::platform::simulated
