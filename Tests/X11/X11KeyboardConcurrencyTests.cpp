// The keyboard's grab watchdog runs beside the thread that reads the connection and the main
// thread that takes and lets go the grab: nothing races, whichever of them comes first.

#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Tests/Support/XServer.h"
#include "Tests/X11/X11KeyboardTesting.h"
#include "X11/X11Keyboard.h"
#include "X11/XConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace ferrow;

namespace {

namespace et = platform::eventtap;
using platform::x11::X11Keyboard;
using platform::x11::XConnection;

et::CGEvent* countEvent(et::CGEventTapProxy, et::CGEventType, et::CGEvent* event, void* count) {
    ++*static_cast<int*>(count);
    return event;
}

class X11KeyboardConcurrency : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.failure();
        auto opened = XConnection::open(queue_);
        ASSERT_TRUE(opened.connection) << opened.reason;
        connection_ = std::move(opened.connection);
        keyboard_ = std::make_unique<X11Keyboard>(*connection_, queue_);
        tap_ = keyboard_->tapCreate(et::CGEventTapLocation::sessionEventTap,
                                    et::CGEventTapPlacement::tailAppendEventTap,
                                    et::CGEventTapOptions::defaultTap,
                                    et::CGEventMaskBit(et::CGEventType::keyDown) |
                                        et::CGEventMaskBit(et::CGEventType::keyUp),
                                    countEvent, &events_);
        ASSERT_TRUE(tap_);
        queue_.addSource(keyboard_->machPortCreateRunLoopSource(*tap_, 0));
    }
    void TearDown() override {
        keyboard_.reset();
        queue_.runPending();
        connection_.reset();
    }
    bool keyboardIsFree() { return !ferrow::testing::isKeyboardGrabbedElsewhere(*other_); }

    ferrow::testing::XServer server_{ferrow::testing::XServer::Options{.windowManager = false}};
    platform::ContinuousClock clock_;
    platform::MainQueue queue_{clock_};
    std::unique_ptr<XConnection> connection_;
    std::unique_ptr<XConnection> other_ = XConnection::open(queue_).connection;
    std::unique_ptr<X11Keyboard> keyboard_;
    std::optional<et::CFMachPortRef> tap_;
    int events_ = 0;
};

TEST_F(X11KeyboardConcurrency, KeysArriveWhileTheMainThreadTakesAndLetsGoTheGrab) {
    std::atomic<bool> stop{false};
    std::thread typist([&] {
        while (!stop.load())
            server_.run("xdotool key --delay 1 a b c d e f >/dev/null 2>&1");
    });
    for (int round = 0; round < 400; ++round) {
        keyboard_->tapEnable(*tap_, round % 4 != 3);
        queue_.runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop = true;
    typist.join();
    keyboard_->tapEnable(*tap_, false);
    EXPECT_GT(events_, 0);
}

TEST_F(X11KeyboardConcurrency, GrabLetGoByTheWatchdogMeetsTheMainThreadComingBack) {
    ASSERT_FALSE(keyboardIsFree());
    // The main thread stalls: no queue runs while a key waits.
    ASSERT_EQ(server_.run("xdotool key a"), 0);
    ASSERT_TRUE(
        ferrow::testing::waitUntil([&] { return keyboardIsFree(); }, std::chrono::seconds(3)));
    // Back, it lets go of the tap before it hears of the time-out, and takes it again.
    keyboard_->tapEnable(*tap_, false);
    keyboard_->tapEnable(*tap_, true);
    queue_.runPending();
    EXPECT_FALSE(keyboardIsFree());
    EXPECT_TRUE(keyboard_->tapIsEnabled(*tap_));
    // The keyboard goes while the watchdog of the new grab waits.
    ASSERT_EQ(server_.run("xdotool key b"), 0);
    keyboard_.reset();
    queue_.runPending();
    EXPECT_TRUE(keyboardIsFree());
}

} // namespace
