// A first run as the application makes it: the delegate over the simulated desktop, its own
// routing and settings store, and the onboarding window driven through its controls.
#include "Views/Onboarding/OnboardingWindow.h"

#include "Engine/Onboarding/OnboardingViewModel.h"
#include "Engine/Switcher/TakeoverController.h"
#include "Engine/Windows/WindowRegistry.h"
#include "PalemDesign/Components/PalemPermissionRow.h"
#include "PalemDesign/Components/PalemStatusLabel.h"
#include "PalemDesign/Components/PanelSymbol.h"
#include "PalemDesign/Environment/Appearance.h"
#include "PalemDesign/Onboarding/PalemOnboardingShell.h"
#include "Tests/Support/FakePermissions.h"
#include "Tests/Support/QueueDriver.h"
#include "Tests/Support/SettingsSamples.h"
#include "Tests/Support/ViewTesting.h"
#include "Tests/Support/XServer.h"
#include "Tests/Views/App/AppDelegateScene.h"
#include "Views/Onboarding/ChoiceCard.h"
#include "Views/Onboarding/OnboardingCompleteView.h"
#include "Views/Onboarding/OnboardingPermissionView.h"
#include "Views/Onboarding/OnboardingSetupView.h"
#include "Views/Shared/AppRouter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow {
namespace {

using Step = OnboardingViewModel::Step;

// The shortcut behind the option card, which the completion step reads out as Super+Tab. The
// command modifier reads as Alt in the same texts.
const Shortcut optionTab{48, ModifierSet::option};

// Runs the whole application per test and drives it with clicks on the real controls. The
// accessors look the window up afresh on each call, because finishing drops it and reopening makes
// another; a reference kept across either would dangle.
class FirstRun : public testing::AppDelegateScene {
protected:
    // Stored settings are written before launch so that the delegate finds them when it starts.
    // Without an argument nothing is written, which is the true first run. The routing flag also
    // has to be set before launch, as appRouter() depends on the router it leads to.
    void start(const std::function<void(FerrowSettings&)>& stored = {}) {
        if (stored) {
            SettingsStore store(*defaults);
            store.update(stored);
        }
        usesOwnRouting = true;
        launch();
        settle();
        pump();
    }
    // Tears the delegate down while the base scene, with its simulated desktop and clock, still
    // exists. Widgets waiting for a deferred delete are then flushed, so none of them reaches the
    // next test.
    ~FirstRun() override {
        delegate.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An unchecked cast: it holds only for a delegate launched with its own routing, as start()
    // does.
    AppRouter& appRouter() { return static_cast<AppRouter&>(delegate->router()); }
    // Null when no onboarding window is open. shell() and model() dereference it unchecked, so
    // tests that may have no window look at this first.
    OnboardingWindow* view() { return appRouter().onboardingView(); }
    palem::PalemOnboardingShell& shell() { return view()->shell(); }
    OnboardingViewModel& model() { return view()->model(); }

    // Several rounds, because handling one event can post another, such as a layout request
    // followed by a repaint.
    static void pump() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // A failed assertion leaves only this helper, not the test that called it, so the failure is
    // recorded and the test goes on.
    void press(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        pump();
    }
    void next() { press(shell().primaryButton()); }
    void back() { press(shell().backButton()); }
    // Moves by pressing the real buttons, so each step passed through is entered and left as a
    // user would: goTo(3) from the start presses Continue three times. The steps are 0 to 4. On
    // step 4 the primary button is Get Started, which finishes onboarding and drops the window, so
    // no higher number may be passed.
    void goTo(int step) {
        while (shell().currentStep() < step)
            next();
        while (shell().currentStep() > step)
            back();
    }
    // The test clock moves the poll; the queued redraw then runs on Qt's loop.
    void wait(double seconds) {
        testing::advance(harness.queue, harness.clock, platform::seconds(seconds));
        pump();
    }
    // Null when the step on screen is of another type. Ask again after changing steps, as the
    // completion test does.
    template <typename T> T* shown() { return qobject_cast<T*>(shell().content()); }
    std::vector<QString> visibleTopLevels() {
        std::vector<QString> names;
        for (auto* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                names.push_back(widget->objectName());
        return names;
    }
};

TEST_F(FirstRun, OpensOnlyOnboarding) {
    start();
    // Compares the full list, so any second visible window fails the test, not just a missing
    // onboarding one.
    EXPECT_EQ(visibleTopLevels(), std::vector<QString>{"onboarding"});
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->window()->windowTitle(), "Welcome to Ferrow");
    EXPECT_EQ(view()->window()->size(), QSize(540, 500));
    EXPECT_EQ(view()->objectName(), "onboarding-view");
    EXPECT_EQ(delegate->root()->takeover().state(), TakeoverController::State::paused)
        << "no shortcut answers before onboarding is done";
}

// What the shell and the model must both show at one step. The walk back uses the step number as
// the index into the table, so the rows must stay in step order from 0.
struct StepRow {
    int step;
    const char* content;
    Step modelStep;
    bool back;
    const char* primary;
};

const StepRow stepRows[] = {
    {0, "onboarding.welcome", Step::welcome, false, "Continue"},
    {1, "onboarding.features", Step::features, true, "Continue"},
    {2, "onboarding.permissions", Step::permissions, true, "Continue"},
    {3, "onboarding.setup", Step::setup, true, "Continue"},
    {4, "onboarding.complete", Step::complete, true, "Get Started"},
};

TEST_F(FirstRun, ContinueWalksEveryStepAndBackReturns) {
    start();
    for (const auto& row : stepRows) {
        SCOPED_TRACE(row.content);
        goTo(row.step);
        EXPECT_EQ(shell().content()->objectName(), row.content);
        EXPECT_EQ(model().step(), row.modelStep);
        EXPECT_EQ(shell().backButton()->isVisible(), row.back);
        EXPECT_EQ(shell().primaryButton()->text(), row.primary);
        EXPECT_EQ(shell().stepDots()->current(), row.step);
    }
    // Begins at 3 because the loop above ended on step 4. Get Started is never pressed, so the
    // settings must still say that onboarding is not completed.
    for (int step = 3; step >= 0; --step) {
        back();
        EXPECT_EQ(shell().content()->objectName(), stepRows[step].content);
        EXPECT_EQ(model().step(), stepRows[step].modelStep) << "followed going back too";
    }
    EXPECT_FALSE(settings().current().hasCompletedOnboarding);
}

TEST_F(FirstRun, ThePermissionRowsTurnGrantedWithinASecondWhileTheStepIsShown) {
    // Set before the start, so the step first appears with both rows asking for access.
    harness.desktop.setTrusted(false);
    harness.desktop.setScreenRecording(false);
    start();
    goTo(2);
    auto* step = shown<OnboardingPermissionView>();
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(model().isPolling());
    auto* accessibility = step->accessibilityRow();
    auto* recording = step->screenRecordingRow();
    EXPECT_EQ(accessibility->objectName(), "onboarding.permission.accessibility");
    EXPECT_EQ(recording->objectName(), "onboarding.permission.screenRecording");
    EXPECT_TRUE(accessibility->button()->isVisible());
    EXPECT_EQ(accessibility->button()->text(), "Allow");
    EXPECT_EQ(step->symbol().name(), "shield");
    EXPECT_FALSE(accessibility->statusLabel()->isVisible());

    harness.desktop.setTrusted(true);
    harness.desktop.setScreenRecording(true);
    // The grants are already in place, but the rows only learn of them from the poll. At 0.9 s
    // nothing may have changed; the next 0.1 s completes the second, and both rows turn.
    wait(0.9);
    EXPECT_TRUE(accessibility->button()->isVisible()) << "not before the second is up";
    wait(0.1);
    EXPECT_FALSE(accessibility->button()->isVisible());
    EXPECT_TRUE(accessibility->statusLabel()->isVisible());
    EXPECT_EQ(accessibility->statusLabel()->text(), "Granted");
    EXPECT_FALSE(recording->button()->isVisible());
    EXPECT_EQ(step->symbol().name(), "checkmark.shield");

    next();
    EXPECT_FALSE(model().isPolling()) << "leaving the step stops the poll";
    back();
    EXPECT_TRUE(model().isPolling()) << "coming back starts it again";
}

// Reads of the grants over three seconds, by whoever reads them.
TEST_F(FirstRun, ThePermissionStepPollsOnceASecondAndComingBackStartsOnePoll) {
    start();
    // Counts by difference, so reads made before the call do not matter. The log cannot tell who
    // did the reading, so the figure includes any other part of the application that checks the
    // grant.
    auto readsOver3s = [&] {
        const auto before = harness.desktop.log().count("CGPreflightScreenCaptureAccess");
        wait(3);
        return harness.desktop.log().count("CGPreflightScreenCaptureAccess") - before;
    };
    goTo(3);
    // The baseline, taken on a step that does not poll. What the permission step adds is measured
    // against it.
    const auto elsewhere = readsOver3s();
    goTo(2);
    // Moves the start halfway between two ticks. The window then runs from 0.5 s to 3.5 s and
    // holds the ticks at 1, 2 and 3 s, with none on its edge, so the count is exactly three.
    wait(0.5);
    const auto shown = readsOver3s();
    EXPECT_EQ(shown, elsewhere + 3) << "one read a second while the step is shown";
    goTo(3);
    EXPECT_EQ(readsOver3s(), elsewhere) << "none once it is left";
    // Enters the step, leaves it backwards and enters it again. If an earlier poll survived, two
    // would run at once and add six reads over three seconds instead of three.
    goTo(2);
    goTo(1);
    goTo(2);
    wait(0.5);
    EXPECT_EQ(readsOver3s(), shown) << "coming back runs exactly one poll";
}

TEST_F(FirstRun, ContinueNeedsNoGrant) {
    harness.desktop.setTrusted(false);
    start();
    goTo(3);
    EXPECT_EQ(shell().content()->objectName(), "onboarding.setup");
}

// Builds the model and the step by hand, without launching the application, so that the test holds
// the only lasting reference to the router. The locals are declared in order of dependence: the
// step goes first, then the model, then what the model refers to.
TEST_F(FirstRun, AllowReachesTheRouterAndDoesNothingOnceItIsGone) {
    harness.desktop.setTrusted(false);
    harness.desktop.setScreenRecording(false);
    auto router = std::make_shared<testing::RecordingRouter>();
    platform::InMemoryUserDefaults memory;
    SettingsStore store(memory);
    testing::FakePermissions permissions;
    OnboardingViewModel model({.settings = store,
                               .permissions = permissions,
                               .router = router,
                               .mainQueue = harness.queue,
                               .onFinish = {}});
    OnboardingPermissionView step(model);
    step.show();
    QTest::mouseClick(step.accessibilityRow()->button(), Qt::LeftButton);
    QTest::mouseClick(step.screenRecordingRow()->button(), Qt::LeftButton);
    EXPECT_EQ(router->calls, (std::vector<std::string>{"accessibility", "screenRecording"}));
    std::weak_ptr<testing::RecordingRouter> gone = router;
    router.reset();
    // Shows that the model does not keep the router alive. The click that follows must find it
    // gone and do nothing.
    ASSERT_TRUE(gone.expired());
    QTest::mouseClick(step.accessibilityRow()->button(), Qt::LeftButton);
}

TEST_F(FirstRun, TheSetupStepShowsTheStoredChoicesOnArrival) {
    // Stores an option shortcut so that the cards must follow the settings and not a fixed first
    // choice. mostUsed shows as the adaptive card and icons as the third style segment.
    start([](FerrowSettings& s) {
        s.switchers.front().shortcut = optionTab;
        s.arrange = ArrangeMode::mostUsed;
        s.style = SwitcherStyle::icons;
    });
    goTo(3);
    auto* setup = shown<OnboardingSetupView>();
    ASSERT_NE(setup, nullptr);
    EXPECT_FALSE(setup->commandCard()->isOn());
    EXPECT_TRUE(setup->optionCard()->isOn());
    EXPECT_TRUE(setup->adaptiveCard()->isOn());
    EXPECT_FALSE(setup->recentCard()->isOn());
    EXPECT_TRUE(setup->styleSegments()[2]->isChecked());
    EXPECT_EQ(setup->commandCard()->accessibleName(),
              "Alt Tab. Takes over from the desktop\u2019s own switcher");
    EXPECT_EQ(setup->optionCard()->caption(), "Keeps the desktop\u2019s own switcher on Alt+Tab");
}

TEST_F(FirstRun, TheStylePickerOffersEveryStyleWithoutScreenRecording) {
    harness.desktop.setScreenRecording(false);
    start();
    goTo(3);
    // The order of the segments, as the tests here use it, is previews at 0, list at 1 and icons
    // at 2.
    for (auto* segment : shown<OnboardingSetupView>()->styleSegments()) {
        EXPECT_TRUE(segment->isVisible());
        EXPECT_TRUE(segment->isEnabled());
    }
    press(shown<OnboardingSetupView>()->styleSegments()[2]);
    EXPECT_EQ(model().style(), SwitcherStyle::icons);
    press(shown<OnboardingSetupView>()->styleSegments()[0]);
    EXPECT_EQ(model().style(), SwitcherStyle::previews) << "previews stay on offer";
}

TEST_F(FirstRun, TheCompletionSentenceNamesTheChosenModifier) {
    start();
    goTo(4);
    auto* complete = shown<OnboardingCompleteView>();
    ASSERT_NE(complete, nullptr);
    EXPECT_EQ(complete->shownSentence(), "Tap Alt+Tab to jump back. Hold Alt to see every "
                                         "window.\nFerrow also lives in your system tray.");
    back();
    press(shown<OnboardingSetupView>()->optionCard());
    next();
    // Fetched again instead of reusing `complete`, since the step was left and entered anew after
    // the choice changed.
    EXPECT_EQ(shown<OnboardingCompleteView>()->shownSentence(),
              "Tap Super+Tab to jump back. Hold Super to see every window.\nFerrow also lives "
              "in your system tray.");
}

TEST_F(FirstRun, GetStartedWritesTheChoicesOnceAndTheShortcutsAnswerAtOnce) {
    // A switcher beyond the two that onboarding writes, there to show that finishing leaves it as
    // it was.
    const SwitcherConfig added{testing::sampleUUID(3), SwitcherScope::currentSpace,
                               Shortcut{18, ModifierSet::control}};
    start([&](FerrowSettings& s) {
        s.switchers.front().shortcut = optionTab;
        s.switchers.push_back(added);
    });
    int published = 0;
    auto publication =
        settings().publisher().sinkDroppingFirst([&](const FerrowSettings&) { ++published; });
    goTo(3);
    auto* setup = shown<OnboardingSetupView>();
    press(setup->commandCard());
    press(setup->recentCard());
    press(setup->styleSegments()[1]);
    EXPECT_TRUE(setup->commandCard()->isOn());
    EXPECT_FALSE(setup->adaptiveCard()->isOn());
    EXPECT_EQ(published, 0) << "choices stay in the model until the end";
    goTo(4);
    // A QPointer turns null when its widget is destroyed. It has to be taken now, because after
    // Get Started there is no view left to ask.
    QPointer<QWidget> window = view()->window();
    next();
    // processEvents() does not carry out deferred deletes when called like this, outside a running
    // event loop, so they are sent explicitly before the window is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();

    EXPECT_EQ(published, 1) << "one update";
    const auto result = settings().current();
    // The command card moves both of the first two switchers: key 48 and key 50 each end up with
    // the command modifier, although the first was stored with option. The third keeps its control
    // shortcut.
    EXPECT_EQ(result.switchers[0].shortcut, (Shortcut{48, ModifierSet::command}));
    EXPECT_EQ(result.switchers[1].shortcut, (Shortcut{50, ModifierSet::command}));
    EXPECT_EQ(result.switchers[2], added);
    EXPECT_EQ(result.arrange, ArrangeMode::recent);
    EXPECT_EQ(result.style, SwitcherStyle::list);
    EXPECT_TRUE(result.hasCompletedOnboarding);
    // A second store over the same defaults reads what was written, not what the first one holds
    // in memory.
    EXPECT_EQ(SettingsStore(*defaults).current(), result) << "persisted";
    EXPECT_TRUE(window.isNull()) << "the window is dropped";
    EXPECT_EQ(appRouter().onboardingWindow(), nullptr);
    EXPECT_NE(delegate->root()->takeover().state(), TakeoverController::State::paused)
        << "the takeover is refreshed in the same process";
}

// Finishing with nothing to change publishes nothing, so only the finish handler can make
// access granted meanwhile take effect.
TEST_F(FirstRun, GetStartedPutsAccessGrantedMeanwhileToUseAtOnce) {
    harness.desktop.setTrusted(false);
    // Already onboarded, so no window opens at launch, and without access no windows are listed.
    // Onboarding is then opened by hand, which leaves finishing with no setting to change.
    start([](FerrowSettings& s) { s.hasCompletedOnboarding = true; });
    ASSERT_EQ(view(), nullptr);
    ASSERT_TRUE(delegate->root()->registry().windows().empty());
    appRouter().openOnboarding();
    pump();
    goTo(4);
    harness.desktop.setTrusted(true);
    // The grant is in place but the test clock has not moved, so nothing has noticed it yet. The
    // press below does not move the clock either, which leaves the finish handler as the cause of
    // the new state.
    ASSERT_EQ(delegate->root()->takeover().state(), TakeoverController::State::noAccessibility);
    next();
    EXPECT_EQ(delegate->root()->takeover().state(), TakeoverController::State::answering)
        << "at once, not at the takeover's next look";
    // The reads run off the main thread and come back through the main queue.
    EXPECT_TRUE(testing::waitUntil([&] {
        // Each try moves the test clock half a second so queued work can run, while the wait
        // itself gives the other thread real time to finish.
        testing::advance(harness.queue, harness.clock, platform::seconds(0.5));
        return !delegate->root()->registry().windows().empty();
    }));
}

TEST_F(FirstRun, ClosingMidwayWritesNothingAndTheNextOpeningStartsAgain) {
    harness.desktop.setTrusted(false);
    start();
    goTo(2);
    ASSERT_TRUE(model().isPolling());
    // Closes the window as a user would, with the poll still running, and without finishing.
    view()->window()->close();
    pump();
    EXPECT_FALSE(model().isPolling()) << "a hidden window polls nothing";
    EXPECT_FALSE(settings().current().hasCompletedOnboarding);
    EXPECT_EQ(delegate->root()->takeover().state(), TakeoverController::State::paused);

    delegate->applicationShouldHandleReopen();
    // Clears away the old window, so what is examined next can only be the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    pump();
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(view()->isVisible());
    EXPECT_EQ(shell().currentStep(), 0) << "a fresh window and model";

    // The next start, over the same defaults, opens onboarding again.
    delegate->applicationWillTerminate();
    // The first delegate is gone, with its pending deletes carried out, before a second is
    // launched over the same scene.
    delegate.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    launch();
    settle();
    pump();
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(view()->isVisible());
}

TEST_F(FirstRun, AWindowDestroyedOnThePermissionStepLeavesNoPollBehind) {
    harness.desktop.setTrusted(false);
    start();
    goTo(2);
    ASSERT_TRUE(model().isPolling());
    // Destroys the window outright instead of closing it, so no hiding step comes first to stop
    // the poll. The router must also notice, as the null view shows.
    delete view()->window();
    EXPECT_EQ(view(), nullptr);
    // A tick reaching the freed model would be reported here by the address sanitiser.
    wait(3);
}

TEST_F(FirstRun, Screenshots) {
    harness.desktop.setTrusted(false);
    harness.desktop.setScreenRecording(false);
    start();
    // Turned off so that a capture cannot catch a step halfway through its transition.
    shell().setAnimated(false);
    auto save = [&](const QString& state) {
        // The callback runs the event loop after each change of appearance, so the new colours are
        // painted before the capture.
        EXPECT_TRUE(testing::saveLightAndDark(*view()->window(), QStringLiteral("Onboarding"),
                                              state, [](palem::AppearanceKind) { pump(); }));
    };
    // Indexed by step number. Both grants are still refused on this pass, so step 2 is saved in
    // its notGranted state.
    const char* names[] = {"welcome", "features", "permissions-notGranted", "setup", "complete"};
    for (int step = 0; step < 5; ++step) {
        goTo(step);
        save(QString::fromLatin1(names[step]));
    }
    // Goes back to grant one permission at a time. Each grant needs a full second on the test
    // clock, or the poll would not have seen it and the picture would show the old row.
    goTo(2);
    harness.desktop.setTrusted(true);
    wait(1);
    save(QStringLiteral("permissions-accessibilityGranted"));
    harness.desktop.setScreenRecording(true);
    wait(1);
    save(QStringLiteral("permissions-granted"));
    goTo(3);
    press(shown<OnboardingSetupView>()->optionCard());
    press(shown<OnboardingSetupView>()->recentCard());
    save(QStringLiteral("setup-optionRecent"));
}

} // namespace
} // namespace ferrow
