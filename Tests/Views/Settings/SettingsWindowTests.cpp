// The settings window as the application opens it: the delegate over the simulated desktop,
// its own routing and settings store, and the window driven through its sidebar.
#include "Views/Settings/SettingsWindow.h"

#include "Engine/Learning/LearningService.h"
#include "Engine/Settings/AppListModel.h"
#include "Engine/Switcher/TakeoverController.h"
#include "Helpers/System/AppListProvider.h"
#include "Helpers/Updater/StubUpdaterService.h"
#include "PalemDesign/Components/PalemSettingsSearchField.h"
#include "PalemDesign/Settings/PalemSettingsShell.h"
#include "PalemDesign/Settings/PalemSettingsSidebarRow.h"
#include "PalemDesign/Utilities/SystemSymbol.h"
#include "Store/JSONHabitStore.h"
#include "Tests/Support/ViewTesting.h"
#include "Tests/Views/App/AppDelegateScene.h"
#include "Views/Settings/LearningSettingsView.h"
#include "Views/Settings/SettingsModels.h"
#include "Views/Settings/SettingsWindowSections.h"
#include "Views/Shared/AppRouter.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace ferrow {
namespace {

class SettingsWindowTest : public testing::AppDelegateScene {
protected:
    // The application goes first, while the scene it runs on still exists. The windows it leaves
    // to deleteLater are then deleted before the next test looks at the top-level widgets.
    ~SettingsWindowTest() override {
        delegate.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The arguments stand for the command line, so a test can choose the opening section the way a
    // launch would. The default opens the settings with no section named.
    void start(std::vector<std::string> arguments = {"--open-settings"}) {
        storeOnboarded(true);
        usesOwnRouting = true;
        launch(std::move(arguments));
        settle();
        pump();
    }

    // Valid because start() asks for the application's own routing before launching. With another
    // router this unchecked cast would be wrong.
    AppRouter& appRouter() { return static_cast<AppRouter&>(delegate->router()); }
    // Ask again after each request to the router instead of keeping the pointer, since opening a
    // named section replaces the window. It is dereferenced by shell(), so a window must be open
    // there.
    SettingsWindow* view() { return appRouter().settingsView(); }
    palem::PalemSettingsShell& shell() { return view()->shell(); }

    // Deferred deletes are sent first, because processEvents() does not deliver them here. Tests
    // rely on this when they check through a QPointer that an old pane is gone. It is static so
    // that a lambda without captures can call it.
    static void pump() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Looks the row up by object name, for example settings.sidebar.General, and gives null for a
    // title that has no row.
    palem::PalemSettingsSidebarRow* row(const char* title) {
        return view()->findChild<palem::PalemSettingsSidebarRow*>(
            QStringLiteral("settings.sidebar.") + QString::fromLatin1(title));
    }
    void click(const char* title) {
        auto* target = row(title);
        // A failed ASSERT leaves this helper only, not the calling test, which goes on with the
        // section unchanged.
        ASSERT_NE(target, nullptr) << title;
        QTest::mouseClick(target, Qt::LeftButton);
        pump();
    }
    // The old query is selected and deleted with a key press, and the new one typed, so the field
    // sees real editing. An empty text just clears the filter.
    void search(const QString& text) {
        auto* field = shell().searchField()->field();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(field, text);
        pump();
    }
    // Titles come in the order of settingsSections(). isVisible() is also false when a parent is
    // hidden, so the result means something only while the window is showing.
    std::vector<QString> visibleRows() {
        std::vector<QString> titles;
        for (auto section : settingsSections()) {
            auto* sectionRow = shell().row(sidebarIndex(section));
            if (sectionRow->isVisible())
                titles.push_back(sectionRow->section().title);
        }
        return titles;
    }
    // A visible window without an object name adds an empty string, so comparing with the single
    // name "settings" also rules out stray windows.
    std::vector<QString> visibleWindows() {
        std::vector<QString> names;
        for (auto* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                names.push_back(widget->objectName());
        return names;
    }
};

TEST_F(SettingsWindowTest, OpensOnGeneralInAFixedWindow) {
    start();
    EXPECT_EQ(visibleWindows(), std::vector<QString>{"settings"});
    ASSERT_NE(view(), nullptr);
    auto* window = view()->window();
    EXPECT_EQ(window->windowTitle(), "Ferrow Settings");
    EXPECT_EQ(window->size(), QSize(700, 550));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(view()->selection(), SettingsSection::general);
    EXPECT_EQ(shell().header()->text(), "General");
    EXPECT_EQ(shell().pane()->objectName(), "settings.general");
}

TEST_F(SettingsWindowTest, TheSectionArgumentOpensThere) {
    start({"--open-settings", "--settings-section", "Appearance"});
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->selection(), SettingsSection::appearance);
    EXPECT_EQ(shell().header()->text(), "Appearance");
    EXPECT_EQ(shell().pane()->objectName(), "settings.appearance");
    EXPECT_TRUE(row("Appearance")->isSelected());
}

// A section name that matches nothing must not keep the settings from opening; General is the
// fallback.
TEST_F(SettingsWindowTest, AnUnknownSectionArgumentOpensOnGeneral) {
    start({"--open-settings", "--settings-section", "Nowhere"});
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->selection(), SettingsSection::general);
}

// Every row is found by its identifier, in sidebar order, and draws a symbol the font has: an
// unknown name would draw a crossed box.
TEST_F(SettingsWindowTest, EverySectionHasItsRowAndAKnownSymbol) {
    start();
    const std::vector<QString> order{"General", "Order",    "Windows", "Appearance", "Rules",
                                     "Tabs",    "Learning", "Updates", "About"};
    EXPECT_EQ(visibleRows(), order);
    for (auto section : settingsSections()) {
        const auto described = describe(section);
        SCOPED_TRACE(described.title.toStdString());
        // The raw value is what names a section on the command line, and it must equal the title,
        // because other tests here pass the title as the argument.
        EXPECT_EQ(described.title.toStdString(), rawValue(section));
        EXPECT_TRUE(palem::SystemSymbol::codepoint(described.systemImage).has_value());
        // Keywords are stored in lower case, while a query may be typed in mixed case, as "Alt
        // Tab" is in the search cases.
        for (const auto& keyword : described.searchKeywords)
            EXPECT_EQ(keyword, keyword.toLower());
        EXPECT_EQ(shell().row(sidebarIndex(section))->objectName(),
                  QStringLiteral("settings.sidebar.") + described.title);
    }
}

// A query and the titles of the rows that should stay, listed in sidebar order because
// visibleRows() returns them that way.
struct SearchCase {
    const char* name;
    QString query;
    std::vector<QString> kept;
};

void PrintTo(const SearchCase& row, std::ostream* out) {
    *out << row.name;
}

// SettingsWindowTest already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class SettingsSearchTest : public SettingsWindowTest,
                           public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SettingsSearchTest, KeepsTheMatchingRowsAndTheSelection) {
    // No search case keeps the Order row, so in each one the selected section is itself filtered
    // out. The selection, header and pane must stay even though their row is hidden.
    start({"--open-settings", "--settings-section", "Order"});
    // A QPointer turns null when its pane is deleted, so the comparison below fails if the search
    // replaced the pane.
    QPointer<QWidget> pane = shell().pane();
    search(GetParam().query);
    EXPECT_EQ(visibleRows(), GetParam().kept);
    EXPECT_EQ(view()->selection(), SettingsSection::order);
    EXPECT_EQ(shell().header()->text(), "Order");
    EXPECT_EQ(shell().pane(), pane.data()) << "a search builds no pane";

    // Clearing the query brings back the full list, with Order still marked as selected.
    search(QString());
    EXPECT_EQ(visibleRows().size(), settingsSections().size());
    EXPECT_TRUE(row("Order")->isSelected());
}

// The cases cover a word shared by two sections, mixed case, phrases with a space, a straight
// apostrophe as typed on a keyboard, and a word that leaves the list empty.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsSearchTest,
                         ::testing::Values(SearchCase{"Colour", "colour", {"Appearance"}},
                                           SearchCase{"Version", "version", {"Updates", "About"}},
                                           SearchCase{"Habits", "habits", {"Rules", "Learning"}},
                                           SearchCase{"AltTab", "Alt Tab", {"General"}},
                                           SearchCase{"CommandTab", "command tab", {"General"}},
                                           SearchCase{"SystemTray", "system tray", {"General"}},
                                           SearchCase{"MenuBar", "menu bar", {"General"}},
                                           SearchCase{"Workspaces", "workspaces", {"Windows"}},
                                           SearchCase{"StraightApostrophe", "when i'm", {"Rules"}},
                                           SearchCase{"Nothing", "zebra", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsWindowTest, ASectionSwitchRebuildsThePaneOverTheSameModels) {
    start();
    // The addresses are noted before any switch, so the checks at the end compare identity and
    // would notice models rebuilt with equal contents.
    SettingsModels* models = &view()->models();
    auto* general = &models->general();
    auto* appearanceModel = &models->appearance();
    // This becomes null once the pane is really deleted; click() ends in pump(), which delivers
    // the deferred delete.
    QPointer<QWidget> before = shell().pane();
    click("Appearance");
    EXPECT_EQ(view()->selection(), SettingsSection::appearance);
    EXPECT_TRUE(before.isNull()) << "the old pane is gone";
    QPointer<QWidget> appearance = shell().pane();
    EXPECT_EQ(appearance->objectName(), "settings.appearance");
    click("General");
    EXPECT_TRUE(appearance.isNull());
    EXPECT_EQ(view()->selection(), SettingsSection::general);
    EXPECT_EQ(shell().pane()->objectName(), "settings.general");
    EXPECT_EQ(&view()->models(), models) << "the models live as long as the window";
    EXPECT_EQ(&models->general(), general);
    EXPECT_EQ(&models->appearance(), appearanceModel);
}

// The window's two app lists edit their own fields, and load the installed apps from the
// application's own listing, whose answer comes back on the main queue.
TEST_F(SettingsWindowTest, TheAppListsEditPinsAndNeverShowOverTheInstalledApps) {
    start();
    const AppRef mail{"org.mail", "Mail"};
    const AppRef notes{"org.notes", "Notes"};
    // Mail is put in both lists on purpose. Removing it from one must leave it in the other, which
    // would fail if both models edited the same field.
    settings().update([&](FerrowSettings& s) {
        s.pins = {notes, mail};
        s.neverShow = {mail};
    });
    auto& pins = view()->models().pinList();
    auto& neverShow = view()->models().neverShowList();
    EXPECT_EQ(pins.apps(), (std::vector<AppRef>{notes, mail}));
    neverShow.remove(mail);
    EXPECT_TRUE(settings().current().neverShow.empty());
    EXPECT_EQ(settings().current().pins, (std::vector<AppRef>{notes, mail}));

    int announced = 0;
    // The count starts before the load is asked for, so the announcement cannot be missed.
    auto subscription = pins.objectWillChange.sink([&] { ++announced; });
    pins.loadCatalog();
    // The wait polls for up to five seconds. Each turn runs the queued work and then sleeps for a
    // millisecond, giving the listing time to finish. If nothing arrives, the loop ends and the
    // count check fails instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (announced == 0 && std::chrono::steady_clock::now() < deadline) {
        settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(announced, 1);
    // The expected entries come from a scan of the same listing, so the test names no installed
    // app. Both the order and the running flag must match.
    std::vector<AppListModel::Entry> expected;
    for (const auto& installed : delegate->root()->appList().scan())
        expected.push_back({installed.app, installed.running});
    EXPECT_EQ(pins.catalog(), expected);
}

// The application hands the Updates pane its own updater and signature.
TEST_F(SettingsWindowTest, TheUpdatesPaneFollowsTheBuildsSignature) {
    // The application is launched twice in one test, first without a team updater and then with
    // one. The factory has to be in place before start(), which is when the application is built.
    for (const bool isTeamSigned : {false, true}) {
        SCOPED_TRACE(isTeamSigned);
        teamUpdater = nullptr;
        palem::StubUpdaterService* updater = nullptr;
        if (isTeamSigned)
            teamUpdater = [&updater] {
                auto made = std::make_unique<palem::StubUpdaterService>();
                // The raw pointer only observes: ownership goes to the application with the
                // return, so it may be used until the delegate is reset at the end of the pass.
                updater = made.get();
                return made;
            };
        start({"--open-settings", "--settings-section", "Updates"});
        auto* pane = shell().pane();
        ASSERT_NE(pane, nullptr);
        auto* preferences =
            pane->findChild<QWidget*>(QStringLiteral("settings.updates.preferences"));
        // The two parts exclude each other: a team-signed build shows the update preferences, any
        // other shows the Homebrew part.
        EXPECT_EQ(preferences != nullptr, isTeamSigned);
        EXPECT_EQ(pane->findChild<QWidget*>(QStringLiteral("settings.updates.homebrew")) != nullptr,
                  !isTeamSigned);
        if (preferences) {
            auto* checkNow =
                preferences->findChild<QPushButton*>(QStringLiteral("settings.updates.checkNow"));
            ASSERT_NE(checkNow, nullptr);
            // The click has to arrive at the very updater the factory made. A pane with an updater
            // of its own would leave lastCheckedAt() empty here.
            QTest::mouseClick(checkNow, Qt::LeftButton);
            ASSERT_NE(updater, nullptr);
            EXPECT_TRUE(updater->lastCheckedAt().has_value()) << "the application's updater";
        }
        // Each pass shuts its application down completely, so the next start() meets no window or
        // updater from the one before.
        delegate->applicationWillTerminate();
        delegate.reset();
        pump();
    }
}

// Reachability alone: each pane is known by its identifier, whatever it holds.
QString paneName(SettingsSection section) {
    return QStringLiteral("settings.") + describe(section).title.toLower();
}

TEST_F(SettingsWindowTest, EverySectionIsReachableFromTheSidebar) {
    start();
    for (auto section : settingsSections()) {
        const auto title = describe(section).title;
        SCOPED_TRACE(title.toStdString());
        // The temporary byte array lives until the end of the full statement, so the pointer stays
        // valid for the whole click. The conversion to Latin-1 suits only titles within that
        // character set.
        click(title.toLatin1().constData());
        EXPECT_EQ(view()->selection(), section);
        EXPECT_EQ(shell().header()->text(), title);
        ASSERT_NE(shell().pane(), nullptr);
        EXPECT_EQ(shell().pane()->objectName(), paneName(section));
        EXPECT_TRUE(row(title.toLatin1().constData())->isSelected());
    }
}

// Each keyword, typed as a user would, keeps its section's row and reaches it from there.
TEST_F(SettingsWindowTest, TheSearchFindsEverySectionByEachOfItsKeywords) {
    start();
    for (auto section : settingsSections()) {
        const auto described = describe(section);
        for (const auto& keyword : described.searchKeywords) {
            SCOPED_TRACE((described.title + " / " + keyword).toStdString());
            // Each search replaces the last one. Other rows may match the keyword too, so only the
            // presence of this section's row is required.
            search(keyword);
            const auto kept = visibleRows();
            EXPECT_NE(std::find(kept.begin(), kept.end(), described.title), kept.end());
        }
        // The filter of the last keyword is still in place, so the row is clicked in the shortened
        // list and not in the full one.
        click(described.title.toLatin1().constData());
        EXPECT_EQ(view()->selection(), section);
        EXPECT_EQ(shell().pane()->objectName(), paneName(section));
    }
}

// The same pairing of fixture and parameter as for the searches, here with a section as the
// parameter.
class SectionArgumentTest : public SettingsWindowTest,
                            public ::testing::WithParamInterface<SettingsSection> {};

TEST_P(SectionArgumentTest, OpensTheSettingsOnThatSection) {
    const auto title = describe(GetParam()).title;
    // The title goes in just as it is shown, capital letter included, and the window must open
    // there directly, without a click.
    start({"--open-settings", "--settings-section", title.toStdString()});
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(visibleWindows(), std::vector<QString>{"settings"});
    EXPECT_EQ(view()->selection(), GetParam());
    EXPECT_EQ(shell().header()->text(), title);
    EXPECT_EQ(shell().pane()->objectName(), paneName(GetParam()));
    EXPECT_TRUE(row(title.toLatin1().constData())->isSelected());
}

// The cases are taken from settingsSections(), so a new section is tested without an edit here.
// Its raw value becomes part of the test's name and must be valid as one.
INSTANTIATE_TEST_SUITE_P(Settings, SectionArgumentTest,
                         ::testing::ValuesIn(settingsSections().begin(), settingsSections().end()),
                         [](const auto& info) { return std::string(rawValue(info.param)); });

TEST_F(SettingsWindowTest, TheLearningPaneFollowsTheApplicationsLearningService) {
    HabitData stored = HabitData::fresh(dates.now());
    stored.transitions = {{"org.example.mail", {{"org.example.browser", 9}}}};
    // Saved before start(), so that the learning service finds the habit when it loads. The result
    // of save() converts to false on success, hence ASSERT_FALSE.
    ASSERT_FALSE(JSONHabitStore(directory / "data").save(stored));
    start();
    click("Learning");
    auto* pane = qobject_cast<LearningSettingsView*>(shell().pane());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->objectName(), "settings.learning");
    ASSERT_EQ(pane->rows().size(), 1u);

    // Forgotten elsewhere (the switcher's item menu): the open pane hears of it.
    delegate->root()->learning().forget({"org.example.mail", "org.example.browser"});
    settle();
    pump();
    EXPECT_TRUE(pane->rows().empty());
}

TEST_F(SettingsWindowTest, ReopeningWhileVisibleKeepsTheWindowAndItsSection) {
    start();
    // If the reopen replaced the window, this would turn null and no longer equal view(). The
    // section is moved to Tabs first, so a window reset to General would show as well.
    QPointer<SettingsWindow> first = view();
    click("Tabs");
    delegate->applicationShouldHandleReopen();
    pump();
    EXPECT_EQ(view(), first.data());
    EXPECT_EQ(view()->selection(), SettingsSection::tabs);

    // Naming a section differs from a plain reopen: the old window is deleted, and just one window
    // remains visible afterwards.
    delegate->router().openSettings(SettingsSection::about);
    pump();
    EXPECT_TRUE(first.isNull()) << "a named section builds a new window";
    EXPECT_EQ(view()->selection(), SettingsSection::about);
    EXPECT_EQ(visibleWindows(), std::vector<QString>{"settings"});
}

TEST_F(SettingsWindowTest, TheRuleRequestIsTakenOnceOnTheFirstShow) {
    start();
    AppRule rule;
    rule.app = AppRef{"com.apple.mail", "Mail"};
    delegate->router().editRule(rule);
    pump();
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->selection(), SettingsSection::rules);
    // Taking the request does not clear it; the flag below records that it was taken, and the
    // request itself stays readable.
    EXPECT_EQ(view()->ruleRequest(), SettingsWindow::RuleRequest{rule});

    EXPECT_TRUE(view()->hasTakenRuleRequest()) << "taken as the router showed the window";
    // The spy is attached after the first show, when the request has already been taken. It
    // therefore counts repeats only, and the expected number is zero.
    QSignalSpy taken(view(), &SettingsWindow::ruleRequestTaken);
    auto* window = view()->window();
    window->showMinimized();
    pump();
    window->hide();
    window->showNormal();
    pump();
    EXPECT_EQ(taken.count(), 0) << "a minimise and restore keeps the open draft";
    EXPECT_EQ(view()->ruleRequest(), SettingsWindow::RuleRequest{rule}) << "kept for its life";
}

TEST_F(SettingsWindowTest, TheRuleRequestWaitsForTheFirstShow) {
    start();
    // This window is built directly, without the router, so the moment before its first show can
    // be observed. RuleRequest{} is a request that carries no rule, which is different from the
    // std::nullopt used below, where there is no request at all.
    SettingsWindow hidden(view()->dependencies(), SettingsSection::rules,
                          SettingsWindow::RuleRequest{});
    QSignalSpy taken(&hidden, &SettingsWindow::ruleRequestTaken);
    EXPECT_FALSE(hidden.hasTakenRuleRequest()) << "nothing before it is shown";
    hidden.show();
    // The second show() must not emit again, so the count stays at one after two showings.
    hidden.hide();
    hidden.show();
    EXPECT_EQ(taken.count(), 1);

    SettingsWindow plain(view()->dependencies(), SettingsSection::rules, std::nullopt);
    QSignalSpy none(&plain, &SettingsWindow::ruleRequestTaken);
    plain.show();
    EXPECT_EQ(none.count(), 0) << "no request, nothing taken";
}

TEST_F(SettingsWindowTest, RecordingAShortcutPausesTheTakeoverOnlyOnAChange) {
    start();
    auto& takeover = delegate->root()->takeover();
    // This is the callback the window hands to its panes, called directly here. It is held by
    // reference, so the window must stay open for the test.
    const auto& record = view()->dependencies().setRecordingShortcut;
    record(true);
    EXPECT_TRUE(takeover.isRecordingShortcut());
    record(true);
    EXPECT_TRUE(takeover.isRecordingShortcut());
    // A single false ends the recording after two trues: the calls set a state and are not counted
    // as nested pairs.
    record(false);
    EXPECT_FALSE(takeover.isRecordingShortcut());
}

TEST_F(SettingsWindowTest, Screenshots) {
    start();
    auto& window = *view()->window();
    // Passed along with each capture so that pending events are handled for the appearance being
    // pictured. It needs no capture because pump() is static.
    auto prepare = [](palem::AppearanceKind) { pump(); };
    search(QStringLiteral("colour"));
    EXPECT_TRUE(
        testing::saveLightAndDark(window, QStringLiteral("SettingsWindow"), "filtered", prepare));
    // The filter is cleared before the loop, because the sections hidden by "colour" have to be
    // visible again to be clicked.
    search(QString());
    for (auto section : settingsSections()) {
        const auto title = describe(section).title;
        click(title.toLatin1().constData());
        // Each section is saved under its title in lower case, next to the "filtered" picture
        // taken above.
        EXPECT_TRUE(testing::saveLightAndDark(window, QStringLiteral("SettingsWindow"),
                                              title.toLower(), prepare));
    }
}

} // namespace
} // namespace ferrow
