// The GSettings managers' bindings where the installed schema is not what the managers give it:
// a switching key of another type, or the schema missing. The test schemas stand before the
// system's, so this program has a session of its own.
#include "Platform/X11/GSettingsBindings.h"
#include "Tests/Support/ManagerSessionEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ferrow::platform::x11::GSettingsFamily;
using ferrow::platform::x11::makeGSettingsBindings;
using ferrow::testing::ManagerSession;

std::string dump(const std::string& path) {
    return ManagerSession::output("dconf dump " + path);
}

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ferrow::testing::ManagerSessionEnvironment(
        {.schemas = {FERROW_SOURCE_DIR "/Tests/X11/switcher-keys-wrong-types.gschema.xml"},
         .settingsBackend = {}},
        false));

struct WrongType {
    const char* name;
    GSettingsFamily family;
    const char* path;
    // A user value in the key of the expected type, which must stay.
    const char* key;
    const char* value;
    // A record as the right schema would have made it.
    const char* record;
};

void PrintTo(const WrongType& wrong, std::ostream* out) {
    *out << wrong.name;
}

class GSettingsWrongTypeTest : public ::testing::TestWithParam<WrongType> {};

TEST_P(GSettingsWrongTypeTest, AKeyOfAnotherTypeIsAFailureThatChangesNothing) {
    ferrow::testing::ManagerSessionEnvironment::expectReady();
    const WrongType& wrong = GetParam();
    ASSERT_EQ(std::system(("dconf write " + std::string(wrong.path) + wrong.key + " \"" +
                           wrong.value + "\"")
                              .c_str()),
              0);
    const std::string before = dump(wrong.path);
    auto subject = makeGSettingsBindings(wrong.family, "test manager");
    ASSERT_NE(subject, nullptr);
    EXPECT_EQ(subject->binds(1), std::nullopt);
    EXPECT_EQ(subject->binds(2), std::nullopt);
    EXPECT_EQ(subject->remove(1), std::nullopt);
    EXPECT_EQ(subject->remove(2), std::nullopt);
    EXPECT_FALSE(subject->restore(1, nlohmann::json::parse(wrong.record)));
    EXPECT_EQ(dump(wrong.path), before);
}

INSTANTIATE_TEST_SUITE_P(
    Schemas, GSettingsWrongTypeTest,
    ::testing::Values(WrongType{"GnomeFamily", GSettingsFamily::gnome,
                                "/org/gnome/desktop/wm/keybindings/", "switch-applications",
                                "['<Alt>Tab']",
                                R"({"schema": "org.gnome.desktop.wm.keybindings", "keys": [{"key":
                  "switch-applications", "before": ["<Alt>Tab"], "userSet": true, "after": []}]})"},
                      WrongType{"Marco", GSettingsFamily::mate,
                                "/org/mate/marco/global-keybindings/", "switch-windows-backward",
                                "'<Shift><Alt>Tab'",
                                R"({"schema": "org.mate.Marco.global-keybindings", "keys": [{"key":
                  "switch-windows-backward", "before": "<Shift><Alt>Tab", "userSet": true,
                  "after": "disabled"}]})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GSettingsMissingSchemaTest, AFamilyWhoseSchemaIsNotInstalledHasNoBindings) {
    ferrow::testing::ManagerSessionEnvironment::expectReady();
    EXPECT_EQ(makeGSettingsBindings(GSettingsFamily::cinnamon, "Cinnamon"), nullptr);
}

} // namespace
