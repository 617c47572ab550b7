// The panel as a user meets it: the real executable on a private X server with openbox, three
// real windows, and the keys typed through the server.
#include "Tests/Support/FerrowScene.h"
#include "Tests/Support/InstanceLockWait.h"
#include "Tests/Support/ViewTesting.h"
#include "Tests/Support/XServer.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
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
        testing::completeOnboarding(home);
        windows = testing::openThreeApps(clients, server_->display());
        ASSERT_EQ(windows.size(), 3u);
        ASSERT_TRUE(activate(windows[0]));
        ferrow = testing::startFerrow(home, server_->display());
        ASSERT_TRUE(holdsLock());
        ASSERT_TRUE(activate(windows[1]));
        ASSERT_TRUE(activate(windows[2]));
    }
    void TearDown() override {
        if (!ferrow)
            return;
        run("xdotool keyup alt");
        testing::expectCleanStop(*ferrow);
    }

    bool holdsLock() const {
        return testing::waitForInstanceLock(home / "data" / "com.ferrow.app");
    }
    int run(const std::string& command) const { return server_->run(command + " >/dev/null 2>&1"); }
    static std::string hex(unsigned long window) {
        std::ostringstream text;
        text << "0x" << std::hex << window;
        return text.str();
    }
    std::optional<unsigned long> activeWindow() const {
        auto text = server_->output("xprop -root _NET_ACTIVE_WINDOW");
        auto at = text.find("0x");
        if (at == std::string::npos)
            return std::nullopt;
        return std::stoul(text.substr(at), nullptr, 16);
    }
    bool activate(unsigned long window) const {
        return run("xdotool windowactivate --sync " + hex(window)) == 0 &&
               testing::waitUntil([&] { return activeWindow() == window; }, 5s);
    }
    bool panelVisible() const {
        return !server_->output("xdotool search --onlyvisible --name '^Ferrow Switcher$'").empty();
    }
    // Holds Alt and presses Tab until the panel shows: the shortcut is registered once the
    // application has read its windows, and a tap before that is retried.
    bool holdUntilPanel() {
        return testing::waitUntil(
            [&] {
                run("xdotool keydown alt key Tab");
                if (testing::waitUntil([&] { return panelVisible(); }, 1500ms))
                    return true;
                run("xdotool keyup alt");
                activate(windows[2]);
                return false;
            },
            20s);
    }
    void screenshot(const QString& name) {
        std::this_thread::sleep_for(400ms); // the glow fades in
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        QLabel label;
        label.setPixmap(QPixmap::fromImage(image));
        label.resize(image.size());
        testing::saveScreenshot(label, name);
    }

    const testing::XServer* server_ = nullptr;
    testing::TemporaryDirectory home;
    std::vector<std::unique_ptr<testing::ChildProcess>> clients;
    std::vector<unsigned long> windows;
    std::unique_ptr<testing::ChildProcess> ferrow;
};

TEST_F(FerrowPanelOnX, HoldingAltTabShowsThePanelTabStepsAndReleaseSwitches) {
    ASSERT_TRUE(holdUntilPanel());
    // Shown without taking the focus from the window in front.
    EXPECT_EQ(activeWindow(), windows[2]);
    screenshot(QStringLiteral("panel-x11-over-windows"));
    // The previous window is selected first; one more Tab steps to the one before it.
    ASSERT_EQ(run("xdotool key Tab"), 0);
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(run("xdotool keyup alt"), 0);
    EXPECT_TRUE(testing::waitUntil([&] { return activeWindow() == windows[0]; }, 5s));
    EXPECT_TRUE(testing::waitUntil([&] { return !panelVisible(); }, 5s));
}

TEST_F(FerrowPanelOnX, TypingInTheStickyPanelPicksAWindowByTitle) {
    ASSERT_TRUE(holdUntilPanel());
    // Slash keeps the panel open with its search field after Alt is let go.
    ASSERT_EQ(run("xdotool key slash"), 0);
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(run("xdotool keyup alt"), 0);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(panelVisible());
    ASSERT_EQ(run("xdotool type --delay 40 alpha"), 0);
    std::this_thread::sleep_for(300ms);
    screenshot(QStringLiteral("panel-x11-search"));
    ASSERT_EQ(run("xdotool key Return"), 0);
    EXPECT_TRUE(testing::waitUntil([&] { return activeWindow() == windows[0]; }, 5s));
    EXPECT_TRUE(testing::waitUntil([&] { return !panelVisible(); }, 5s));
}

} // namespace
} // namespace ferrow
