// The takeover over a real openbox with its own Alt-Tab: its grab refuses Ferrow's until the
// takeover removes openbox's binding, pausing gives it back at once, and the user's file comes
// back byte for byte with their own bindings.
#include "Engine/Switcher/TakeoverController.h"
#include "Foundation/Log.h"
#include "Foundation/MainQueue.h"
#include "Helpers/System/CarbonTriggerSource.h"
#include "Helpers/System/PrivateAPI.h"
#include "Helpers/System/SystemNativeSwitcher.h"
#include "Helpers/System/SystemSecureInput.h"
#include "Tests/Support/FakePermissions.h"
#include "Tests/Support/FakeSettings.h"
#include "Tests/Support/FakeSwitcherGuard.h"
#include "Tests/Support/OpenboxHome.h"
#include "Tests/Support/TemporaryDirectory.h"
#include "Tests/Support/XServer.h"
#include "X11/ManagerConnection.h"
#include "X11/X11Keyboard.h"
#include "X11/X11SystemSwitcher.h"
#include "X11/XConnection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace ferrow {
namespace {

namespace stdfs = std::filesystem;
using platform::x11::ManagerConnection;
using platform::x11::X11SystemSwitcher;
using platform::x11::XConnection;
using testing::XServer;

constexpr std::uint32_t tabKeysym = 0xff09;
// A grab names a modifier bit, not a key; Alt is taken to be on Mod1, as in the usual keymap.
constexpr std::uint16_t alt = XCB_MOD_MASK_1;

std::string readText(const stdfs::path& path) {
    return testing::readFileText(path);
}

// With usersFile false the user has no file at rest, so one exists only while the takeover is in
// force.
struct FileRow {
    const char* name;
    bool usersFile;
};

void PrintTo(const FileRow& row, std::ostream* out) {
    *out << row.name;
}

class OpenboxTakeover : public ::testing::TestWithParam<FileRow> {
protected:
    // config_ is declared before server_ and is therefore constructed first, which puts the
    // configuration in place before the server and its window manager come up.
    OpenboxTakeover()
        : config_(GetParam().usersFile), server_({.defaultWindowManagerConfiguration = true}) {}

    // A failed assertion here keeps the test's body from running, so the body can rely on the
    // connections and on openbox holding its keys.
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.failure();
        auto opened = XConnection::open(queue_);
        ASSERT_TRUE(opened.connection) << opened.reason;
        connection_ = std::move(opened.connection);
        keyboard_ = std::make_unique<platform::x11::X11Keyboard>(*connection_, queue_);
        // The probe has a connection of its own, apart from the one Ferrow's keyboard uses, to ask
        // who holds a key.
        probe_ = ManagerConnection::open();
        ASSERT_TRUE(probe_);
        // openbox grabs its keys once it has started; they are there when it answers.
        ASSERT_TRUE(probe_->waitForManager(std::chrono::seconds(5)));
        // Answering and having grabbed the keys are checked separately. Without this wait the test
        // could find Alt-Tab free for the wrong reason.
        ASSERT_TRUE(testing::waitUntil([&] { return openboxHoldsAltTab(); }));
        before_ = readText(config_.rcFile());
    }

    // No answer counts as not held, so a failed query cannot pass for a grab given back.
    bool openboxHoldsAltTab() { return probe_->isKeyHeld(tabKeysym, alt).value_or(false); }
    stdfs::path record() const { return config_.home() / "data" / "system-switcher-openbox.json"; }
    // The queue is run on this thread before each look at the condition. Nothing else runs it
    // here, so a plain wait would not see work that is still queued.
    bool runUntil(const std::function<bool()>& condition) {
        return testing::waitUntil([&] {
            queue_.runPending();
            return condition();
        });
    }

    // The order matters: members are destroyed in reverse, so the keyboard goes before its
    // connection, the queue before its clock, and the server outlives all of its clients.
    testing::OpenboxHome config_;
    XServer server_;
    platform::ContinuousClock clock_;
    platform::MainQueue queue_{clock_};
    std::unique_ptr<XConnection> connection_;
    std::unique_ptr<platform::x11::X11Keyboard> keyboard_;
    std::unique_ptr<ManagerConnection> probe_;
    std::string before_;
};

TEST_P(OpenboxTakeover, TakesAltTabOverAndGivesItBackAtPause) {
    std::vector<std::string> logged;
    // The sink holds a reference to logged, so it is taken out again before the test returns.
    platform::Log::setSink(
        [&](const platform::LogEntry& entry) { logged.push_back(entry.message); });
    auto switcher = X11SystemSwitcher::open(nullptr, config_.home() / "data");
    ASSERT_TRUE(switcher->canControl());
    EXPECT_EQ(switcher->managerName(), "Openbox");

    // Before the takeover openbox's grab refuses Ferrow's.
    CarbonTriggerSource triggers(*keyboard_);
    // The result lists the switchers that could not be registered; here it is the one whose
    // combination openbox holds.
    EXPECT_EQ(triggers.registerSwitchers(SwitcherConfig::defaults()).size(), 1u);
    EXPECT_TRUE(std::ranges::any_of(logged, [](const std::string& line) {
        return line.find("status -9878") != std::string::npos;
    }));
    // An empty list drops what was registered, so the takeover starts without grabs of Ferrow's.
    triggers.registerSwitchers({});

    PrivateAPI api(*switcher, true);
    SystemNativeSwitcher native(api);
    testing::FakeSwitcherGuard guardian;
    testing::FakePermissions permissions;
    permissions.granted.accessibility = true;
    SystemSecureInput secureInput(*keyboard_);
    testing::StaticSettings settings;
    settings.value.hasCompletedOnboarding = true;
    settings.value.switchers = SwitcherConfig::defaults();
    TakeoverController takeover(native, guardian, triggers, permissions, secureInput, settings,
                                queue_);
    std::vector<platform::UUID> fired;
    triggers.setOnTrigger([&](const platform::UUID& id) { fired.push_back(id); });

    // The second round starts from what the first pause gave back, so it shows that the takeover
    // can be repeated without the file drifting.
    for (int round = 0; round < 2; ++round) {
        takeover.refresh();
        EXPECT_FALSE(takeover.cannotReplaceNativeSwitcher());
        EXPECT_FALSE(native.isNativeSwitcherEnabled());
        // The record exists exactly while openbox's bindings are off: it is there now and must be
        // gone after the pause.
        EXPECT_TRUE(stdfs::exists(record()));
        // Triggers from the round before must not satisfy the wait below.
        fired.clear();
        // The key press goes through the X server, so the trigger fires only if the grab really
        // has changed hands.
        ASSERT_EQ(server_.run("xdotool key alt+Tab"), 0);
        EXPECT_TRUE(runUntil([&] { return !fired.empty(); })) << "Ferrow's Alt-Tab fires";
        const auto off = readText(config_.rcFile());
        for (const char* kept : {"key=\"C-A-Tab\"", "key=\"A-Escape\""})
            EXPECT_NE(off.find(kept), std::string::npos) << kept;
        if (GetParam().usersFile) {
            EXPECT_NE(off.find("key=\"A-F4\"><action name=\"Execute\">"), std::string::npos);
            EXPECT_NE(off.find("key=\"W-Tab\""), std::string::npos);
        }

        // Pause, as the status menu does: back at once, and the grab is openbox's again.
        takeover.setPaused(true);
        // The pause takes effect in this refresh. The checks below follow without a wait, so
        // openbox must have its grab back when the call returns.
        takeover.refresh();
        EXPECT_TRUE(openboxHoldsAltTab());
        EXPECT_TRUE(native.isNativeSwitcherEnabled());
        EXPECT_FALSE(stdfs::exists(record()));
        // The user's own file stays, while the copy made for the default configuration has to be
        // gone.
        EXPECT_EQ(stdfs::exists(config_.rcFile()), GetParam().usersFile);
        EXPECT_TRUE(readText(config_.rcFile()) == before_) << "byte for byte";
        takeover.setPaused(false);
    }
    // Takes Alt-Tab over once more, so that shutdown has something to give back and is tested
    // apart from the pause.
    takeover.refresh();
    takeover.shutdown();
    platform::Log::setSink({});
    EXPECT_TRUE(openboxHoldsAltTab());
    EXPECT_FALSE(stdfs::exists(record()));
    EXPECT_TRUE(readText(config_.rcFile()) == before_);
}

INSTANTIATE_TEST_SUITE_P(Files, OpenboxTakeover,
                         ::testing::Values(FileRow{"DefaultConfiguration", false},
                                           FileRow{"UsersOwnFile", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ferrow
