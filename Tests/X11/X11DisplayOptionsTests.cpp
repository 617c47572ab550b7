// Reduce Motion and Increase Contrast as a desktop tells them: a settings manager on a real X
// server publishing XSETTINGS, and GSettings in a private dconf database, in the order each
// option trusts them. A manager that says nothing, or garbles its property, passes the question
// on to GSettings.
#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Tests/Support/ManagerSessionEnvironment.h"
#include "Tests/Support/XSettingsBytes.h"
#include "Tests/Support/XSettingsManager.h"
#include "X11/X11DisplayOptions.h"
#include "X11/XConnection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ferrow;
using ferrow::testing::ManagerSession;
using ferrow::testing::ManagerSessionEnvironment;
using ferrow::testing::XSettingsBytes;
using Bytes = std::vector<std::uint8_t>;

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ManagerSessionEnvironment({}));

// Sets a key through the gsettings tool, which waits until dconf has written it.
void setKey(const std::string& schema, const std::string& key, bool value) {
    ASSERT_EQ(
        std::system(("gsettings set " + schema + " " + key + (value ? " true" : " false")).c_str()),
        0)
        << schema << " " << key;
}

class X11DisplayOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ManagerSessionEnvironment::expectReady();
        ASSERT_TRUE(manager.isConnected());
        auto opened = platform::x11::XConnection::open(queue);
        ASSERT_TRUE(opened.connection) << opened.reason;
        connection = std::move(opened.connection);
        options = std::make_unique<platform::x11::X11DisplayOptions>(*connection);
    }
    void TearDown() override { manager.withdraw(); }

    platform::TestClock clock;
    platform::MainQueue queue{clock};
    std::unique_ptr<platform::x11::XConnection> connection;
    std::unique_ptr<platform::x11::X11DisplayOptions> options;
    ferrow::testing::XSettingsManager manager;
};

// What the manager publishes; nothing for no manager at all.
struct SourcesRow {
    const char* name;
    std::optional<Bytes> xsettings;
    bool gsettingsValue;
    bool expected;
};

Bytes animations(std::int32_t value) {
    return XSettingsBytes()
        .string("Net/ThemeName", "Adwaita")
        .integer("Gtk/EnableAnimations", value)
        .bytes();
}

Bytes garbled(Bytes bytes) {
    bytes.resize(bytes.size() - 2);
    return bytes;
}

const Bytes kWithoutAnimations = XSettingsBytes().integer("Xft/DPI", 98304).bytes();

// gsettingsValue is enable-animations.
const SourcesRow kMotionRows[] = {
    {"ManagerOff", animations(0), true, true},
    {"ManagerOn", animations(1), false, false},
    {"ManagerAnyOtherNumberIsOn", animations(2), true, false},
    {"ManagerWithoutTheKeyGSettingsOff", kWithoutAnimations, false, true},
    {"ManagerWithoutTheKeyGSettingsOn", kWithoutAnimations, true, false},
    {"ManagerGarbledGSettingsOff", garbled(animations(1)), false, true},
    {"ManagerGarbledGSettingsOn", garbled(animations(0)), true, false},
    {"NoManagerGSettingsOff", std::nullopt, false, true},
    {"NoManagerGSettingsOn", std::nullopt, true, false},
};

class ReduceMotionTest : public X11DisplayOptionsTest,
                         public ::testing::WithParamInterface<SourcesRow> {};

TEST_P(ReduceMotionTest, FollowsTheManagerThenGSettings) {
    const auto& row = GetParam();
    setKey("org.gnome.desktop.interface", "enable-animations", row.gsettingsValue);
    if (row.xsettings)
        manager.publish(*row.xsettings);
    EXPECT_EQ(options->accessibilityDisplayShouldReduceMotion(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Sources, ReduceMotionTest, ::testing::ValuesIn(kMotionRows),
                         [](const auto& info) { return std::string(info.param.name); });

Bytes theme(const std::string& name) {
    return XSettingsBytes().string("Net/ThemeName", name).bytes();
}

// gsettingsValue is high-contrast; the installed schema is the one that tells.
const SourcesRow kContrastRows[] = {
    {"GSettingsOn", std::nullopt, true, true},
    {"GSettingsOff", std::nullopt, false, false},
    {"GSettingsOnOverPlainTheme", theme("Adwaita"), true, true},
    {"GSettingsOffOverHighContrastTheme", theme("HighContrast"), false, false},
};

class IncreaseContrastTest : public X11DisplayOptionsTest,
                             public ::testing::WithParamInterface<SourcesRow> {};

TEST_P(IncreaseContrastTest, FollowsGSettingsWhenItsSchemaIsInstalled) {
    const auto& row = GetParam();
    setKey("org.gnome.desktop.a11y.interface", "high-contrast", row.gsettingsValue);
    if (row.xsettings)
        manager.publish(*row.xsettings);
    EXPECT_EQ(options->accessibilityDisplayShouldIncreaseContrast(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Sources, IncreaseContrastTest, ::testing::ValuesIn(kContrastRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Each call reads afresh: the user may change either option at any time.
TEST_F(X11DisplayOptionsTest, ReadsChangesWithoutBeingMadeAgain) {
    manager.publish(animations(1));
    EXPECT_FALSE(options->accessibilityDisplayShouldReduceMotion());
    manager.publish(animations(0));
    EXPECT_TRUE(options->accessibilityDisplayShouldReduceMotion());
    manager.withdraw();
    setKey("org.gnome.desktop.interface", "enable-animations", true);
    EXPECT_FALSE(options->accessibilityDisplayShouldReduceMotion());
    setKey("org.gnome.desktop.a11y.interface", "high-contrast", true);
    EXPECT_TRUE(options->accessibilityDisplayShouldIncreaseContrast());
    setKey("org.gnome.desktop.a11y.interface", "high-contrast", false);
    EXPECT_FALSE(options->accessibilityDisplayShouldIncreaseContrast());
}

} // namespace
