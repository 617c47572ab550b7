// The application as the delegate assembles it over the simulated desktop: the launch options,
// the status item following the takeover and the settings, the appearance and the menu commands.
#include "Tests/Views/App/AppDelegateScene.h"

#include "Bundles/FileSystemBundles.h"
#include "Engine/Session/SwitchSession.h"
#include "Engine/Switcher/SwitcherCoordinator.h"
#include "Engine/Switcher/TakeoverController.h"
#include "Foundation/UserDefaults.h"
#include "Helpers/StatusMenu/StatusMenuModel.h"
#include "Models/EnumStrings.h"
#include "Models/SwitcherConfig.h"
#include "PalemDesign/Environment/Appearance.h"
#include "Process/SystemProcesses.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/SimulatedDesktopHarness.h"
#include "Tests/Support/TemporaryDirectory.h"
#include "Tests/Support/TestDateProvider.h"
#include "Tests/Support/ViewTesting.h"
#include "Views/App/EditMenu.h"
#include "Views/MenuBar/StatusItemController.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrow {
namespace {

using testing::AppDelegateScene;
using testing::RecordingRouter;

// Each row launches a new application on fresh defaults and a fresh router, while the simulated
// desktop and the data directory are shared by the rows. When both the settings and the switcher
// are asked for, the settings win and the switcher stays closed.
TEST_F(AppDelegateScene, LaunchOptionsOpenWhatTheyAskForOnceOnboardingIsDone) {
    struct Row {
        bool onboarded;
        std::vector<std::string> arguments;
        std::vector<std::string> calls;
        // Whether the all-windows switcher is open after the launch; a switcher with another id
        // would count as false.
        bool switcherOpened;
    };
    const std::vector<Row> rows{
        {false, {}, {"onboarding"}, false},
        // A first run honours no other option.
        {false, {"--open-settings", "--settings-section", "Rules"}, {"onboarding"}, false},
        {false, {"--open-switcher"}, {"onboarding"}, false},
        {true, {}, {}, false},
        {true, {"--open-settings", "--settings-section", "Rules"}, {"settings:Rules"}, false},
        // An unknown or missing section passes none, which the router opens on General.
        {true, {"--open-settings", "--settings-section", "Nonsense"}, {"settings:none"}, false},
        {true, {"--open-settings", "--settings-section"}, {"settings:none"}, false},
        {true, {"--open-settings"}, {"settings:none"}, false},
        {true, {"--open-switcher", "--open-settings"}, {"settings:none"}, false},
        {true, {"--open-switcher"}, {}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.onboarded << " " << row.arguments.size());
        // The order matters: storeOnboarded() writes to these defaults and launch() passes them
        // on, so both must come after the replacement.
        defaults = std::make_unique<platform::InMemoryUserDefaults>();
        storeOnboarded(row.onboarded);
        router = std::make_shared<RecordingRouter>();
        launch(row.arguments);
        settle();
        EXPECT_EQ(router->calls, row.calls);
        // The all-windows switcher fired exactly as its shortcut would.
        const auto& switcher = session().switcher();
        EXPECT_EQ(switcher.has_value() && switcher->id == SwitcherConfig::allWindowsID(),
                  row.switcherOpened);
        // Ends this row's application while the defaults it was launched on still exist; the next
        // row replaces them.
        delegate->applicationWillTerminate();
        delegate.reset();
    }
}

TEST_F(AppDelegateScene, ReopeningOpensSettingsOnceSetUpAndOnboardingBefore) {
    storeOnboarded(false);
    launch();
    // Drops the onboarding request that the launch itself made, so that only the reopenings are
    // compared.
    router->calls.clear();
    EXPECT_FALSE(delegate->applicationShouldHandleReopen());
    // No queue turn follows, so the second reopening must already go by the new value.
    settings().update([](FerrowSettings& settings) { settings.hasCompletedOnboarding = true; });
    EXPECT_FALSE(delegate->applicationShouldHandleReopen());
    EXPECT_EQ(router->calls, (std::vector<std::string>{"onboarding", "settings:none"}));
}

TEST_F(AppDelegateScene, ASecondLaunchsRequestOpensWhatItsOptionsWouldAtLaunch) {
    using Kind = ReopenRequest::Kind;
    struct Row {
        bool onboarded;
        // A request made from a kind alone names no section, which the recorder writes as "none".
        ReopenRequest request;
        std::vector<std::string> calls;
    };
    const std::vector<Row> rows{
        {true, {Kind::reopen}, {"settings:none"}},
        {true, {Kind::openSettings, SettingsSection::appearance}, {"settings:Appearance"}},
        {true, {Kind::openSettings}, {"settings:none"}},
        // Before onboarding is done the settings wait, as they do at launch.
        {false, {Kind::reopen}, {"onboarding"}},
        {false, {Kind::openSettings, SettingsSection::rules}, {"onboarding"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.request.message() + (row.onboarded ? " onboarded" : ""));
        defaults = std::make_unique<platform::InMemoryUserDefaults>();
        storeOnboarded(row.onboarded);
        router = std::make_shared<RecordingRouter>();
        launch();
        settle();
        // Without this, the rows that are not onboarded would also hold the request from their
        // launch and list "onboarding" twice.
        router->calls.clear();
        delegate->handleReopenRequest(row.request);
        EXPECT_EQ(router->calls, row.calls);
        delegate->applicationWillTerminate();
        delegate.reset();
    }
}

TEST_F(AppDelegateScene, TheStatusItemFollowsTheTakeoverAndItsOwnSetting) {
    storeOnboarded(true);
    launch();
    settle();
    // Kept for comparison, so the test depends on the text changing and not on its wording.
    const auto answering = tray->toolTip;
    ASSERT_FALSE(answering.isEmpty());
    EXPECT_TRUE(tray->visible);

    // Pausing from the menu: the state changes, and the item with it on the next turn.
    auto menu = delegate->makeStatusMenu();
    const QAction* pause = nullptr;
    for (const auto* action : menu->actions()) {
        // An entry without data converts to 0, which could equal a command's number; the validity
        // check rules such entries out.
        if (action->data().toInt() == static_cast<int>(StatusMenuModel::Command::togglePause) &&
            action->data().isValid())
            pause = action;
    }
    ASSERT_NE(pause, nullptr);
    delegate->menuCommand(*pause);
    // Checked before the queue runs: the takeover pauses within the command itself, and only the
    // tray waits for settle().
    EXPECT_EQ(delegate->root()->takeover().state(), TakeoverController::State::paused);
    settle();
    EXPECT_NE(tray->toolTip, answering);

    // A change that leaves the state and the item's setting as they were redraws nothing.
    const int icons = tray->icons;
    settings().update([](FerrowSettings& settings) { settings.showNumberKeys = false; });
    settle();
    EXPECT_EQ(tray->icons, icons);

    settings().update([](FerrowSettings& settings) { settings.showMenuBarIcon = false; });
    settle();
    EXPECT_FALSE(tray->visible);
    settings().update([](FerrowSettings& settings) { settings.showMenuBarIcon = true; });
    settle();
    EXPECT_TRUE(tray->visible);
}

TEST_F(AppDelegateScene, AForcedAppearanceAppliesAtOnce) {
    // Stands in for the system's preference with a fixed 0, which counts as light here, so the
    // result doesn't depend on the desktop the test runs on.
    palem::Appearance appearance([] { return std::optional<unsigned>(0); });
    storeOnboarded(true);
    launch();
    ASSERT_EQ(appearance.kind(), palem::AppearanceKind::light);
    // No queue turn in between: a window opened by the same change is drawn right.
    settings().update([](FerrowSettings& settings) { settings.appearance = AppearanceMode::dark; });
    EXPECT_EQ(appearance.kind(), palem::AppearanceKind::dark);
    // Lightness runs from 0 to 255, so below 128 is the dark half; the application's palette must
    // have changed along with the kind.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).lightness() < 128, true);
    // Following the system again gives light, because the fixed preference above says so.
    settings().update(
        [](FerrowSettings& settings) { settings.appearance = AppearanceMode::system; });
    EXPECT_EQ(appearance.kind(), palem::AppearanceKind::light);
    // The kind is light already, so this step checks that forcing light keeps it there.
    settings().update(
        [](FerrowSettings& settings) { settings.appearance = AppearanceMode::light; });
    EXPECT_EQ(appearance.kind(), palem::AppearanceKind::light);
}

TEST_F(AppDelegateScene, QuitEndsTheApplicationAndTheCoreStopsOnce) {
    storeOnboarded(true);
    launch();
    settle();
    auto menu = delegate->makeStatusMenu();
    // The loop goes on after a match, so the count of 1 below also shows that exactly one entry
    // quits. The terminate callback only counts, which lets the test carry on.
    for (const auto* action : menu->actions()) {
        if (action->data().isValid() &&
            action->data().toInt() == static_cast<int>(StatusMenuModel::Command::quit))
            delegate->menuCommand(*action);
    }
    EXPECT_EQ(terminations, 1);
    // Ending twice must do no harm, and the fixture's destructor calls it a third time because the
    // delegate is still there.
    delegate->applicationWillTerminate();
    delegate->applicationWillTerminate();
    // Looked for in the data directory that launch() hands over, after the application has ended.
    EXPECT_TRUE(std::filesystem::exists(directory / "data" / "habits.json"));
    EXPECT_FALSE(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
}

TEST(EditMenu, ItsEntriesReachTheFocusedTextField) {
    auto bar = EditMenu::editMenuBar();
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_TRUE(bar->actions()[0]->text().isEmpty());
    auto* edit = bar->actions()[1]->menu();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->title(), QStringLiteral("Edit"));
    QStringList titles;
    // Separators are written as "-", so one comparison covers the entries, their order and their
    // grouping.
    for (const auto* action : edit->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Select All"}));

    QWidget window;
    // Installed before the text field exists, so the entries have to find their target when they
    // are triggered, not now.
    EditMenu::install(window);
    auto* field = new QLineEdit(&window);
    window.show();
    field->setFocus();
    // Qt gives keyboard focus only within the active window, so the setFocus() above needs this to
    // take effect.
    QApplication::setActiveWindow(&window);
    QTest::keyClicks(field, "abc");
    // Shift-Control-Z after an undo brings the text back; Control-A selects it all.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    // One undo takes back all three letters, as the field joins typing without a break into a
    // single step.
    EXPECT_EQ(field->text(), QString());
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), QStringLiteral("abc"));

    // The entries themselves go to the control with the focus.
    field->deselect();
    // The selection made by Control-A was cleared just above, so only the triggered entry can
    // bring it back.
    for (auto* action : window.actions()) {
        if (action->text() == QStringLiteral("Select All"))
            action->trigger();
    }
    EXPECT_EQ(field->selectedText(), QStringLiteral("abc"));
}

} // namespace
} // namespace ferrow
