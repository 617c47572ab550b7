#include "Foundation/DispatchQueue.h"
#include "Foundation/MainQueue.h"
#include "Helpers/System/AXElementStore.h"
#include "Helpers/System/PrivateAPI.h"
#include "Helpers/System/SystemWindowActing.h"
#include "Helpers/System/SystemWindowFocusing.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/XServer.h"
#include "X11/X11Desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ferrow {
namespace {

using platform::x11::X11Desktop;
using testing::XServer;

// Two apps on a private desktop: A with windows a1 and a2, then B with b1, which was opened
// last and so is in front. The adapters run on queues of their own; the main queue runs while a
// test waits, as the application's loop would.
class X11WindowControlTest : public ::testing::Test {
protected:
    // The desktop comes first because the private API, the services and the adapters are built
    // from it. A failed ASSERT skips the test body, but gtest still calls TearDown, whose resets
    // accept members that were never filled.
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.failure();
        auto opened = X11Desktop::open(queue_);
        ASSERT_TRUE(opened.desktop) << opened.reason;
        desktop_ = std::move(opened.desktop);
        api_ = std::make_unique<PrivateAPI>(desktop_->symbols(), true);
        auto services = desktop_->services();
        focusing_ = std::make_unique<SystemWindowFocusing>(
            store_, services.workspace, services.accessibility, *api_, adapterQueue_);
        acting_ = std::make_unique<SystemWindowActing>(store_, services.workspace,
                                                       services.accessibility, adapterQueue_);

        // The pointers stand in the order of the --window arguments. B is started after A has
        // reported both of its windows, which makes b1 the newest.
        appA_ = launch({"--window", "--title", "a1", "--window", "--title", "a2"}, {&a1_, &a2_});
        appB_ = launch({"--window", "--title", "b1"}, {&b1_});
        // Comparing the whole list proves that the manager has taken all three windows and fixes
        // the order from which the stacking tests start.
        ASSERT_TRUE(runUntil([&] {
            return frontFirst() == std::vector{b1_, a2_, a1_};
        })) << "the manager did not stack the new windows";
    }
    void TearDown() override {
        // Queued jobs reach the adapters and the desktop.
        adapterQueue_.sync([] {});
        // What uses the desktop goes before it: the adapters first, then the private API they were
        // given, and the desktop last.
        acting_.reset();
        focusing_.reset();
        appA_.reset();
        appB_.reset();
        api_.reset();
        desktop_.reset();
    }

    // Reads one line of the client's output for each pointer, in order, so {&a1_, &a2_} takes the
    // first line into a1_ and the second into a2_. The number of pointers must match the windows
    // asked for, and std::stoul throws on a line that does not start with a number. Each window is
    // stored under an element made of its process and id.
    std::unique_ptr<testing::ChildProcess> launch(std::vector<std::string> arguments,
                                                  std::vector<xcb_window_t*> windows) {
        auto app = std::make_unique<testing::ChildProcess>(
            FERROW_PROGRAM_XClient, arguments,
            std::map<std::string, std::string>{{"DISPLAY", server_.display()}});
        for (auto window : windows) {
            *window = static_cast<xcb_window_t>(std::stoul(app->readOutputLine()));
            store_.store(platform::ax::AXUIElement(app->pid(), *window), *window, app->pid());
        }
        return app;
    }
    pid_t pidA() const { return appA_->pid(); }
    pid_t pidB() const { return appB_->pid(); }

    // Runs the pending main-queue work before each check; a condition that depends on such work
    // would otherwise wait in vain.
    bool runUntil(const std::function<bool()>& condition) {
        return testing::waitUntil([&] {
            queue_.runPending();
            return condition();
        });
    }
    std::vector<xcb_window_t> frontFirst() { return desktop_->clients().stackingFrontFirst(); }
    // An empty answer compares unequal to every window, so active() == a1_ is simply false while
    // nothing is active.
    std::optional<xcb_window_t> active() { return desktop_->clients().activeWindow(); }
    bool isHidden(xcb_window_t window) {
        return desktop_->clients().isHidden(desktop_->clients().facts(window));
    }
    // Goes by the manager's client list. A minimised window still counts: the Minimize row expects
    // a2 to be both listed and hidden.
    bool exists(xcb_window_t window) {
        auto clients = desktop_->clients().clientList();
        return std::ranges::find(clients, window) != clients.end();
    }
    // Returns once the window is hidden, so that the caller's next step starts from a settled
    // state. A failed ASSERT here leaves this helper, not the test that called it.
    void minimize(xcb_window_t window, pid_t pid) {
        acting_->perform(WindowAction::minimize, window, pid);
        ASSERT_TRUE(runUntil([&] { return isHidden(window); }));
    }

    // Members are initialised in the order they are declared, so the clock must stand before the
    // queue built from it.
    platform::ContinuousClock clock_;
    platform::MainQueue queue_{clock_};
    platform::SerialDispatchQueue adapterQueue_{"com.ferrow.tests.x11"};
    XServer server_;
    std::unique_ptr<X11Desktop> desktop_;
    AXElementStore store_;
    std::unique_ptr<PrivateAPI> api_;
    std::unique_ptr<SystemWindowFocusing> focusing_;
    std::unique_ptr<SystemWindowActing> acting_;
    std::unique_ptr<testing::ChildProcess> appA_, appB_;
    xcb_window_t a1_ = 0, a2_ = 0, b1_ = 0;
};

TEST_F(X11WindowControlTest, FocusingOnlyThisWindowRaisesItAlone) {
    // With true, a1 moves alone: b1, a2, a1 becomes a1, b1, a2, and a2 stays below b1.
    focusing_->focus(a1_, pidA(), true);
    EXPECT_TRUE(runUntil([&] { return active() == a1_; }));
    EXPECT_TRUE(runUntil([&] { return frontFirst() == std::vector{a1_, b1_, a2_}; }));
}

TEST_F(X11WindowControlTest, FocusingWithAllWindowsBringsTheAppsWindowsOverTheOthers) {
    // With false, a2 passes b1 as well, but the focused a1 ends on top: b1, a2, a1 becomes a1, a2,
    // b1.
    focusing_->focus(a1_, pidA(), false);
    EXPECT_TRUE(runUntil([&] { return active() == a1_; }));
    EXPECT_TRUE(runUntil([&] { return frontFirst() == std::vector{a1_, a2_, b1_}; }));
}

TEST_F(X11WindowControlTest, FocusingAMinimisedWindowRestoresIt) {
    minimize(a1_, pidA());
    focusing_->focus(a1_, pidA(), true);
    EXPECT_TRUE(runUntil([&] { return !isHidden(a1_) && active() == a1_; }));
}

TEST_F(X11WindowControlTest, ActivatingAHiddenAppShowsItsWindows) {
    // The call names a1, yet a2 must be hidden too, since the action concerns the whole app.
    acting_->perform(WindowAction::hideApp, a1_, pidA());
    ASSERT_TRUE(runUntil([&] { return isHidden(a1_) && isHidden(a2_); }));

    // Only the process is named here, so either of its windows may become the active one.
    focusing_->activate(pidA());
    EXPECT_TRUE(runUntil([&] {
        const auto front = active();
        return !isHidden(a1_) && !isHidden(a2_) && (front == a1_ || front == a2_);
    }));
}

// Windows are given by index because the table is built before any client has started and no ids
// exist yet.
struct ActionRow {
    std::string name;
    WindowAction action;
    // Which window of the scene the action names: 0 a1, 1 a2, 2 b1.
    int window;
    // The windows hidden and those gone afterwards; the others stay as they were.
    std::vector<int> hidden;
    std::vector<int> gone;
};

class X11WindowActionTest : public X11WindowControlTest,
                            public ::testing::WithParamInterface<ActionRow> {
protected:
    // The index must be 0, 1 or 2, as operator[] does not check it.
    xcb_window_t window(int index) const { return std::vector{a1_, a2_, b1_}[index]; }
    pid_t owner(int index) const { return index < 2 ? pidA() : pidB(); }
};

TEST_P(X11WindowActionTest, ActionReachesTheWindowsItConcerns) {
    const auto& row = GetParam();
    acting_->perform(row.action, window(row.window), owner(row.window));

    // The whole scene must match in one pass. For HideApp, indexes 0 and 1 must be listed and
    // hidden, and index 2 listed and visible. For Close, index 2 must have left the list, and its
    // hidden state is not asked for.
    EXPECT_TRUE(runUntil([&] {
        for (int index = 0; index < 3; ++index) {
            const bool gone = std::ranges::count(row.gone, index) != 0;
            if (exists(window(index)) == gone)
                return false;
            if (!gone && isHidden(window(index)) != (std::ranges::count(row.hidden, index) != 0))
                return false;
        }
        return true;
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Actions, X11WindowActionTest,
    ::testing::Values(ActionRow{"Minimize", WindowAction::minimize, 1, {1}, {}},
                      ActionRow{"Close", WindowAction::close, 2, {}, {2}},
                      ActionRow{"HideApp", WindowAction::hideApp, 0, {0, 1}, {}},
                      ActionRow{"QuitApp", WindowAction::quitApp, 0, {}, {0, 1}}),
    [](const auto& info) { return info.param.name; });

// The settable attributes and actions of the accessibility stand-in, beneath the adapters.
TEST_F(X11WindowControlTest, MinimizedSetFalseRestoresTheWindow) {
    // Without the wait inside minimize, the last check could pass before a2 was ever hidden.
    minimize(a2_, pidA());
    auto& accessibility = desktop_->services().accessibility;
    EXPECT_EQ(accessibility.setAttributeValue(platform::ax::AXUIElement(pidA(), a2_),
                                              platform::ax::names::minimized,
                                              platform::cf::Value(false)),
              platform::ax::AXError::success);
    EXPECT_TRUE(runUntil([&] { return !isHidden(a2_); }));
}

TEST_F(X11WindowControlTest, CloseButtonPressedClosesItsWindow) {
    namespace ax = platform::ax;
    auto& accessibility = desktop_->services().accessibility;
    platform::cf::Value button;
    ASSERT_EQ(accessibility.copyAttributeValue(ax::AXUIElement(pidB(), b1_), ax::names::closeButton,
                                               button),
              ax::AXError::success);
    // Guards the dereferences below, which need the value to hold an element.
    ASSERT_TRUE(button.as<ax::AXUIElement>());
    // A button is no window: it cannot be raised.
    EXPECT_EQ(accessibility.performAction(*button.as<ax::AXUIElement>(), ax::names::raise),
              ax::AXError::actionUnsupported);
    // The press comes after the refused raise because it closes b1, the window the button belongs
    // to.
    EXPECT_EQ(accessibility.performAction(*button.as<ax::AXUIElement>(), ax::names::press),
              ax::AXError::success);
    EXPECT_TRUE(runUntil([&] { return !exists(b1_); }));
}

struct RefusedRow {
    std::string name;
    bool otherPid;
    std::string attribute;
    platform::cf::Value value;
    platform::ax::AXError error;
};

class X11RefusedSetTest : public X11WindowControlTest,
                          public ::testing::WithParamInterface<RefusedRow> {};

TEST_P(X11RefusedSetTest, SetIsRefusedAndChangesNothing) {
    const auto& row = GetParam();
    auto& accessibility = desktop_->services().accessibility;
    // With otherPid the element pairs A's window with B's process: the window exists, but the
    // owner is wrong.
    const platform::ax::AXUIElement element(row.otherPid ? pidB() : pidA(), a1_);
    EXPECT_EQ(accessibility.setAttributeValue(element, row.attribute, row.value), row.error);
    // Lets work that the set may have queued run first; a1 starts visible, so a hidden a1 would
    // show that the refused write took effect.
    queue_.runPending();
    EXPECT_FALSE(isHidden(a1_));
}

// Each row breaks one thing: a number where a boolean belongs, the wrong process, or an attribute
// that cannot be set.
INSTANTIATE_TEST_SUITE_P(
    Refusals, X11RefusedSetTest,
    ::testing::Values(RefusedRow{"WrongType", false, platform::ax::names::minimized,
                                 platform::cf::Value(1), platform::ax::AXError::illegalArgument},
                      RefusedRow{"AnotherAppsWindow", true, platform::ax::names::minimized,
                                 platform::cf::Value(true),
                                 platform::ax::AXError::invalidUIElement},
                      RefusedRow{"ReadOnlyAttribute", false, platform::ax::names::title,
                                 platform::cf::Value("renamed"),
                                 platform::ax::AXError::attributeUnsupported}),
    [](const auto& info) { return info.param.name; });

// a1 is moved to the second desktop; focusing it goes there, whichever way it is brought forward.
class X11OtherDesktopFocusTest : public X11WindowControlTest,
                                 public ::testing::WithParamInterface<bool> {};

TEST_P(X11OtherDesktopFocusTest, FocusingAWindowOnAnotherDesktopGoesToItsDesktop) {
    // wmctrl counts desktops from 0, so -t 1 is the second; -i makes it take the window as a
    // number.
    ASSERT_EQ(server_.run("wmctrl -i -r " + std::to_string(a1_) + " -t 1"), 0);
    ASSERT_TRUE(runUntil([&] { return desktop_->clients().facts(a1_).desktop == 1u; }));
    // Moving the window must not have switched the view, so that a later change to 1 comes from
    // the focusing.
    ASSERT_EQ(desktop_->clients().currentDesktop(), 0u);

    focusing_->focus(a1_, pidA(), GetParam());
    EXPECT_TRUE(runUntil([&] { return active() == a1_; }));
    EXPECT_EQ(desktop_->clients().currentDesktop(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, X11OtherDesktopFocusTest, ::testing::Bool(), [](const auto& info) {
    return info.param ? std::string("OnlyThisWindow") : std::string("WithAllWindows");
});

} // namespace
} // namespace ferrow
