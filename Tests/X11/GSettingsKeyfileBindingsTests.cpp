// The GSettings managers' bindings where GIO keeps settings in its key file instead of dconf:
// written through GSettings itself, against the real metacity, which reads the same file.
#include "Platform/X11/GSettingsBindings.h"
#include "Tests/Support/ManagerSession.h"
#include "Tests/Support/XServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

using ferrow::platform::x11::GSettingsFamily;
using ferrow::platform::x11::makeGSettingsBindings;
using ferrow::testing::grabbed;
using ferrow::testing::ManagerSession;
namespace keys = ferrow::testing;

class SessionEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        server = std::make_unique<ferrow::testing::XServer>(
            ferrow::testing::XServer::Options{.windowManager = false});
        session = std::make_unique<ManagerSession>(
            ManagerSession::Options{.schemas = {}, .settingsBackend = "keyfile"});
    }
    void TearDown() override {
        session.reset();
        server.reset();
    }

    static inline std::unique_ptr<ferrow::testing::XServer> server;
    static inline std::unique_ptr<ManagerSession> session;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SessionEnvironment);

// The values the key file holds, group by group; a group left empty holds none.
std::vector<std::string> storedValues() {
    std::ifstream file(SessionEnvironment::session->home() / "config/glib-2.0/settings/keyfile");
    std::vector<std::string> values;
    std::string group;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.front() == '[')
            group = line;
        else if (line.find('=') != std::string::npos)
            values.push_back(group + line);
    }
    return values;
}

TEST(GSettingsKeyfileBindingsTest, TakesTheHotKeysAndGivesBackValueForValue) {
    ASSERT_TRUE(SessionEnvironment::server->isRunning());
    ASSERT_EQ(SessionEnvironment::session->failure(), "");
    ASSERT_EQ(std::system("gsettings set org.gnome.desktop.wm.keybindings switch-windows "
                          "\"['<Alt>grave', '<Super>w']\""),
              0);
    ASSERT_TRUE(SessionEnvironment::session->startManager(ManagerSession::Manager::metacity));
    const auto before = storedValues();
    auto subject = makeGSettingsBindings(GSettingsFamily::gnome, "Metacity");
    ASSERT_NE(subject, nullptr);
    auto first = subject->remove(1);
    auto second = subject->remove(2);
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(subject->binds(1), false);
    for (const auto& combination : {keys::kAltTab, keys::kShiftAltTab, keys::kAltGrave})
        EXPECT_TRUE(ManagerSession::grabSettles(combination, false)) << combination.keysym;
    EXPECT_EQ(ManagerSession::output("gsettings get org.gnome.desktop.wm.keybindings "
                                     "switch-windows"),
              "['<Super>w']\n");
    EXPECT_TRUE(subject->restore(2, *second));
    EXPECT_TRUE(subject->restore(1, *first));
    EXPECT_EQ(storedValues(), before);
    for (const auto& combination : {keys::kAltTab, keys::kShiftAltTab, keys::kAltGrave})
        EXPECT_TRUE(ManagerSession::grabSettles(combination, true)) << combination.keysym;
    std::this_thread::sleep_for(ManagerSession::kSettleTime);
    EXPECT_TRUE(grabbed(keys::kSuperTab));
}

} // namespace
