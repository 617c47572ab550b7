// The Updates pane as the settings window shows it, opened through the application's routing:
// a build that is not team-signed shows where its updates come from; a team-signed one shows the
// updater's preferences over the updater it is given, and nothing else.
#include "Views/Settings/UpdatesSettingsView.h"

#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Helpers/Updater/StubUpdaterService.h"
#include "PalemDesign/Components/PalemToggle.h"
#include "Tests/Support/FakePermissions.h"
#include "Tests/Support/SettingsRouterHarness.h"
#include "Tests/Support/ViewTesting.h"
#include "Views/Settings/HomebrewUpdateNotice.h"
#include "Views/Updater/UpdatePreferencesView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace ferrow {
namespace {

using testing::SettingsRouterHarness;

// Opens the Updates pane for either kind of build and checks that the content follows the
// team-signed flag. Each call of open() builds a fresh harness around the fixture's permissions,
// queue and updater, so the updater's state can be read directly after a click in the pane.
// Widgets are found by object name and count only while visible. The stub updater takes its time
// from this fixed moment, so the time of a check can be compared exactly.
const platform::Date t0 = platform::Date::fromSecondsSince1970(1'700'000'000);

class UpdatesPane : public ::testing::Test {
protected:
    // The old harness is destroyed before the new one is built; assignment alone would have both
    // alive for a moment. A pane returned by an earlier call is invalid after this.
    UpdatesSettingsView* open(bool isTeamSigned) {
        routing.reset();
        routing =
            std::make_unique<SettingsRouterHarness>(permissions, queue, updater, isTeamSigned);
        return routing->open<UpdatesSettingsView>(SettingsSection::updates);
    }
    // Gives null for a hidden widget as well as a missing one, so a test need not care which way
    // the pane leaves a part out.
    template <typename T> static T* shown(QWidget& pane, const char* name) {
        auto* found = pane.findChild<T*>(QString::fromLatin1(name));
        return found && found->isVisible() ? found : nullptr;
    }

    // The queue refers to the clock and the harness to everything above it, so routing stays last
    // and is destroyed first.
    testing::FakePermissions permissions;
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    palem::StubUpdaterService updater{[] { return t0; }};
    std::unique_ptr<SettingsRouterHarness> routing;
};

// Which content each build shows, and what may not be there beside it.
struct BuildCase {
    const char* name;
    // The one input; the two fields after it are expectations and are opposite in each row of the
    // table.
    bool isTeamSigned;
    bool preferences;
    bool notice;
};

void PrintTo(const BuildCase& row, std::ostream* out) {
    *out << row.name;
}

class UpdatesBuildTest : public UpdatesPane, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(UpdatesBuildTest, ShowsOneContentOnly) {
    const auto& c = GetParam();
    auto* pane = open(c.isTeamSigned);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(shown<UpdatePreferencesView>(*pane, "settings.updates.preferences") != nullptr,
              c.preferences);
    EXPECT_EQ(shown<HomebrewUpdateNotice>(*pane, "settings.updates.homebrew") != nullptr, c.notice);
    EXPECT_EQ(shown<QLabel>(*pane, "settings.updates.command") != nullptr, c.notice);
    // Works in both directions: no button of any kind beside the notice, and at least one among
    // the preferences.
    EXPECT_EQ(pane->findChildren<QAbstractButton*>().isEmpty(), c.notice)
        << "the notice has no switch or button that touches the updater";
    EXPECT_EQ(routing->defaults.writes, 0) << "the pane writes no settings";
}

INSTANTIATE_TEST_SUITE_P(Table, UpdatesBuildTest,
                         ::testing::Values(BuildCase{"unsigned", false, false, true},
                                           BuildCase{"teamSigned", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdatesPane, TheNoticeGivesTheWholeCommandToCopy) {
    auto* pane = open(false);
    auto* command = shown<QLabel>(*pane, "settings.updates.command");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), "git pull && make run");
    EXPECT_EQ(command->textFormat(), Qt::PlainText);
    EXPECT_TRUE(command->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(command->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    // Selects from position 0 over the full length, 20 characters here, and reads it back as a
    // user's copy would take it.
    command->setSelection(0, int(command->text().size()));
    EXPECT_EQ(command->selectedText(), "git pull && make run");
    // The text itself stays complete when a label is too narrow, so the width is checked
    // separately.
    EXPECT_GE(command->width(), command->fontMetrics().horizontalAdvance(command->text()))
        << "shown whole";
}

// The preferences work on the updater the window was given, and go with their window.
TEST_F(UpdatesPane, ATeamSignedBuildsPreferencesDriveItsUpdater) {
    auto* pane = open(true);
    auto* automatic = shown<palem::PalemToggle>(*pane, "settings.updates.automaticallyChecks");
    ASSERT_NE(automatic, nullptr);
    // The result is read from the updater and not from the toggle, which shows that the click got
    // through to the object the window was given.
    QTest::mouseClick(automatic, Qt::LeftButton, {}, automatic->switchRect().center().toPoint());
    EXPECT_TRUE(updater.automaticallyChecks());
    QTest::mouseClick(shown<QPushButton>(*pane, "settings.updates.checkNow"), Qt::LeftButton);
    // Equals t0 because the updater's clock function returns nothing else.
    EXPECT_EQ(updater.lastCheckedAt(), t0);

    // The raw pointer would dangle once another section is opened, so a QPointer watches the pane
    // instead.
    QPointer<QWidget> gone = pane;
    routing->open<QWidget>(SettingsSection::general);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(UpdatesPane, Screenshots) {
    const auto prepare = [](palem::AppearanceKind) { SettingsRouterHarness::pump(); };
    for (const bool isTeamSigned : {false, true}) {
        // The returned pane is not needed, since the picture is of the whole settings view. The
        // updater is shared by both rounds; the harness is new in each.
        open(isTeamSigned);
        EXPECT_TRUE(testing::saveLightAndDark(*routing->router->settingsView(),
                                              "UpdatesSettingsView",
                                              isTeamSigned ? "teamSigned" : "unsigned", prepare));
    }
}

} // namespace
} // namespace ferrow
