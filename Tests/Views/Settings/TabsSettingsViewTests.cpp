// The Tabs pane as the settings window shows it: opened through the application's routing over
// a real settings store, with the permission service over the simulated desktop, whose
// automation prompts wait until the test answers them.
#include "Views/Settings/TabsSettingsView.h"

#include "Engine/Settings/TabsSettingsModel.h"
#include "Engine/Tabs/TabCatalog.h"
#include "Helpers/Updater/StubUpdaterService.h"
#include "PalemDesign/Components/PalemStatusLabel.h"
#include "PalemDesign/Components/PalemToggle.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "Tests/Support/HeldAutomationPermissions.h"
#include "Tests/Support/SettingsRouterHarness.h"
#include "Tests/Support/ViewTesting.h"
#include "Views/Settings/ChoicePicker.h"
#include "Views/Settings/TabsAppRowView.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow {
namespace {

// Opens the Tabs pane through the router and drives its switches, pickers and buttons with
// simulated input, then compares what the rows show with what the store holds. A test first
// decides permissions or the prompt's answer, then calls open(), which seeds the apps and resets
// the write counter, and then clicks. Prompts stay pending until answer() is called, so a test can
// look at the pane, or close its window, in between. Tables of cases cover the permission states,
// the answers and the section-wide controls. The final test needs no router and builds a single
// row.
const AppRef safari{"com.apple.Safari", "Safari"};
const AppRef chrome{"com.google.Chrome", "Chrome"};
const AppRef terminal{"com.apple.Terminal", "Terminal"};
const AppRef firefox{"org.mozilla.firefox", "Firefox"};
const AppRef unknown{"org.example.Unknown", "Unknown"};

// Expected at the end of the log line when the settings button is clicked, so it has to match the
// pane's link exactly.
const std::string automationLink =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation";

using testing::SettingsRouterHarness;

class TabsPane : public ::testing::Test {
protected:
    // Takes the router down first, while the rest of the harness and the automation and updater it
    // was given still exist.
    ~TabsPane() override { routing.router.reset(); }

    // The apps are stored before the pane is built, so it starts from them. That seeding is itself
    // a change to the store, hence the counter goes back to zero before the pane opens, and later
    // counts hold only what the pane caused.
    void open(std::vector<AppRef> tabApps = {}) {
        routing.settings.update([&](FerrowSettings& s) { s.tabApps = std::move(tabApps); });
        routing.defaults.writes = 0;
        pane = routing.open<TabsSettingsView>(SettingsSection::tabs);
        ASSERT_NE(pane, nullptr);
    }

    // Builds the object name from prefix, bundle ID and suffix: Safari with "enabled" gives
    // "settings.tabs.app.com.apple.Safari.enabled". Returns null if the pane has no such child of
    // type T, which is how a test sees that an app has no row.
    template <typename T> T* part(const AppRef& app, const char* suffix) const {
        return pane->findChild<T*>(QStringLiteral("settings.tabs.app.") +
                                   QString::fromStdString(app.bundleID) + QLatin1Char('.') +
                                   QLatin1String(suffix));
    }
    palem::PalemToggle* toggle(const AppRef& app) const {
        return part<palem::PalemToggle>(app, "enabled");
    }
    // Shown and readable, or nothing.
    std::optional<QString> status(const AppRef& app) const {
        // A missing label and a hidden one both give nullopt. isVisible() also needs every
        // ancestor to be shown, so this works only once the window is up.
        auto* label = part<palem::PalemStatusLabel>(app, "status");
        return label && label->isVisible() ? std::optional(label->text()) : std::nullopt;
    }
    bool offersOpenSettings(const AppRef& app) const {
        auto* button = part<QPushButton>(app, "openSettings");
        return button && button->isVisible();
    }
    // Reads the store, not the switches, and keeps the stored order, so a test can tell an
    // appended app from one inserted elsewhere.
    std::vector<std::string> tabApps() const {
        std::vector<std::string> ids;
        for (const auto& app : routing.settings.current().tabApps)
            ids.push_back(app.bundleID);
        return ids;
    }
    void click(palem::PalemToggle* toggle) {
        ASSERT_NE(toggle, nullptr);
        // Aims at the middle of the switch itself, because the toggle also carries a text and the
        // widget's own centre may lie outside the switch.
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->switchRect().center().toPoint());
        SettingsRouterHarness::pump();
    }
    // Lets the waiting prompts finish, then pumps so that the result has reached the pane before
    // the test looks at it.
    void answer() {
        automation.answer();
        SettingsRouterHarness::pump();
    }

    // The harness takes references into automation and updater, so both must be declared before
    // it. The last argument, false, makes this a build that is not team-signed.
    testing::HeldAutomationPermissions automation;
    palem::StubUpdaterService updater;
    SettingsRouterHarness routing{automation.permissions, automation.harness.queue, updater, false};
    // Owned by the settings window, so it is valid only until that window goes.
    TabsSettingsView* pane = nullptr;
};

TEST_F(TabsPane, ListsTheCatalogueInOrderAndMarksWhatCannotBeRead) {
    open({unknown, firefox});
    // Starts below zero so that a first row at y = 0 still counts as lower.
    int lastTop = -1;
    for (const auto& entry : TabCatalog::entries()) {
        SCOPED_TRACE(entry.app.bundleID);
        const bool available = entry.availability == TabAvailability::available;
        // Each row holds both the label and the switch, and only their visibility differs. That is
        // why the switch is looked up and checked even for an unavailable app.
        auto* unavailable = part<palem::PanelLabel>(entry.app, "unavailable");
        ASSERT_NE(unavailable, nullptr);
        EXPECT_EQ(unavailable->isVisible(), !available);
        EXPECT_EQ(unavailable->text(), "Not available");
        auto* on = toggle(entry.app);
        ASSERT_NE(on, nullptr);
        EXPECT_EQ(on->isVisible(), available) << "an unavailable row has no switch";
        // No switch may be on here, although two apps are stored: being in the settings is not
        // enough to show an app as switched on.
        EXPECT_FALSE(on->isChecked());
        EXPECT_EQ(on->text(), QStringLiteral("Tabs of ") + QString::fromStdString(entry.app.name));
        EXPECT_EQ(status(entry.app), std::nullopt);
        // The row's origin is mapped into the pane, because y positions taken from different
        // parents could not be compared.
        const int top = unavailable->parentWidget()->mapTo(pane, QPoint()).y();
        EXPECT_GT(top, lastTop) << "in catalogue order";
        lastTop = top;
    }
    EXPECT_EQ(part<palem::PalemToggle>(unknown, "enabled"), nullptr) << "an unknown app: no row";
    EXPECT_EQ(tabApps(), (std::vector<std::string>{unknown.bundleID, firefox.bundleID}))
        << "kept in the settings";
    EXPECT_EQ(routing.defaults.writes, 0) << "showing the pane writes nothing";
}

// The status of an app that is on, for each decided permission.
struct StatusCase {
    const char* name;
    // nullopt stands for a permission that is not decided yet.
    std::optional<bool> allowed;
    std::optional<QString> status;
    bool openSettings;
};

// GoogleTest finds this by argument type and prints the case's name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const StatusCase& row, std::ostream* out) {
    *out << row.name;
}

class TabsStatusTest : public TabsPane, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(TabsStatusTest, AnAppThatIsOnShowsItsPermission) {
    const auto& c = GetParam();
    // Decided before the pane opens, so the status has to be there from the start, without any
    // click.
    automation.decide(chrome.bundleID, c.allowed);
    open({chrome});
    EXPECT_TRUE(toggle(chrome)->isChecked());
    EXPECT_EQ(status(chrome), c.status);
    EXPECT_EQ(offersOpenSettings(chrome), c.openSettings);
    if (!c.openSettings)
        return;
    QTest::mouseClick(part<QPushButton>(chrome, "openSettings"), Qt::LeftButton);
    // The whole log is compared, so the click must add this one line and nothing may have been
    // logged before it.
    EXPECT_EQ(routing.logLines,
              std::vector<std::string>{"No privacy settings pane to open on this system for " +
                                       automationLink});
    EXPECT_TRUE(automation.prompts.empty()) << "the link asks nothing";
}

// The empty braces in the last row make an absent status, not an empty text. The case name becomes
// the end of the test's name, so it must be unique and may hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Table, TabsStatusTest,
                         ::testing::Values(StatusCase{"allowed", true, "Allowed", false},
                                           StatusCase{"denied", false, "Not allowed", true},
                                           StatusCase{"undecided", std::nullopt, {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Switching an app on, and what the answer to the prompt shows.
struct AnswerCase {
    const char* name;
    bool allows;
    QString status;
    bool openSettings;
};

void PrintTo(const AnswerCase& row, std::ostream* out) {
    *out << row.name;
}

class TabsAnswerTest : public TabsPane, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(TabsAnswerTest, SwitchingOnAppendsTheAppThenAsksAndShowsTheAnswer) {
    const auto& c = GetParam();
    // Only sets what the answer will be; it is not delivered until answer() is called.
    automation.harness.desktop.permissions().setAutomationPromptAnswer(c.allows);
    open({chrome});
    std::vector<std::string> storedWhenAsked;
    // Copies the stored list at the moment the prompt comes up. If the app were stored only after
    // the answer, the copy would hold Chrome alone.
    automation.onPrompt = [&] { storedWhenAsked = tabApps(); };
    click(toggle(safari));
    EXPECT_EQ(tabApps(), (std::vector<std::string>{chrome.bundleID, safari.bundleID}));
    EXPECT_EQ(storedWhenAsked, tabApps()) << "written before asking";
    ASSERT_EQ(automation.prompts.size(), 1u);
    EXPECT_TRUE(toggle(safari)->isChecked());
    EXPECT_EQ(status(safari), std::nullopt) << "nothing decided while the prompt is up";

    // Switching off and on again while the prompt is pending checks that the late answer still
    // reaches a row whose state has changed since it was asked.
    click(toggle(safari));
    EXPECT_EQ(tabApps(), std::vector<std::string>{chrome.bundleID}) << "off again meanwhile";
    click(toggle(safari));
    answer();
    // Holds for a denial too: the app stays on and stored, and the row explains the missing
    // permission instead.
    EXPECT_TRUE(toggle(safari)->isChecked());
    EXPECT_EQ(status(safari), c.status);
    EXPECT_EQ(offersOpenSettings(safari), c.openSettings);
    EXPECT_EQ(tabApps(), (std::vector<std::string>{chrome.bundleID, safari.bundleID}));
}

INSTANTIATE_TEST_SUITE_P(Table, TabsAnswerTest,
                         ::testing::Values(AnswerCase{"allowed", true, "Allowed", false},
                                           AnswerCase{"denied", false, "Not allowed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TabsPane, SwitchingOffRemovesTheAppAndAsksNothing) {
    // With permission granted, an app that is on shows "Allowed", so the empty status below comes
    // from switching off and not from an undecided permission.
    automation.decide(safari.bundleID, true);
    open({safari, unknown, terminal});
    click(toggle(safari));
    // The unknown app has no row, yet removing Safari must leave it in place and in order.
    EXPECT_EQ(tabApps(), (std::vector<std::string>{unknown.bundleID, terminal.bundleID}));
    EXPECT_FALSE(toggle(safari)->isChecked());
    EXPECT_EQ(status(safari), std::nullopt);
    EXPECT_TRUE(automation.prompts.empty());
}

// One section-wide control, driven as a user would, and what it must leave in the settings.
struct ControlCase {
    const char* name;
    // Takes the base fixture because the derived one is declared further down. The cases cast
    // back, which is valid since they run only from TabsControlTest.
    std::function<void(TabsPane&)> act;
    std::function<bool(const FerrowSettings&)> holds;
};

void PrintTo(const ControlCase& row, std::ostream* out) {
    *out << row.name;
}

class TabsControlTest : public TabsPane, public ::testing::WithParamInterface<ControlCase> {
public:
    // Public, like the two helpers below, because the lambdas in the table call them from outside
    // the class.
    template <typename T> T* control(const char* name) const {
        auto* found = pane->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // End selects the last entry without opening the list, so a case that uses this expects the
    // value of the last entry. The picker needs the focus first to take the key.
    void pickLast(const char* name) {
        auto* picker = control<ChoicePicker>(name);
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_End);
        SettingsRouterHarness::pump();
    }
    void flip(const char* name) { click(control<palem::PalemToggle>(name)); }
};

TEST_P(TabsControlTest, WritesItsFieldAndLeavesTheAppsAlone) {
    const auto& c = GetParam();
    open({safari, firefox});
    c.act(static_cast<TabsPane&>(*this));
    const auto stored = routing.settings.current();
    EXPECT_TRUE(c.holds(stored));
    EXPECT_EQ(tabApps(), (std::vector<std::string>{safari.bundleID, firefox.bundleID}));
    // Checked for each case, so even with showTabs off the rows must not be greyed out.
    EXPECT_TRUE(toggle(chrome)->isEnabled()) << "the app rows stay editable";
    EXPECT_TRUE(toggle(safari)->isChecked());
}

INSTANTIATE_TEST_SUITE_P(
    Table, TabsControlTest,
    ::testing::Values(
        ControlCase{
            "showTabsOff",
            [](TabsPane& p) { static_cast<TabsControlTest&>(p).flip("settings.tabs.showTabs"); },
            [](const FerrowSettings& s) { return !s.showTabs; }},
        ControlCase{
            "eightMostRecent",
            [](TabsPane& p) { static_cast<TabsControlTest&>(p).pickLast("settings.tabs.perApp"); },
            [](const FerrowSettings& s) { return s.tabsPerApp == 8; }},
        ControlCase{
            "onlyInSearch",
            [](TabsPane& p) {
                // Relies on searchOnly being the last placement offered.
                static_cast<TabsControlTest&>(p).pickLast("settings.tabs.placement");
            },
            [](const FerrowSettings& s) { return s.tabPlacement == TabPlacement::searchOnly; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TabsPane, ThePerAppPickerOffersOnlyTheStoredValues) {
    open();
    auto* picker = pane->findChild<ChoicePicker*>(QStringLiteral("settings.tabs.perApp"));
    ASSERT_NE(picker, nullptr);
    QStringList items;
    for (int index = 0; index < picker->count(); ++index)
        items << picker->itemText(index);
    EXPECT_EQ(items, (QStringList{"3 most recent", "5 most recent", "8 most recent"}));
    // open() leaves tabsPerApp alone, so this is the default, 5. It also means that End in the
    // table above really changes the value, from 5 to 8.
    EXPECT_EQ(picker->currentText(), "5 most recent");
}

// The window goes (here: opened anew on another section) while the prompt it started is up; the
// answer that comes later must find nothing of it, and write nothing.
TEST_F(TabsPane, AnAnswerAfterTheWindowIsGoneTouchesNothing) {
    open();
    click(toggle(safari));
    ASSERT_EQ(automation.prompts.size(), 1u);
    // A QPointer turns null when its widget is destroyed, which shows that the old window is
    // really gone before the answer is let through.
    QPointer<QWidget> closed = routing.router->settingsView();
    routing.router->settingsWindow()->close();
    routing.open<QWidget>(SettingsSection::general);
    ASSERT_TRUE(closed.isNull()) << "the window and its models are gone";
    // Set after the reopening, so the count covers the answer alone. Safari was stored on the
    // click, before the prompt, and therefore remains below.
    routing.defaults.writes = 0;
    answer();
    EXPECT_EQ(routing.defaults.writes, 0);
    EXPECT_EQ(tabApps(), std::vector<std::string>{safari.bundleID});
}

TEST_F(TabsPane, Screenshots) {
    // One app is allowed, one denied and Terminal undecided, so the picture holds the different
    // row states side by side.
    automation.decide(safari.bundleID, true);
    automation.decide(chrome.bundleID, false);
    open({safari, chrome, terminal, firefox});
    auto* window = routing.router->settingsView();
    const auto prepare = [](palem::AppearanceKind) { SettingsRouterHarness::pump(); };
    EXPECT_TRUE(testing::saveLightAndDark(*window, "TabsSettingsView", "mixed", prepare));
    EXPECT_TRUE(testing::saveLightAndDark(*pane, "TabsSettingsView", "pane", prepare));
}

// An '&' in an app name is shown as written: it gives the switch no Alt shortcut.
TEST(TabsAppRow, AnAmpersandInTheAppNameMakesNoMnemonic) {
    TabsAppRow row;
    row.app = AppRef{"org.example.cartoon", "Tom & Jerry"};
    int flips = 0;
    TabsAppRowView view(row, {.setOn = [&](bool) { ++flips; }, .openSettings = [] {}});
    auto* on = view.findChild<palem::PalemToggle*>(
        QStringLiteral("settings.tabs.app.org.example.cartoon.enabled"));
    ASSERT_NE(on, nullptr);
    // Qt reads a single '&' in a button's text as marking a shortcut and a doubled one as a plain
    // '&'. The accessible name has no such rule and must hold the name as written.
    EXPECT_TRUE(QKeySequence::mnemonic(on->text()).isEmpty()) << on->text().toStdString();
    EXPECT_EQ(on->accessibleName(), "Tabs of Tom & Jerry");
    // Shortcuts act only in a visible, active window; without these two calls the key press could
    // pass for want of a window.
    view.show();
    view.activateWindow();
    QTest::keyClick(&view, Qt::Key_J, Qt::AltModifier);
    SettingsRouterHarness::pump();
    EXPECT_EQ(flips, 0) << "Alt+J flips nothing";
}

} // namespace
} // namespace ferrow
