// The real application on a private X server with openbox and two desktops, driven with the
// keys a user types: windows on the other desktop are reached, and Ferrow's own panel taking
// the keys changes nothing in the list.
#include "Tests/Support/FerrowScene.h"
#include "Tests/Support/InstanceLockWait.h"
#include "Tests/Support/XServer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ferrow {
namespace {

using namespace std::chrono_literals;

enum Window { alpha, beta, gamma };

// Alpha and beta on the first desktop, gamma on the second; Ferrow running and answering.
class FerrowOnTwoDesktops : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning()) << server.failure();
        testing::completeOnboarding(home);
        windows = testing::openThreeApps(clients, server.display());
        ASSERT_EQ(windows.size(), 3u);
        ASSERT_EQ(run("wmctrl -i -r " + hex(windows[gamma]) + " -t 1"), 0);
        ASSERT_TRUE(activate(windows[alpha]));
        ferrow = testing::startFerrow(home, server.display());
        ASSERT_TRUE(testing::waitForInstanceLock(home / "data" / "com.ferrow.app"));
        ASSERT_TRUE(answers());
    }
    void TearDown() override {
        if (!ferrow)
            return;
        run("xdotool keyup alt");
        testing::expectCleanStop(*ferrow);
    }

    bool answers() { return testing::answersAltTab(server); }

    int run(const std::string& command) const { return server.run(command + " >/dev/null 2>&1"); }
    // Several xdotool commands, a moment apart, as a person types them.
    void type(const std::vector<std::string>& steps) const {
        for (const auto& step : steps) {
            ASSERT_EQ(run("xdotool " + step), 0) << step;
            std::this_thread::sleep_for(200ms);
        }
    }
    static std::string hex(unsigned long window) {
        std::ostringstream text;
        text << "0x" << std::hex << window;
        return text.str();
    }
    // The value of a root property holding one number or window, as xprop shows it last.
    std::optional<unsigned long> rootNumber(const char* property) const {
        auto text = server.output(std::string("xprop -root ") + property);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
            text.pop_back();
        const auto at = text.find_last_of(' ');
        if (at == std::string::npos || at + 1 >= text.size() ||
            !std::isdigit(static_cast<unsigned char>(text[at + 1])))
            return std::nullopt;
        return std::stoul(text.substr(at + 1), nullptr, 0);
    }
    std::optional<unsigned long> activeWindow() const { return rootNumber("_NET_ACTIVE_WINDOW"); }
    std::optional<unsigned long> currentDesktop() const {
        return rootNumber("_NET_CURRENT_DESKTOP");
    }
    // xdotool goes to the window's desktop first.
    bool activate(unsigned long window) const {
        return run("xdotool windowactivate --sync " + hex(window)) == 0 &&
               testing::waitUntil([&] { return activeWindow() == window; }, 5s);
    }
    // The windows made active in turn, the last one ending in front; the application sees each.
    void visit(const std::vector<Window>& order) const {
        for (auto window : order) {
            ASSERT_TRUE(activate(windows[window]));
            std::this_thread::sleep_for(300ms); // the application hears of each, even when loaded
        }
    }
    bool panelVisible() const { return testing::panelVisible(server); }

    testing::XServer server;
    testing::TemporaryDirectory home;
    std::vector<std::unique_ptr<testing::ChildProcess>> clients;
    std::vector<unsigned long> windows;
    std::unique_ptr<testing::ChildProcess> ferrow;
};

// A way of choosing gamma on the other desktop: the visits that put it where the keys find it.
struct Way {
    const char* name;
    std::vector<Window> visits;
    std::vector<std::string> keys;
};

void PrintTo(const Way& way, std::ostream* out) {
    *out << way.name;
}

class FerrowReachesTheOtherDesktop : public FerrowOnTwoDesktops,
                                     public ::testing::WithParamInterface<Way> {};

TEST_P(FerrowReachesTheOtherDesktop, ChoosingItsWindowGoesToItsDesktopAndFocusesIt) {
    visit(GetParam().visits);
    ASSERT_EQ(currentDesktop(), 0u);
    type(GetParam().keys);
    EXPECT_TRUE(testing::waitUntil([&] { return activeWindow() == windows[gamma]; }, 5s))
        << "active " << hex(activeWindow().value_or(0)) << ", alpha " << hex(windows[alpha])
        << ", beta " << hex(windows[beta]) << ", gamma " << hex(windows[gamma]);
    EXPECT_EQ(currentDesktop(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FerrowReachesTheOtherDesktop,
    ::testing::Values(
        // Gamma was the window before beta: a quick tap goes back to it.
        Way{"QuickTap", {alpha, gamma, beta}, {"key alt+Tab"}},
        // Gamma is second in the list after alpha (beta, in front, is not listed): Tab steps past
        // alpha to it, or its number names it.
        Way{"Tab", {gamma, alpha, beta}, {"keydown alt key Tab", "key Tab", "keyup alt"}},
        Way{"NumberKey", {gamma, alpha, beta}, {"keydown alt key Tab", "key 2", "keyup alt"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The sticky panel takes the keys (it becomes the active window) without becoming the front
// window: gamma, in front, stays out of the list, so a search that every title matches finds
// beta first, not gamma listed again as the previous window.
TEST_F(FerrowOnTwoDesktops, TheStickyPanelTakingTheKeysLeavesTheListAsItWas) {
    visit({alpha, beta, gamma});
    type({"keydown alt key Tab", "key slash", "keyup alt"});
    ASSERT_TRUE(testing::waitUntil([&] { return panelVisible(); }));
    std::this_thread::sleep_for(500ms); // time for a changed front to reach the registry
    type({"type --delay 40 window", "key Return"});
    EXPECT_TRUE(testing::waitUntil([&] { return activeWindow() == windows[beta]; }, 5s))
        << "active " << hex(activeWindow().value_or(0)) << ", beta " << hex(windows[beta]);
    EXPECT_TRUE(testing::waitUntil([&] { return !panelVisible(); }));
}

} // namespace
} // namespace ferrow
