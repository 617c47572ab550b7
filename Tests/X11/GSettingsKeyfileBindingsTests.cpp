// The GSettings managers' bindings where GIO keeps settings in its key file instead of dconf:
// written through GSettings itself, against the real metacity, which reads the same file.
#include "Platform/X11/GSettingsBindings.h"
#include "Tests/Support/ManagerSessionEnvironment.h"
#include "Tests/Support/SwitcherBindingsRounds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

using ferrow::platform::x11::GSettingsFamily;
using ferrow::platform::x11::makeGSettingsBindings;
using ferrow::testing::grabbed;
using ferrow::testing::ManagerSession;
namespace keys = ferrow::testing;

// The initialiser runs before main, so the environment is registered before any test starts.
// googletest owns the object from then on and deletes it itself; nothing here may delete it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new ferrow::testing::ManagerSessionEnvironment({.schemas = {}, .settingsBackend = "keyfile"}));

// The values the key file holds, group by group; a group left empty holds none.
std::vector<std::string> storedValues() {
    // If the file does not exist yet, the loop below never runs and the result is empty.
    std::ifstream file(ferrow::testing::ManagerSessionEnvironment::session().home() /
                       "config/glib-2.0/settings/keyfile");
    std::vector<std::string> values;
    std::string group;
    for (std::string line; std::getline(file, line);) {
        // A header only sets the prefix for the lines after it, so x=1 under [a] is stored as
        // "[a]x=1" and equal keys in two groups stay apart.
        if (!line.empty() && line.front() == '[')
            group = line;
        else if (line.find('=') != std::string::npos)
            values.push_back(group + line);
    }
    return values;
}

TEST(GSettingsKeyfileBindingsTest, TakesTheHotKeysAndGivesBackValueForValue) {
    ferrow::testing::ManagerSessionEnvironment::expectReady();
    // One list holds a switcher combination and a binding that is not one, so the test can tell a
    // value with one entry taken out from a value that was emptied or reset.
    ASSERT_EQ(std::system("gsettings set org.gnome.desktop.wm.keybindings switch-windows "
                          "\"['<Alt>grave', '<Super>w']\""),
              0);
    ASSERT_TRUE(ferrow::testing::ManagerSessionEnvironment::session().startManager(
        ManagerSession::Manager::metacity));
    // Taken after the user's value is set and before anything is removed, so it is the state that
    // has to come back.
    const auto before = storedValues();
    auto subject = makeGSettingsBindings(GSettingsFamily::gnome, "Metacity");
    ASSERT_NE(subject, nullptr);
    ferrow::testing::TakenHotKeys taken;
    ASSERT_TRUE(ferrow::testing::takeHotKeys(*subject, {1, 2}, taken));
    EXPECT_EQ(subject->binds(1), false);
    ferrow::testing::expectGrabsSettle({keys::kAltTab, keys::kShiftAltTab, keys::kAltGrave}, false,
                                       "taken");
    EXPECT_EQ(ManagerSession::output("gsettings get org.gnome.desktop.wm.keybindings "
                                     "switch-windows"),
              "['<Super>w']\n");
    EXPECT_TRUE(ferrow::testing::giveBackHotKeys(*subject, taken));
    // The vectors compare in order, so a key left over, missing or moved within the file fails
    // here.
    EXPECT_EQ(storedValues(), before);
    ferrow::testing::expectGrabsSettle({keys::kAltTab, keys::kShiftAltTab, keys::kAltGrave}, true,
                                       "back");
    ferrow::testing::expectGrabbedThroughout({keys::kSuperTab}, "back");
}

} // namespace
