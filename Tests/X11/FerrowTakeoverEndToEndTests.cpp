// The real application over openbox's own Alt-Tab: it answers Alt-Tab once it has taken the
// binding over, and openbox has it back when Ferrow quits, when Ferrow is killed (its guard) and,
// when both are killed, at the next start.
#include "Tests/Support/FerrowScene.h"
#include "Tests/Support/InstanceLockWait.h"
#include "Tests/Support/OpenboxHome.h"
#include "Tests/Support/XServer.h"
#include "X11/ManagerConnection.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace ferrow {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

std::string readText(const stdfs::path& path) {
    return testing::readFileText(path);
}

// The guard Ferrow started for itself: "--guard <pid>" on its command line.
std::optional<pid_t> guardOf(pid_t ferrow) {
    const std::string wanted = std::string("--guard") + '\0' + std::to_string(ferrow) + '\0';
    for (const auto& entry : stdfs::directory_iterator("/proc")) {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (readText(entry.path() / "cmdline").find(wanted) != std::string::npos)
            return static_cast<pid_t>(std::stoi(name));
    }
    return std::nullopt;
}

struct Setup {
    const char* name;
    bool usersFile;
};

void PrintTo(const Setup& setup, std::ostream* out) {
    *out << setup.name;
}

class FerrowOverOpenbox : public ::testing::TestWithParam<Setup> {
protected:
    FerrowOverOpenbox()
        : config_(GetParam().usersFile), server_({.defaultWindowManagerConfiguration = true}) {}

    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.failure();
        probe_ = platform::x11::ManagerConnection::open(server_.display().c_str());
        ASSERT_TRUE(probe_);
        ASSERT_TRUE(probe_->waitForManager(5s));
        ASSERT_TRUE(testing::waitUntil([&] { return openboxHoldsAltTab(); }));
        before_ = readText(config_.rcFile());
        testing::completeOnboarding(config_.home());
        windows_ = testing::openThreeApps(clients_, server_.display());
        ASSERT_EQ(windows_.size(), 3u);
    }
    void TearDown() override {
        run("xdotool keyup alt");
        if (ferrow_) {
            if (auto guard = guardOf(ferrow_->pid()))
                ::kill(*guard, SIGKILL);
        }
    }

    void start() {
        ferrow_ = testing::startFerrow(config_.home(), server_.display());
        ASSERT_TRUE(testing::waitForInstanceLock(config_.home() / "data" / "com.ferrow.app"));
    }
    // Set up, it takes Alt-Tab over at once: before that openbox's own switcher would answer
    // (and hold the keyboard, which reads as secure input).
    void startAndTakeOver() {
        start();
        ASSERT_TRUE(testing::waitUntil([&] { return stdfs::exists(record()); }, 20s));
        ASSERT_TRUE(testing::waitUntil([&] { return !openboxBindsAltTab(); }, 5s));
    }
    bool openboxBindsAltTab() const {
        const auto file = stdfs::exists(config_.rcFile()) ? config_.rcFile()
                                                          : stdfs::path("/etc/xdg/openbox/rc.xml");
        return readText(file).find("key=\"A-Tab\"") != std::string::npos;
    }
    bool answers() { return testing::answersAltTab(server_); }
    bool openboxHoldsAltTab() { return probe_->isKeyHeld(0xff09, XCB_MOD_MASK_1) == true; }
    // openbox's file as it was and its own grab back. The record goes once the binding is
    // back, so only then is the grab probed: a probe that held the key for a moment while
    // openbox grabs it again would keep it from openbox.
    bool givenBack(std::chrono::milliseconds within) {
        return testing::waitUntil(
            [&] {
                return !stdfs::exists(record()) && readText(config_.rcFile()) == before_ &&
                       openboxHoldsAltTab();
            },
            within);
    }
    stdfs::path record() const {
        return config_.home() / "data" / "com.ferrow.app" / "system-switcher-openbox.json";
    }
    bool panelVisible() const { return testing::panelVisible(server_); }
    int run(const std::string& command) const { return server_.run(command + " >/dev/null 2>&1"); }
    std::optional<unsigned long> activeWindow() const {
        auto text = server_.output("xdotool getactivewindow");
        if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
            return std::nullopt;
        return std::stoul(text);
    }
    bool activate(unsigned long window) const {
        return run("xdotool windowactivate --sync " + std::to_string(window)) == 0 &&
               testing::waitUntil([&] { return activeWindow() == window; });
    }

    testing::OpenboxHome config_;
    testing::XServer server_;
    std::unique_ptr<platform::x11::ManagerConnection> probe_;
    std::string before_;
    std::vector<std::unique_ptr<testing::ChildProcess>> clients_;
    std::vector<unsigned long> windows_;
    std::unique_ptr<testing::ChildProcess> ferrow_;
};

TEST_P(FerrowOverOpenbox, AltTabSwitchesRealWindowsAndQuitLeavesTheDesktopAsItWas) {
    startAndTakeOver();
    ASSERT_TRUE(answers()) << "Ferrow's Alt-Tab, not openbox's";
    EXPECT_TRUE(stdfs::exists(record()));

    ASSERT_TRUE(activate(windows_[0]));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(activate(windows_[1]));
    std::this_thread::sleep_for(300ms);
    // Hold, Tab, release: the previous window comes to the front.
    ASSERT_EQ(run("xdotool keydown alt key Tab"), 0);
    ASSERT_TRUE(testing::waitUntil([&] { return panelVisible(); }));
    ASSERT_EQ(run("xdotool keyup alt"), 0);
    EXPECT_TRUE(testing::waitUntil([&] { return activeWindow() == windows_[0]; }));

    testing::expectCleanStop(*ferrow_);
    EXPECT_TRUE(givenBack(2s)) << "byte for byte, with openbox's grab back";
}

TEST_P(FerrowOverOpenbox, AfterAKillTheGuardGivesAltTabBackWithinASecond) {
    startAndTakeOver();
    ASSERT_TRUE(answers());
    ASSERT_TRUE(testing::waitUntil([&] { return guardOf(ferrow_->pid()).has_value(); }));
    ferrow_->kill(SIGKILL);
    ferrow_->wait();
    EXPECT_TRUE(givenBack(1s));
}

TEST_P(FerrowOverOpenbox, AfterBothAreKilledTheNextStartGivesItBackFirst) {
    startAndTakeOver();
    ASSERT_TRUE(answers());
    std::optional<pid_t> guard;
    ASSERT_TRUE(testing::waitUntil([&] { return (guard = guardOf(ferrow_->pid())).has_value(); }));
    ::kill(*guard, SIGKILL);
    ferrow_->kill(SIGKILL);
    ferrow_->wait();
    std::this_thread::sleep_for(500ms);
    ASSERT_FALSE(openboxHoldsAltTab()) << "nobody gave it back";
    ASSERT_TRUE(stdfs::exists(record()));

    // Not set up, so the next run answers nothing: only its start's restore acts.
    stdfs::remove(config_.home() / "config" / "com.ferrow.app" / "defaults.json");
    start();
    EXPECT_TRUE(givenBack(10s));
    testing::expectCleanStop(*ferrow_);
    EXPECT_TRUE(givenBack(1s));
}

INSTANTIATE_TEST_SUITE_P(Files, FerrowOverOpenbox,
                         ::testing::Values(Setup{"DefaultConfiguration", false},
                                           Setup{"UsersOwnFile", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ferrow
