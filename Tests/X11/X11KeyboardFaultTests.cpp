// The keyboard under layouts other than the US one, and under a client that switches layouts
// without pause: every shortcut keeps its physical key, nothing crashes, labels follow.

#include "Helpers/Palem/PalemKeyLabels.h"
#include "Helpers/System/CarbonTriggerSource.h"
#include "Helpers/System/EventTapSessionKeySource.h"
#include "Tests/X11/X11Chain.h"
#include "Tests/X11/X11KeyboardTesting.h"
#include "TextInputSources/TextInputSources.h"
#include "X11/X11KeyboardLayout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ferrow;

namespace {

// Checks that shortcuts stay on their physical keys while the layout changes, and that key labels
// follow the layout. These codes name places on the keyboard, so yKey is the place where a US
// keyboard has Y, whatever is printed there now. The fixture installs an X11 layout as the
// process-wide current one and collects fired shortcuts; the tests switch layouts with setxkbmap,
// press keys, and compare the fired IDs and the labels.
constexpr std::uint16_t graveKey = 50, yKey = 16, zKey = 6;

class X11KeyboardFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.server.isRunning()) << x.server.failure();
        ASSERT_TRUE(x.isReady()) << x.reason;
        platform::textinput::setCurrentKeyboardLayout(
            std::make_shared<platform::x11::X11KeyboardLayout>(x.desktop->connection()));
        triggers.setOnTrigger([this](const platform::UUID& id) { fired.push_back(id); });
    }
    // The layout is shared by the whole process and was made from this fixture's connection, so it
    // is removed before the fixture's members are destroyed.
    void TearDown() override { platform::textinput::setCurrentKeyboardLayout(nullptr); }

    void switchLayout(const std::string& layout) {
        ASSERT_TRUE(x.run("setxkbmap -layout " + layout)) << layout;
    }
    // Resolves a key name such as TLDE to its key code first, so the press hits the same place
    // under every layout. The modifiers must end in a plus sign, as in "alt+".
    void typeKey(const std::string& modifiers, const std::string& name) {
        auto code = ferrow::testing::xKeyCodeNamed(x.server, name);
        ASSERT_TRUE(code) << name;
        ASSERT_TRUE(x.run("xdotool key " + modifiers + *code)) << name;
    }
    // Old entries are cleared first, and the list must then hold exactly this ID, so a wrong or
    // doubled shortcut fails too.
    bool fires(const std::string& name, const platform::UUID& id) {
        fired.clear();
        typeKey("alt+", name);
        return x.eventually([&] { return !fired.empty(); }) && fired == std::vector{id};
    }

    ferrow::testing::X11Fixture x;
    // Built from the desktop's keyboard, so it has to be declared after the fixture.
    CarbonTriggerSource triggers{x.desktop->keyboard()};
    std::vector<platform::UUID> fired;
};

TEST_F(X11KeyboardFaultTest, GermanLayoutKeepsEveryShortcutOnItsKeyAndNamesIt) {
    switchLayout("de");
    x.pump();
    ASSERT_TRUE(triggers.registerSwitchers(SwitcherConfig::defaults()).empty());
    EXPECT_TRUE(fires("TLDE", SwitcherConfig::currentAppID()));
    EXPECT_TRUE(fires("TAB", SwitcherConfig::allWindowsID()));
    EXPECT_EQ(palem::PalemKeyLabels::label(graveKey), "^");

    // In a session, the key labelled Z on a German keyboard is the one where a US keyboard has
    // Y: key codes are places.
    EventTapSessionKeySource session(x.desktop->keyboard(), x.queue);
    std::vector<SessionInput> inputs;
    session.setOnInput([&](const SessionInput& input) {
        inputs.push_back(input);
        return true;
    });
    ASSERT_TRUE(session.start());
    // Here xdotool gets a letter, not a code, and finds the key that types z in the current
    // layout: on the German one, the place of yKey.
    ASSERT_TRUE(x.run("xdotool key z"));
    EXPECT_TRUE(x.eventually([&] { return !inputs.empty(); }));
    ASSERT_FALSE(inputs.empty());
    EXPECT_EQ(inputs.front(), (SessionInput{KeyStroke{yKey, {}, false}}));
    EXPECT_EQ(palem::PalemKeyLabels::label(yKey), "Z");
    EXPECT_EQ(palem::PalemKeyLabels::label(zKey), "Y");
}

TEST_F(X11KeyboardFaultTest, LayoutsSwitchedWithoutPauseLeaveEveryShortcutWorking) {
    ASSERT_TRUE(triggers.registerSwitchers(SwitcherConfig::defaults()).empty());
    std::atomic<bool> done{false};
    std::thread switcher([&] {
        // Eight rounds of five make 40 switches. The last layout is German, which is why the label
        // must end as "^".
        const char* layouts[] = {"de", "ru,us", "fr", "us", "de"};
        for (int round = 0; round < 8; ++round)
            for (const char* layout : layouts)
                x.server.run(std::string("setxkbmap -layout ") + layout + " >/dev/null 2>&1");
        done = true;
    });
    // The notices are handed out and labels read while the keymap keeps changing.
    while (!done) {
        x.pump();
        palem::PalemKeyLabels::label(graveKey);
    }
    switcher.join();
    x.pump();

    EXPECT_TRUE(fires("TLDE", SwitcherConfig::currentAppID()));
    EXPECT_TRUE(fires("TAB", SwitcherConfig::allWindowsID()));
    // Polled because the notice of the last switch may still be on its way.
    EXPECT_TRUE(x.eventually([] { return palem::PalemKeyLabels::label(graveKey) == "^"; }));
}

} // namespace
