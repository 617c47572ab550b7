/*
 * Tests the update preferences view over its model and the real updater service, with a fake
 * engine in place of the real one. Input goes in at the top as clicks on the switch and the Check
 * Now button, and at the bottom as results the test makes the fake report. What comes out is read
 * from the labels and from a journal that the defaults and the fake share, which puts stored
 * settings and engine calls in one order. Changes reach the labels through Qt's event queue, so
 * the tests settle before reading them.
 */
#include "Views/Updater/UpdatePreferencesView.h"

#include "Helpers/Updater/FrameworkUpdaterService.h"
#include "Helpers/Updater/UpdatePreferencesViewModel.h"
#include "Helpers/Updater/UpdaterErrorMessage.h"
#include "PalemDesign/Components/PalemToggle.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "Tests/Support/FakeUpdateController.h"
#include "Tests/Support/ViewTesting.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferrow {
namespace {

using palem::UpdateCheckOrigin;
using platform::Date;
using testing::FakeUpdateController;
using Journal = std::vector<std::string>;

const Date t0 = Date::fromSecondsSince1970(1'700'000'000); // 2023-11-14 22:13:20 UTC

// The view over its model and the real updater service, with a fake engine behind it that the
// test drives, as the Updates pane of a team-signed build has it.
class UpdatePreferencesViewTest : public ::testing::Test {
protected:
    UpdatePreferencesViewTest() {
        service.start();
        // Tests compare the whole journal, so anything that starting the service wrote is dropped
        // here.
        journal.clear();
        view.resize(460, 220);
        // Laid out, so a click lands on the switch as a person's would.
        view.show();
        settle();
    }

    void settle() {
        // Handling one event can post another, so a single pass might stop halfway through an
        // update; three turns cover a short chain.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }
    template <typename Widget> Widget& control(const char* name) {
        auto* widget = view.findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }
    // On the switch itself, as a person's click: the rest of the row takes none.
    void flipSwitch() {
        // The click goes to the middle of the switch's rectangle, turned into whole pixels because
        // mouseClick takes a QPoint. The empty braces mean no modifier keys.
        auto& toggle = control<palem::PalemToggle>("settings.updates.automaticallyChecks");
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.switchRect().center().toPoint());
    }
    QString lastChecked() {
        return control<palem::PanelLabel>("settings.updates.lastChecked").text();
    }
    std::optional<QString> error() {
        // No value means a hidden label, which differs from a shown label with empty text.
        // isHidden() reports the label's own state, so it does not depend on whether the window is
        // on screen.
        auto& label = control<palem::PanelLabel>("settings.updates.error");
        return label.isHidden() ? std::nullopt : std::optional<QString>(label.text());
    }

    Journal journal;
    testing::JournalUserDefaults defaults{journal};
    // The service's clock reads this member at each call, so a test moves time on by assigning to
    // it.
    Date now = t0;
    // Filled in through the factory when the service makes its controller, and used by the tests
    // to play the engine's part. Declared before the service so that its null initializer cannot
    // run after that.
    FakeUpdateController* engine = nullptr;
    palem::FrameworkUpdaterService service{testing::fakeFeedConfiguration(), defaults,
                                           testing::fakeControllerFactory(journal, engine),
                                           [this] { return now; }};
    palem::UpdatePreferencesViewModel model{service, {"en_GB", "UTC"}};
    UpdatePreferencesView view{model};
};

TEST_F(UpdatePreferencesViewTest, TheSwitchWritesTheKeyBeforeTheEngineFlag) {
    auto& toggle = control<palem::PalemToggle>("settings.updates.automaticallyChecks");
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(toggle.text(), "Check for updates automatically");
    // The switch starts off, so the first flip turns it on and the second turns it off again.
    // Clearing the journal in each round keeps the first flip's entries out of the second
    // comparison.
    for (const bool checks : {true, false}) {
        journal.clear();
        flipSwitch();
        const std::string value = checks ? "true" : "false";
        // Defaults and engine write to the same journal, so this one comparison checks both values
        // and that the stored key comes first.
        EXPECT_EQ(journal, (Journal{"defaults PalemUpdater.automaticallyChecks=" + value,
                                    "checksAutomatically=" + value}));
        settle();
        EXPECT_EQ(toggle.isChecked(), checks);
        EXPECT_EQ(service.automaticallyChecks(), checks);
    }
    // Drawing it again writes nothing.
    journal.clear();
    // A refresh sets the switch from the model. If that counted as a person's flip, the view would
    // write back what it had just read, and the journal would not stay empty.
    view.refreshNow();
    EXPECT_TRUE(journal.empty());
}

TEST_F(UpdatePreferencesViewTest, ShowsTheStoredChoiceWhenBuilt) {
    // Stored before the second view exists, so that view can only show it by reading the model
    // while it is being built.
    service.setAutomaticallyChecks(true);
    UpdatePreferencesView another(model);
    EXPECT_TRUE(
        another
            .findChild<palem::PalemToggle*>(QStringLiteral("settings.updates.automaticallyChecks"))
            ->isChecked());
}

class CheckNowTest : public UpdatePreferencesViewTest,
                     public ::testing::WithParamInterface<testing::CheckNowStory> {};

TEST_P(CheckNowTest, LastCheckedMovesFromNeverAfterASuccessfulCheckOnly) {
    const auto& c = GetParam();
    EXPECT_EQ(lastChecked(), "Never");
    QTest::mouseClick(&control<QPushButton>("settings.updates.checkNow"), Qt::LeftButton);
    // The comparison covers the whole journal, so asking for a check must not write any setting.
    EXPECT_EQ(journal, (Journal{"checkForUpdates"}));
    settle();
    // The check has begun but the engine has not answered: neither the time nor an error may show
    // yet.
    EXPECT_EQ(lastChecked(), "Never");
    EXPECT_EQ(error(), std::nullopt);

    // The story plays the engine's answer, and it is handed the test's clock as well.
    c.engine(*engine, now);
    settle();
    EXPECT_EQ(lastChecked(), QString::fromStdString(c.lastChecked));
    // A story without an error needs the label to be hidden, not merely empty.
    EXPECT_EQ(error(), c.error ? std::optional(QString::fromStdString(*c.error)) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Table, CheckNowTest, ::testing::ValuesIn(testing::checkNowStories()));

TEST_F(UpdatePreferencesViewTest, AFailureAfterASuccessKeepsItsTimeAndTheNextCheckClearsTheError) {
    // The first success is at 22:13:20 and the clock then moves on 3600 seconds. The failure at
    // 23:13:20 leaves "22:13" standing next to its message; the success after it, at the same
    // clock time, shows "23:13" and takes the message away.
    engine->noUpdate(UpdateCheckOrigin::user);
    now = now.addingSeconds(3600);
    engine->networkFailure(UpdateCheckOrigin::user, "timed out");
    settle();
    EXPECT_EQ(lastChecked(), "14 Nov 2023, 22:13");
    EXPECT_EQ(error(), "The update server could not be reached: timed out");
    engine->noUpdate(UpdateCheckOrigin::user);
    settle();
    EXPECT_EQ(lastChecked(), "14 Nov 2023, 23:13");
    EXPECT_EQ(error(), std::nullopt);
}

TEST_F(UpdatePreferencesViewTest, Screenshots) {
    // The engine calls below are not followed by a settle of their own, so their queued updates
    // are handled in this callback.
    const auto prepare = [this](palem::AppearanceKind) { settle(); };
    EXPECT_TRUE(testing::saveLightAndDark(view, "UpdatePreferencesView", "never", prepare));
    // The three pictures build on each other: the flip and the success made here are still in the
    // view when the failure is added for the last one.
    flipSwitch();
    engine->noUpdate(UpdateCheckOrigin::user);
    EXPECT_TRUE(testing::saveLightAndDark(view, "UpdatePreferencesView", "checked", prepare));
    engine->networkFailure(UpdateCheckOrigin::user, "Could not resolve host: updates.ferrow.app");
    EXPECT_TRUE(testing::saveLightAndDark(view, "UpdatePreferencesView", "error", prepare));
}

} // namespace
} // namespace ferrow
