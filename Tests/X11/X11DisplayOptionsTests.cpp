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
#include <ostream>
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

enum class Option { reduceMotion, increaseContrast };

// What the manager publishes (nothing for no manager at all) and what GSettings holds, in the
// key that tells the option: enable-animations for Reduce Motion, high-contrast for Increase
// Contrast.
struct SourcesRow {
    const char* name;
    Option option;
    std::optional<Bytes> xsettings;
    bool gsettingsValue;
    bool expected;
};

void PrintTo(const SourcesRow& row, std::ostream* os) {
    *os << row.name;
}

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

Bytes theme(const std::string& name) {
    return XSettingsBytes().string("Net/ThemeName", name).bytes();
}

const Bytes kWithoutAnimations = XSettingsBytes().integer("Xft/DPI", 98304).bytes();

constexpr auto kMotion = Option::reduceMotion;
constexpr auto kContrast = Option::increaseContrast;

const SourcesRow kSourcesRows[] = {
    // Reduce Motion: the manager, then GSettings.
    {"MotionManagerOff", kMotion, animations(0), true, true},
    {"MotionManagerOn", kMotion, animations(1), false, false},
    {"MotionManagerAnyOtherNumberIsOn", kMotion, animations(2), true, false},
    {"MotionManagerWithoutTheKeyGSettingsOff", kMotion, kWithoutAnimations, false, true},
    {"MotionManagerWithoutTheKeyGSettingsOn", kMotion, kWithoutAnimations, true, false},
    {"MotionManagerGarbledGSettingsOff", kMotion, garbled(animations(1)), false, true},
    {"MotionManagerGarbledGSettingsOn", kMotion, garbled(animations(0)), true, false},
    {"MotionNoManagerGSettingsOff", kMotion, std::nullopt, false, true},
    {"MotionNoManagerGSettingsOn", kMotion, std::nullopt, true, false},
    // Increase Contrast: GSettings, whose schema is installed here, or a high-contrast theme.
    {"ContrastGSettingsOn", kContrast, std::nullopt, true, true},
    {"ContrastGSettingsOff", kContrast, std::nullopt, false, false},
    {"ContrastGSettingsOnOverPlainTheme", kContrast, theme("Adwaita"), true, true},
    {"ContrastGSettingsOffButAHighContrastTheme", kContrast, theme("HighContrast"), false, true},
};

class SourcesTest : public X11DisplayOptionsTest,
                    public ::testing::WithParamInterface<SourcesRow> {};

TEST_P(SourcesTest, EachOptionFollowsItsSourcesInOrder) {
    const auto& row = GetParam();
    if (row.option == kMotion)
        setKey("org.gnome.desktop.interface", "enable-animations", row.gsettingsValue);
    else
        setKey("org.gnome.desktop.a11y.interface", "high-contrast", row.gsettingsValue);
    if (row.xsettings)
        manager.publish(*row.xsettings);
    EXPECT_EQ(row.option == kMotion ? options->accessibilityDisplayShouldReduceMotion()
                                    : options->accessibilityDisplayShouldIncreaseContrast(),
              row.expected);
}

INSTANTIATE_TEST_SUITE_P(Sources, SourcesTest, ::testing::ValuesIn(kSourcesRows),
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
