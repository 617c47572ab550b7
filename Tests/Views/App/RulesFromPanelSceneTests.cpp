// Rules started from the switcher panel, as the application runs it: the delegate with its own
// routing over the simulated desktop, the learning service reading a crafted habit file.
#include "Tests/Views/App/AppDelegateScene.h"

#include "Engine/Settings/RulesSettingsModel.h"
#include "Engine/Switcher/SwitcherViewModel.h"
#include "Engine/Switcher/TakeoverController.h"
#include "EventTap/EventTap.h"
#include "Foundation/FileSystem.h"
#include "Models/HabitData.h"
#include "Store/JSONHabitStore.h"
#include "Tests/Support/QueueDriver.h"
#include "Views/Settings/SettingsModels.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/Shared/AppRouter.h"
#include "Views/Switcher/SwitcherController.h"
#include "Views/Switcher/SwitcherItemMenu.h"
#include "Views/Switcher/SwitcherPanel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow {
namespace {

using namespace std::chrono_literals;

// Each test launches the delegate over the simulated desktop with a stored habit of going from
// Mail to Draft, then drives the switcher through simulated modifiers and Tab. The parameterised
// test holds the panel open, asks for a rule in one of two ways, follows the draft into the
// settings window, edits and saves it, and reads the panel again to see the new order. The other
// test has the learning service forget the habit and watches the rules model react. Habits,
// onboarding and routing have to be in place before launch, and a turn follows each action so that
// queued work reaches the views.
constexpr std::uint16_t tabKey = 48;
constexpr auto command = platform::eventtap::kCGEventFlagMaskCommand;
constexpr auto option = platform::eventtap::kCGEventFlagMaskAlternate;
const AppRef mail{"com.apple.mail", "Mail"};
const AppRef notes{"com.apple.Notes", "Notes"};
const AppRef draftApp{"org.example.Draft", "Draft"};

// The two ways of asking are public because the parameter table below takes their addresses from
// outside the class. They return void, as gtest's ASSERT macros need; a failed one leaves only
// that method, and the test that called it goes on.
class RulesFromPanelScene : public testing::AppDelegateScene {
public:
    // "Add a Rule for …" in the selected item's menu.
    void throughTheItemMenu() {
        // Nothing has moved the selection since the panel opened, so this is the first item,
        // Shopping, which belongs to Notes. The action still has to name Mail: the rule is for the
        // app the user comes from, not for the item whose menu is open.
        const auto item = session().selectedItem();
        ASSERT_TRUE(item);
        const auto menu = SwitcherItemMenu::menu(*delegate->switcherModel(), *item);
        auto* addRule = SwitcherItemMenu::action(*menu, SwitcherItemMenu::Entry::addRule);
        ASSERT_NE(addRule, nullptr);
        EXPECT_EQ(addRule->text(), QStringLiteral("Add a Rule for Mail\u2026"));
        addRule->trigger();
    }
    // "Make It a Rule…" in the why card: the suggested window selected, the explain key held.
    void throughTheWhyCard() {
        auto& keyboard = harness.desktop.keyboard();
        // One Tab moves the selection from Shopping to Letter, the suggested window.
        keyboard.press(tabKey);
        keyboard.release(tabKey);
        // The mask replaces what is held, as the 0 passed elsewhere to let go shows, so command
        // has to stay in it beside option. Option alone would count as releasing the switcher
        // shortcut.
        keyboard.holdModifiers(command | option);
        turn();
        ASSERT_TRUE(session().isExplaining());
        auto* makeRule =
            panel().findChild<QAbstractButton*>(QStringLiteral("switcher.why.makeRule"));
        ASSERT_NE(makeRule, nullptr);
        ASSERT_TRUE(makeRule->isVisible());
        QTest::mouseClick(makeRule, Qt::LeftButton);
    }

protected:
    // The habit file and both flags come before launch, so the delegate starts with them. The last
    // check makes sure the shortcuts are answered; without that the simulated keys would open no
    // panel.
    void SetUp() override {
        writeHabits();
        storeOnboarded(true);
        usesOwnRouting = true;
        launch();
        turn();
        ASSERT_EQ(delegate->root()->takeover().state(), TakeoverController::State::answering);
    }
    // Destroys the delegate, then the objects it left to deleteLater, while the base scene's
    // desktop, queue and settings still exist. Left to the base destructor, those objects could
    // outlive what they refer to.
    ~RulesFromPanelScene() override {
        delegate.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // From Mail the user goes to Draft nearly always.
    void writeHabits() {
        // Draft is the only destination recorded from Mail, which makes it the one suggestion both
        // tests count on. Notes gets a little use but no transition, so its window is listed
        // without a reason.
        auto data = HabitData::fresh(dates.now());
        data.transitions["com.apple.mail"] = {{"org.example.Draft", 9.5}};
        data.appUse = {{"com.apple.mail", 5}, {"org.example.Draft", 5}, {"com.apple.Notes", 1}};
        std::filesystem::create_directories(directory / "data");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before launch. The directory is made first because ofstream creates none.
        std::ofstream(directory / "data" / JSONHabitStore::fileName) << encodeHabitData(data);
    }
    // Used in this fixture in place of the scene's plain turn. Deferred deletes are sent
    // explicitly because processEvents alone does not deliver them outside an event loop, and the
    // passes repeat because work done in one may post more for the next.
    void turn() {
        for (int pass = 0; pass < 3; ++pass) {
            settle();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // Moves the simulated clock and queue together, so timers fire without real waiting, then lets
    // the views catch up.
    void advance(platform::Duration span) {
        testing::advance(harness.queue, harness.clock, span);
        turn();
    }
    // Reads the session's layout, not the widgets. A trailing "*" marks an item that carries a
    // reason: Letter gives "Letter*" when suggested and "Letter" when placed otherwise.
    std::vector<std::string> titles() {
        std::vector<std::string> shown;
        for (const auto& item : session().layout().items())
            shown.push_back(item.title + (item.reason ? "*" : ""));
        return shown;
    }
    // Shows the panel from Mail with the switcher shortcut held.
    void holdSwitcher() {
        // The modifier goes down before Tab, or the shortcut would not be seen. It is still held
        // on return, which keeps the panel open; the caller has to end the session.
        auto& keyboard = harness.desktop.keyboard();
        keyboard.holdModifiers(command);
        keyboard.press(tabKey);
        keyboard.release(tabKey);
        advance(400ms);
    }
    // Leaves Mail in front so it can be called again: the session is cancelled before the modifier
    // is let go, since a release while showing would switch to the selected window. The titles are
    // read before either.
    std::vector<std::string> nextPanel() {
        holdSwitcher();
        auto shown = titles();
        session().cancel();
        harness.desktop.keyboard().holdModifiers(0);
        turn();
        return shown;
    }
    SwitcherPanel& panel() { return delegate->switcherController()->panel(); }
    // The cast holds only because SetUp chose the delegate's own routing. Null is possible, so the
    // test checks before use.
    SettingsWindow* settingsView() {
        return static_cast<AppRouter&>(delegate->router()).settingsView();
    }
};

// A way from the panel to the rule sheet, the draft it should open, an edit, and the next panel.
struct PanelRuleRow {
    // Also becomes the test's name suffix, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    void (RulesFromPanelScene::*ask)();
    // What the draft already holds when the sheet opens: nothing from the item menu, Draft from
    // the why card, whose suggestion is being turned into a rule.
    std::vector<AppRef> alwaysNext;
    std::function<void(RulesDraft&)> edit;
    // The next panel from Mail, each window's title with "*" when it is there as a suggestion.
    std::vector<std::string> nextPanel;
    // What the next panel says it is ordered by.
    std::string order;
};

// Found by gtest through the argument's namespace; failures then show the row's name instead of
// its raw bytes.
void PrintTo(const PanelRuleRow& row, std::ostream* out) {
    *out << row.name;
}

class PanelRule : public RulesFromPanelScene, public ::testing::WithParamInterface<PanelRuleRow> {};

TEST_P(PanelRule, OpensTheSheetOnTheRuleAndItsSaveReordersTheNextPanel) {
    const auto& row = GetParam();
    ASSERT_EQ(nextPanel(), (std::vector<std::string>{"Shopping", "Letter*"}))
        << "before: Notes' window was the previous one, Draft's is suggested";
    holdSwitcher();
    (this->*row.ask)();
    turn();

    // The modifiers are still held at this point, so it is the request for a rule that ended the
    // session, not a key release.
    EXPECT_EQ(session().state(), SwitchSession::State::idle) << "the session ends";
    EXPECT_FALSE(panel().isVisible());
    auto* view = settingsView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->window()->isVisible());
    EXPECT_EQ(view->selection(), SettingsSection::rules);
    auto& rules = view->models().rules();
    ASSERT_TRUE(rules.draft()) << "the sheet is open";
    // A copy, so the checks below describe the draft as it was opened.
    const auto asked = *rules.draft();
    EXPECT_TRUE(asked.isNew);
    EXPECT_EQ(asked.app, mail);
    EXPECT_EQ(asked.alwaysNext, row.alwaysNext);
    EXPECT_TRUE(asked.hidden.empty());
    EXPECT_FALSE(asked.arrange);
    EXPECT_FALSE(asked.tabsFirst);
    EXPECT_TRUE(asked.isEnabled);

    // The edit survives a change of the settings and a minimise of the window.
    rules.editDraft(row.edit);
    const auto edited = rules.draft();
    // Any setting unrelated to rules would do; the point is that a settings change arrives while
    // the draft is unsaved.
    settings().update([](FerrowSettings& s) { s.showNumberKeys = !s.showNumberKeys; });
    view->window()->showMinimized();
    turn();
    view->window()->showNormal();
    turn();
    // The same view also means that the rules reference taken above is still good.
    ASSERT_EQ(settingsView(), view);
    EXPECT_EQ(rules.draft(), edited);

    rules.save();
    EXPECT_FALSE(rules.draft());
    ASSERT_EQ(settings().current().rules.size(), 1u);
    EXPECT_EQ(settings().current().rules[0].app, mail);
    EXPECT_EQ(nextPanel(), row.nextPanel);
    // Read after the session was cancelled: the layout keeps the mode of the last panel shown.
    EXPECT_EQ(session().layout().mode, OrderMode(RuleOrder{row.order}));
}

TEST_F(RulesFromPanelScene, TheRulesModelHearsOfWhatWasLearnedOnTheMainQueue) {
    delegate->router().openSettings(SettingsSection::rules);
    turn();
    auto& rules = settingsView()->models().rules();
    ASSERT_EQ(rules.suggestions().size(), 1u);
    EXPECT_EQ(rules.suggestions()[0].why, "You go there 10 times out of 10");
    int announcements = 0;
    auto subscription = rules.objectWillChange.sink([&] { ++announcements; });
    // Names the pair by origin and destination, the one transition that was written. The turn
    // after it delivers the news, and exactly one announcement is expected.
    delegate->root()->learning().forget({mail.bundleID, draftApp.bundleID});
    turn();
    EXPECT_EQ(announcements, 1);
    EXPECT_TRUE(rules.suggestions().empty());
}

// Hiding Notes makes Draft's window the previous one; Draft always next places it by the rule.
INSTANTIATE_TEST_SUITE_P(FromThePanel, PanelRule,
                         ::testing::Values(PanelRuleRow{"itemMenuAddRule",
                                                        &RulesFromPanelScene::throughTheItemMenu,
                                                        {},
                                                        [](RulesDraft& d) { d.setHidden({notes}); },
                                                        {"Letter"},
                                                        "Rule for Mail"},
                                           PanelRuleRow{"whyCardMakeRule",
                                                        &RulesFromPanelScene::throughTheWhyCard,
                                                        {draftApp},
                                                        [](RulesDraft& d) { d.tabsFirst = true; },
                                                        {"Shopping", "Letter"},
                                                        "Rule: Mail tabs first"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ferrow
