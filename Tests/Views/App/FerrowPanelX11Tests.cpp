// The panel as a user meets it: the real executable on a private X server with openbox, three
// real windows, and the keys typed through the server.
#include "Tests/Support/FerrowScene.h"
#include "Tests/Support/InstanceLockWait.h"
#include "Tests/Support/ViewTesting.h"
#include "Tests/Support/XDesktopTools.h"
#include "Tests/Support/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

FERROW_VIEW_TESTS_NEED_X_SERVER();

namespace ferrow {
namespace {

using namespace std::chrono_literals;

class FerrowPanelOnX : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = testing::viewTestXServer();
        if (!server_ || !server_->isRunning())
            GTEST_SKIP() << "no X server for the panel tests";
        x = std::make_unique<testing::XDesktopTools>(*server_);
        testing::completeOnboarding(home);
        windows = testing::openThreeApps(clients, server_->display());
        ASSERT_EQ(windows.size(), 3u);
        ASSERT_TRUE(x->activate(windows[0]));
        ferrow = testing::startFerrow(home, server_->display());
        ASSERT_TRUE(holdsLock());
        ASSERT_TRUE(x->activate(windows[1]));
        ASSERT_TRUE(x->activate(windows[2]));
    }
    void TearDown() override {
        if (!ferrow)
            return;
        x->run("xdotool keyup alt");
        testing::expectCleanStop(*ferrow);
    }

    bool holdsLock() const {
        return testing::waitForInstanceLock(home / "data" / "com.ferrow.app");
    }
    bool panelVisible() const {
        return !server_->output("xdotool search --onlyvisible --name '^Ferrow Switcher$'").empty();
    }
    // Holds Alt and presses Tab until the panel shows: the shortcut is registered once the
    // application has read its windows, and a tap before that is retried.
    bool holdUntilPanel() {
        return testing::waitUntil(
            [&] {
                x->run("xdotool keydown alt key Tab");
                if (testing::waitUntil([&] { return panelVisible(); }, 1500ms))
                    return true;
                x->run("xdotool keyup alt");
                x->activate(windows[2]);
                return false;
            },
            20s);
    }
    void screenshot(const QString& name) {
        std::this_thread::sleep_for(400ms); // the glow fades in
        testing::XDesktopTools::screenshot(name);
    }

    const testing::XServer* server_ = nullptr;
    std::unique_ptr<testing::XDesktopTools> x;
    testing::TemporaryDirectory home;
    std::vector<std::unique_ptr<testing::ChildProcess>> clients;
    std::vector<unsigned long> windows;
    std::unique_ptr<testing::ChildProcess> ferrow;
};

TEST_F(FerrowPanelOnX, HoldingAltTabShowsThePanelTabStepsAndReleaseSwitches) {
    ASSERT_TRUE(holdUntilPanel());
    // Shown without taking the focus from the window in front.
    EXPECT_EQ(x->activeWindow(), windows[2]);
    screenshot(QStringLiteral("panel-x11-over-windows"));
    // The previous window is selected first; one more Tab steps to the one before it.
    ASSERT_EQ(x->run("xdotool key Tab"), 0);
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(x->run("xdotool keyup alt"), 0);
    EXPECT_TRUE(testing::waitUntil([&] { return x->activeWindow() == windows[0]; }, 5s));
    EXPECT_TRUE(testing::waitUntil([&] { return !panelVisible(); }, 5s));
}

TEST_F(FerrowPanelOnX, TypingInTheStickyPanelPicksAWindowByTitle) {
    ASSERT_TRUE(holdUntilPanel());
    // Slash keeps the panel open with its search field after Alt is let go.
    ASSERT_EQ(x->run("xdotool key slash"), 0);
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(x->run("xdotool keyup alt"), 0);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(panelVisible());
    ASSERT_EQ(x->run("xdotool type --delay 40 alpha"), 0);
    std::this_thread::sleep_for(300ms);
    screenshot(QStringLiteral("panel-x11-search"));
    ASSERT_EQ(x->run("xdotool key Return"), 0);
    EXPECT_TRUE(testing::waitUntil([&] { return x->activeWindow() == windows[0]; }, 5s));
    EXPECT_TRUE(testing::waitUntil([&] { return !panelVisible(); }, 5s));
}

} // namespace
} // namespace ferrow
