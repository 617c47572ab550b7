// The router's two windows, found as the user sees them: by name among the top-level windows.

#include "Views/Shared/AppRouter.h"

#include "Engine/Learning/LearningService.h"
#include "Helpers/InMemory/InMemoryHabitStore.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/FakeAppListing.h"
#include "Tests/Support/FakePermissions.h"
#include "Tests/Support/QueueDriver.h"
#include "Tests/Support/StaticLoginItem.h"
#include "Tests/Support/ViewTesting.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace ferrow;
using namespace std::chrono_literals;

namespace {

// Qt lists hidden top-level widgets too, so a closed window stays in that list until it is
// deleted. The visibility check keeps such leftovers out of the result, while two open windows
// with the same object name both show up.
std::vector<QWidget*> visibleWindows(const QString& name) {
    std::vector<QWidget*> found;
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            found.push_back(widget);
    }
    return found;
}

// Builds a rule from one word: "Safari" gives the identifier "com.example.Safari" and the display
// name "Safari". The reuse table calls this twice for one row, once to send the rule and once to
// expect it, so two calls with the same name have to compare equal.
AppRule ruleFor(const std::string& name) {
    AppRule rule;
    rule.app = AppRef{"com.example." + name, name};
    return rule;
}

class AppRouterTest : public ::testing::Test {
protected:
    // The sink captures this fixture and keeps only the "Routing" category, so messages from other
    // parts can't upset the exact line counts in the pane tests. It is installed after the members
    // are built, so the list starts with what the router logs once a test drives it.
    AppRouterTest() {
        platform::Log::setSink([this](const platform::LogEntry& entry) {
            if (entry.category == "Routing")
                logLines.push_back(entry.message);
        });
    }
    // The order matters. The router goes first, while the objects it was given still exist. The
    // sink is cleared next because it points into this fixture. Flushing deferred deletes last
    // destroys windows released with deleteLater, so they don't linger among the top-level widgets
    // of the next test.
    ~AppRouterTest() override {
        router.reset();
        platform::Log::setSink({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Called from the initializer of the router member, so it may only use members declared above
    // that one. The callbacks append to a shared list instead of acting, which lets a test check
    // both which ones ran and in what order.
    AppRouterEnvironment environment() {
        return {.settings = settings,
                .permissions = permissions,
                .loginItem = loginItem,
                .mainQueue = queue,
                .setRecordingShortcut = [](bool) {},
                .isSessionActive = [this] { return sessionActive; },
                .endSession = [this] { events.push_back("endSession"); },
                .hideGlow = [this] { events.push_back("hideGlow"); },
                .onboardingFinished = [this] { events.push_back("onboardingFinished"); },
                .appList = appList,
                .learning = learning};
    }

    // Zero or several matches record a failure but don't stop the test. The caller then gets null,
    // so it has to check the pointer before using it.
    QWidget* onlyVisible(const char* name) {
        auto windows = visibleWindows(QString::fromLatin1(name));
        EXPECT_EQ(windows.size(), 1u) << name;
        return windows.size() == 1 ? windows.front() : nullptr;
    }

    // Declaration order is construction order here: the settings need the defaults, the queue
    // needs the clock, and the learning service needs the settings and dates. The router comes
    // last, so it is built from finished objects.
    platform::InMemoryUserDefaults defaults;
    SettingsStore settings{defaults};
    ferrow::testing::FakePermissions permissions;
    ferrow::testing::StaticLoginItem loginItem;
    ferrow::testing::FakeAppListing appList;
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    SystemDateProvider dates;
    LearningService learning{std::make_unique<InMemoryHabitStore>(), settings, dates,
                             platform::Calendar::current()};
    // Read through a lambda each time the router asks, so a test can change it after the router
    // has been built.
    bool sessionActive = false;
    std::vector<std::string> events;
    std::vector<std::string> logLines;
    // Shared, as the application holds it: the onboarding model holds it weakly.
    std::shared_ptr<AppRouter> router = std::make_shared<AppRouter>(environment());
};

using RouterStep = std::function<void(AppRouter&)>;

// The section is captured by value because the returned step is stored in a parameter table and
// runs long after this call has ended.
RouterStep open(std::optional<SettingsSection> section) {
    return [section](AppRouter& router) { router.openSettings(section); };
}
RouterStep edit(std::optional<AppRule> rule) {
    return [rule](AppRouter& router) { router.editRule(rule); };
}

// Two steps run in turn on one router, with an optional close between them. The last three fields
// are the expected outcome after the second step: whether the first window survived, and what the
// view then shows.
struct ReuseCase {
    const char* name;
    RouterStep first;
    bool closeFirst;
    RouterStep second;
    bool reused;
    SettingsSection section;
    std::optional<SettingsWindow::RuleRequest> request;
};

class SettingsReuseTest : public AppRouterTest, public ::testing::WithParamInterface<ReuseCase> {};

TEST_P(SettingsReuseTest, OpensOneSettingsWindowOnTheExpectedSection) {
    const auto& row = GetParam();
    row.first(*router);
    // A QPointer turns null when its widget is destroyed. A raw pointer would dangle after a
    // replacement and could even equal the new window if the address were used again.
    QPointer<QWidget> first = router->settingsWindow();
    ASSERT_TRUE(first);
    if (row.closeFirst)
        first->close();

    row.second(*router);
    // No event loop runs in this test, so a deferred delete would stay pending. Sending those
    // events by hand makes the null check on the first window meaningful.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    auto* shown = onlyVisible("settings");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown, router->settingsWindow());
    // For a replaced window the QPointer is null by now while the shown one is not, so the
    // comparison gives false, matching a row that expects no reuse.
    EXPECT_EQ(shown == first.data(), row.reused);
    EXPECT_EQ(row.reused, !first.isNull()) << "a replaced window is released";
    auto* view = router->settingsView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->window(), shown);
    EXPECT_EQ(view->selection(), row.section);
    EXPECT_EQ(view->ruleRequest(), row.request);
}

// Only a visible window opened again without a section is reused, and it keeps its state: after a
// "Mail" rule request, a plain open still shows the rules section with that request. Naming a
// section replaces the window even when it is already selected. A blank rule request is an engaged
// optional holding an empty request, which differs from having no request at all.
INSTANTIATE_TEST_SUITE_P(
    Routing, SettingsReuseTest,
    ::testing::Values(
        ReuseCase{"VisibleWithoutSectionKeepsItsSection", open(SettingsSection::rules), false,
                  open(std::nullopt), true, SettingsSection::rules, std::nullopt},
        ReuseCase{"AnotherSectionBuildsNew", open(SettingsSection::rules), false,
                  open(SettingsSection::about), false, SettingsSection::about, std::nullopt},
        ReuseCase{"SameSectionStillBuildsNew", open(SettingsSection::tabs), false,
                  open(SettingsSection::tabs), false, SettingsSection::tabs, std::nullopt},
        ReuseCase{"ClosedWindowIsBuiltAgainOnGeneral", open(SettingsSection::rules), true,
                  open(std::nullopt), false, SettingsSection::general, std::nullopt},
        ReuseCase{"RuleRequestBuildsNewOnRules", open(SettingsSection::about), false,
                  edit(ruleFor("Safari")), false, SettingsSection::rules,
                  SettingsWindow::RuleRequest{ruleFor("Safari")}},
        ReuseCase{"BlankRuleRequest", open(std::nullopt), false, edit(std::nullopt), false,
                  SettingsSection::rules, SettingsWindow::RuleRequest{}},
        ReuseCase{"ConsumedRequestAllowsReuse", edit(ruleFor("Mail")), false, open(std::nullopt),
                  true, SettingsSection::rules, SettingsWindow::RuleRequest{ruleFor("Mail")}}),
    [](const auto& info) { return std::string(info.param.name); });

struct WindowCase {
    const char* name;
    RouterStep openIt;
    std::function<QWidget*(AppRouter&)> window;
    const char* title;
    QSize size;
};

class RouterWindowTest : public AppRouterTest, public ::testing::WithParamInterface<WindowCase> {};

// Closing is tested inside a real event loop, since that is where a last closed window could end
// the application. Afterwards the router must still return the same pointer, so the window was
// hidden and not dropped.
TEST_P(RouterWindowTest, HasTitleAndFixedSizeAndClosingOnlyHidesIt) {
    const auto& row = GetParam();
    row.openIt(*router);
    auto* window = row.window(*router);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowTitle(), QString::fromLatin1(row.title));
    EXPECT_EQ(window->size(), row.size);
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";

    // The application only ends on a last window closed while its loop runs.
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    // The zero timer fires once the loop below has started. The exit is queued as a second timer
    // so the loop gets another turn after the close, and it is tied to the application so that it
    // still fires if closing were to destroy the window.
    QTimer::singleShot(0, window, [window] {
        window->close();
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    });
    QCoreApplication::exec();
    EXPECT_EQ(lastClosed.count(), 0) << "closing it must not end the application";
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(row.window(*router), window) << "kept after closing";
}

INSTANTIATE_TEST_SUITE_P(
    Routing, RouterWindowTest,
    ::testing::Values(WindowCase{"Settings", open(std::nullopt),
                                 [](AppRouter& router) { return router.settingsWindow(); },
                                 "Ferrow Settings", QSize(700, 550)},
                      WindowCase{"Onboarding", [](AppRouter& router) { router.openOnboarding(); },
                                 [](AppRouter& router) { return router.onboardingWindow(); },
                                 "Welcome to Ferrow", QSize(540, 500)}),
    [](const auto& info) { return std::string(info.param.name); });

struct SessionCase {
    const char* name;
    RouterStep step;
    bool sessionActive;
    std::vector<std::string> events;
};

class SessionCancelTest : public AppRouterTest,
                          public ::testing::WithParamInterface<SessionCase> {};

// Comparing the whole list checks order and count at once: a running session must give
// "endSession" then "hideGlow", once each, and an idle router must call neither. In both cases the
// settings window still has to open.
TEST_P(SessionCancelTest, EndsARunningSessionAndHidesTheGlowFirst) {
    const auto& row = GetParam();
    sessionActive = row.sessionActive;
    row.step(*router);
    EXPECT_EQ(events, row.events);
    EXPECT_NE(onlyVisible("settings"), nullptr);
}

const std::vector<std::string> cancelled{"endSession", "hideGlow"};

INSTANTIATE_TEST_SUITE_P(
    Routing, SessionCancelTest,
    ::testing::Values(SessionCase{"RuleDuringSession", edit(ruleFor("Notes")), true, cancelled},
                      SessionCase{"SettingsDuringSession", open(std::nullopt), true, cancelled},
                      SessionCase{"RuleWhenIdle", edit(std::nullopt), false, {}},
                      SessionCase{"SettingsWhenIdle", open(SettingsSection::about), false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Opening twice must leave the first window as the single visible one. After a close, the test
// accepts either the old window shown again or a new one, as long as exactly one is visible and
// the router reports that one.
TEST_F(AppRouterTest, OnboardingIsNeverOpenTwice) {
    router->openOnboarding();
    auto* first = router->onboardingWindow();
    router->openOnboarding();
    EXPECT_EQ(onlyVisible("onboarding"), first);

    first->close();
    router->openOnboarding();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* second = onlyVisible("onboarding");
    EXPECT_EQ(second, router->onboardingWindow());
}

// The QPointer proves the window was really destroyed, not just hidden, and the router must stop
// returning it. The exact list comparison also fails if the callback runs twice.
TEST_F(AppRouterTest, FinishingOnboardingDropsItsWindowThenTellsTheApplication) {
    router->openOnboarding();
    QPointer<QWidget> window = router->onboardingWindow();
    router->finishOnboarding();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(router->onboardingWindow(), nullptr);
    EXPECT_EQ(events, std::vector<std::string>{"onboardingFinished"});
}

// The two counts are the expected permission requests. A delay of zero means the log line must
// already exist when the step returns, without moving the clock.
struct PaneCase {
    const char* name;
    RouterStep step;
    int accessibilityRequests;
    int screenRecordingRequests;
    platform::Duration paneDelay;
    const char* pane;
};

class PrivacyPaneTest : public AppRouterTest, public ::testing::WithParamInterface<PaneCase> {};

TEST_P(PrivacyPaneTest, RequestsAccessThenLogsThatNoPaneExists) {
    const auto& row = GetParam();
    row.step(*router);
    EXPECT_EQ(permissions.accessibilityRequests, row.accessibilityRequests);
    EXPECT_EQ(permissions.screenRecordingRequests, row.screenRecordingRequests);
    // Checks both sides of the deadline. With 1500 ms the clock first moves 1499 ms, where nothing
    // may be logged, then 1 ms more, where the line must appear.
    if (row.paneDelay > 0ms) {
        ASSERT_TRUE(ferrow::testing::advance(queue, clock, row.paneDelay - 1ms));
        EXPECT_TRUE(logLines.empty()) << "the pane waits for the request";
        ASSERT_TRUE(ferrow::testing::advance(queue, clock, 1ms));
    }
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines.front().find(row.pane), std::string::npos) << logLines.front();
    EXPECT_TRUE(visibleWindows(QStringLiteral("settings")).empty());
    EXPECT_TRUE(visibleWindows(QStringLiteral("onboarding")).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Routing, PrivacyPaneTest,
    ::testing::Values(
        PaneCase{"Accessibility", [](AppRouter& router) { router.openAccessibilitySettings(); }, 1,
                 0, 0ms, "Privacy_Accessibility"},
        PaneCase{"ScreenRecording", [](AppRouter& router) { router.openScreenRecordingSettings(); },
                 0, 1, 1500ms, "Privacy_ScreenCapture"},
        PaneCase{"Automation", [](AppRouter& router) { router.openAutomationSettings(); }, 0, 0,
                 0ms, "Privacy_Automation"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two seconds is well past the 1500 ms delay used for this pane, so the delayed work has come due
// by then. It must cope with the router having been destroyed and log nothing.
TEST_F(AppRouterTest, DelayedPaneDoesNothingOnceTheRouterIsGone) {
    router->openScreenRecordingSettings();
    router.reset();
    ASSERT_TRUE(ferrow::testing::advance(queue, clock, 2s));
    EXPECT_TRUE(logLines.empty());
}

} // namespace
