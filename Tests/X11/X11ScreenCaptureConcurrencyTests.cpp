// The capture service asked from several threads at once while the main thread hands out the
// connection's events: every request completes once, with the picture or the listing.

#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/XServer.h"
#include "X11/X11ScreenCapture.h"
#include "X11/XConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <vector>

using namespace ferrow;
namespace sc = platform::screencapture;

namespace {

TEST(X11ScreenCaptureConcurrencyTest, RequestsFromManyThreadsCompleteOnceEach) {
    ferrow::testing::XServer server;
    ASSERT_TRUE(server.isRunning()) << server.failure();
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    auto opened = platform::x11::XConnection::open(queue);
    ASSERT_TRUE(opened.connection) << opened.reason;
    auto& x = *opened.connection;
    ferrow::testing::ChildProcess client(
        FERROW_PROGRAM_XClient, {"--window", "--geometry", "160x90+40+40", "--fill", "C08040"}, {});
    // The client prints its window number, in decimal, as its first line.
    const auto window = static_cast<xcb_window_t>(std::stoul(client.readOutputLine()));
    // Both conditions matter before the threads start: the listing is expected to contain the
    // window, and the capture needs it on screen.
    ASSERT_TRUE(ferrow::testing::waitUntil([&] {
        auto list = x.windows(x.root(), x.atom("_NET_CLIENT_LIST"));
        auto attributes = x.reply(xcb_get_window_attributes_reply,
                                  xcb_get_window_attributes(x.connection(), window));
        return list && std::find(list->begin(), list->end(), window) != list->end() && attributes &&
               attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }));

    constexpr int threads = 4;
    constexpr int requestsPerThread = 10;
    // Each turn of the loop asks for one picture and one listing: 4 x 10 x 2 = 80 completions.
    constexpr int expected = threads * requestsPerThread * 2;
    // Atomic, because completions may run on another thread while the main thread polls. The
    // counters are declared outside the block below, so they outlive the service that reports into
    // them.
    std::atomic<int> completions = 0;
    std::atomic<int> pictures = 0;
    std::atomic<int> listingsWithTheWindow = 0;
    {
        platform::x11::X11ScreenCapture capture(x);
        std::vector<std::thread> askers;
        for (int t = 0; t < threads; ++t)
            askers.emplace_back([&] {
                for (int i = 0; i < requestsPerThread; ++i) {
                    capture.captureImage(
                        {{window, {}}}, {.width = 32, .height = 18}, [&](sc::CaptureResult result) {
                            auto image =
                                std::get_if<std::shared_ptr<const platform::cg::CGImage>>(&result);
                            // An error leaves the pointer null. It still counts as a completion
                            // but not as a picture, so the totals tell a failed request from a
                            // lost one.
                            if (image && (*image)->pixels.front() == 0xFFC08040)
                                ++pictures;
                            // Raised last, after the result has been judged: once the main thread
                            // reads the full count, the other two counters are final.
                            ++completions;
                        });
                    capture.getShareableContent(
                        true, false, [&](sc::ShareableContentResult result) {
                            auto content = std::get_if<sc::SCShareableContent>(&result);
                            if (content &&
                                std::any_of(
                                    content->windows.begin(), content->windows.end(),
                                    [&](const sc::SCWindow& w) { return w.windowID == window; }))
                                ++listingsWithTheWindow;
                            ++completions;
                        });
                }
            });
        // The main thread keeps handing out events meanwhile, as the application's loop does.
        EXPECT_TRUE(ferrow::testing::waitUntil(
            [&] {
                // Events are handed out inside the polled condition, so this goes on for as long
                // as answers are awaited.
                x.dispatchEvents();
                return completions.load() == expected;
            },
            std::chrono::seconds(30)));
        // Joined even when the wait above timed out, which is why that check is not fatal:
        // destroying a thread that is still joinable ends the program. The joins also make sure
        // that no thread uses the service once it is destroyed.
        for (auto& asker : askers)
            asker.join();
    }
    // The service is gone: nothing further can arrive.
    EXPECT_EQ(completions.load(), expected);
    // 4 x 10 = 40 of each kind, so no request may have ended in an error or a wrong colour.
    EXPECT_EQ(pictures.load(), threads * requestsPerThread);
    EXPECT_EQ(listingsWithTheWindow.load(), threads * requestsPerThread);
}

} // namespace
