// A first run as a new user meets it: the real executable with a fresh data folder on a private
// X server whose openbox binds no keys, two real windows, and the keys typed through the server.
#include "Foundation/UserDefaults.h"
#include "Store/SettingsStore.h"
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

class OnboardingOnX : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = testing::viewTestXServer();
        if (!server_ || !server_->isRunning())
            GTEST_SKIP() << "no X server for the first-run test";
        x = std::make_unique<testing::XDesktopTools>(*server_);
        windows = testing::openThreeApps(clients, server_->display());
        ASSERT_EQ(windows.size(), 3u);
    }
    void TearDown() override {
        if (ferrow)
            testing::expectCleanStop(*ferrow);
    }

    void startFerrow() {
        ferrow = testing::startFerrow(home, server_->display());
        ASSERT_TRUE(testing::waitForInstanceLock(home / "data" / "com.ferrow.app"));
    }
    std::string onboardingWindow() const {
        auto text = server_->output("xdotool search --onlyvisible --name '^Welcome to Ferrow$'");
        return text.substr(0, text.find('\n'));
    }
    FerrowSettings storedSettings() const {
        platform::FileUserDefaults defaults(home / "config" / "com.ferrow.app" / "defaults.json");
        return SettingsStore(defaults).current();
    }
    // A quick tap, retried while the application may still be reading its windows.
    bool quickSwitchReaches(unsigned long from, unsigned long to) {
        return testing::waitUntil(
            [&] {
                x->activate(from);
                x->run("xdotool key --clearmodifiers alt+Tab");
                return testing::waitUntil([&] { return x->activeWindow() == to; }, 1s);
            },
            20s);
    }

    const testing::XServer* server_ = nullptr;
    std::unique_ptr<testing::XDesktopTools> x;
    testing::TemporaryDirectory home;
    std::vector<std::unique_ptr<testing::ChildProcess>> clients;
    std::vector<unsigned long> windows;
    std::unique_ptr<testing::ChildProcess> ferrow;
};

TEST_F(OnboardingOnX, AFirstRunEndsWithAWorkingAltTabAndIsNotShownAgain) {
    ASSERT_TRUE(x->activate(windows[0]));
    ASSERT_TRUE(x->activate(windows[1]));
    startFerrow();
    ASSERT_TRUE(testing::waitUntil([&] { return !onboardingWindow().empty(); }, 10s))
        << "a first run opens onboarding";
    const std::string onboarding = onboardingWindow();
    // Before it is finished no shortcut answers.
    ASSERT_EQ(x->run("xdotool windowactivate --sync " + onboarding), 0);
    std::this_thread::sleep_for(500ms);
    testing::XDesktopTools::screenshot(QStringLiteral("onboarding-x11-welcome"));

    // Return continues through welcome, features, permissions and setup; on the last step it
    // is "Get Started".
    for (int step = 0; step < 4; ++step) {
        ASSERT_EQ(x->run("xdotool key --window " + onboarding + " Return"), 0);
        std::this_thread::sleep_for(700ms);
    }
    testing::XDesktopTools::screenshot(QStringLiteral("onboarding-x11-complete"));
    EXPECT_FALSE(storedSettings().hasCompletedOnboarding) << "nothing is written before the end";
    ASSERT_EQ(x->run("xdotool key --window " + onboarding + " Return"), 0);
    ASSERT_TRUE(testing::waitUntil([&] { return onboardingWindow().empty(); }, 5s))
        << "Get Started closes the window";
    ASSERT_TRUE(testing::waitUntil([&] { return storedSettings().hasCompletedOnboarding; }, 5s));

    // At once, in the same process: a quick Alt-Tab goes back to the previous window.
    EXPECT_TRUE(quickSwitchReaches(windows[1], windows[0]));
    EXPECT_TRUE(quickSwitchReaches(windows[0], windows[1]));

    testing::expectCleanStop(*ferrow);
    ferrow.reset();
    startFerrow();
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(onboardingWindow().empty()) << "a second start opens no onboarding";
    EXPECT_TRUE(quickSwitchReaches(windows[1], windows[0]));
}

} // namespace
} // namespace ferrow
