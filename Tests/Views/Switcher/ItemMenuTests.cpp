/*
 * Builds the context menu of a switcher item from the view model and checks its entries, their
 * order and the effect of triggering them. The tests open a session on the sample layout, look an
 * item up by its title, and either read the menu's lines or trigger one action. Effects are then
 * observed in three places: the harness journal, the settings, and the router that receives rules
 * to edit. The session's state shows whether an entry kept the switcher open or ended it.
 */
#include "Views/Switcher/SwitcherItemMenu.h"

#include "PalemDesign/Environment/Appearance.h"
#include "Tests/Support/ViewModelHarness.h"
#include "Tests/Support/ViewTesting.h"
#include "Tests/Views/Switcher/PanelSamples.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <gmock/gmock.h>

#include <algorithm>

namespace ferrow::testing {
namespace {

using Entry = SwitcherItemMenu::Entry;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The menu as a person reads it: titles top to bottom, "--" for a divider.
std::vector<std::string> shownLines(const QMenu& menu) {
    std::vector<std::string> lines;
    for (const QAction* action : menu.actions())
        lines.push_back(action->isSeparator() ? "--" : action->text().toStdString());
    return lines;
}

// Shared by the plain and the parameterised tests. Its helpers that use ASSERT macros return void,
// as those macros require.
class ItemMenuTest : public ::testing::Test {
protected:
    ViewModelHarness vm;

    void open(SwitcherLayout layout = panelLayout()) {
        vm.h.normal = std::move(layout);
        vm.show();
        ASSERT_EQ(vm.h.state(), SwitchSession::State::showing);
        // Drops the entries made by opening, so the exact journal checks see what the chosen menu
        // entry caused and nothing earlier.
        vm.h.journal.clear();
    }
    // Searches the session's current layout and returns a copy of the first item with that title.
    // A missing title marks the test as failed but lets it run on with a default item.
    SwitcherItem itemTitled(const std::string& title) const {
        for (const auto& item : vm.h.session->layout().items())
            if (item.title == title)
                return item;
        ADD_FAILURE() << "no item " << title;
        return {};
    }
    // Keeps the menu alive in a local while the action fires, since the action belongs to it. An
    // entry the menu does not offer comes back as null and fails the test here.
    void choose(const std::string& title, Entry entry) {
        auto menu = SwitcherItemMenu::menu(*vm.model, itemTitled(title));
        QAction* action = SwitcherItemMenu::action(*menu, entry);
        ASSERT_NE(action, nullptr);
        action->trigger();
    }
};

// One item and the whole menu expected for it. hasFrom tells whether the layout keeps the app the
// switch started from, which decides if the rule entry is offered.
struct MenuRow {
    std::string name;
    std::string title;
    bool hasFrom;
    std::vector<std::string> lines;
};

class ItemMenuEntries : public ItemMenuTest, public ::testing::WithParamInterface<MenuRow> {};

TEST_P(ItemMenuEntries, OffersTheEntriesOfItsTarget) {
    SwitcherLayout layout = panelLayout();
    if (!GetParam().hasFrom)
        layout.fromApp.reset();
    open(layout);
    auto menu = SwitcherItemMenu::menu(*vm.model, itemTitled(GetParam().title));
    EXPECT_THAT(shownLines(*menu), ElementsAreArray(GetParam().lines));
}

// Closing and minimising need a window, so the tab and the windowless app lack them. An item
// already pinned gets no pin entry. The rule entry names Mail, the app the switch came from, and
// not the item's own app; without that app the entry goes, and its divider with it.
INSTANTIATE_TEST_SUITE_P(
    , ItemMenuEntries,
    ::testing::Values(
        MenuRow{"Window",
                "w4",
                true,
                {"Switch to Window", "Close Window", "Minimise", "Hide Notes", "Quit Notes", "--",
                 "Pin Notes", "Never Show Notes", "--", "Add a Rule for Mail\u2026"}},
        MenuRow{"TabOffersItsBrowsersAppEntries",
                "w2",
                true,
                {"Switch to Tab", "Hide Browser", "Quit Browser", "--", "Pin Browser",
                 "Never Show Browser", "--", "Add a Rule for Mail\u2026"}},
        MenuRow{"WindowlessApp",
                "w5",
                true,
                {"Switch to Window", "Hide Music", "Quit Music", "--", "Pin Music",
                 "Never Show Music", "--", "Add a Rule for Mail\u2026"}},
        MenuRow{"PinnedItemHasNoPinEntry",
                "w1",
                true,
                {"Switch to Window", "Close Window", "Minimise", "Hide Notes", "Quit Notes", "--",
                 "Never Show Notes", "--", "Add a Rule for Mail\u2026"}},
        MenuRow{"NoFromAppNoRuleAndNoSecondDivider",
                "w3",
                false,
                {"Switch to Window", "Close Window", "Minimise", "Hide Browser", "Quit Browser",
                 "--", "Pin Browser", "Never Show Browser"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ItemMenuTest, EveryEntryCarriesItsKind) {
    open();
    auto menu = SwitcherItemMenu::menu(*vm.model, itemTitled("w4"));
    // entryOf gives nullopt for a divider, so the list has ten places for the eight entries and
    // two dividers of this menu.
    std::vector<std::optional<Entry>> kinds;
    for (const QAction* action : menu->actions())
        kinds.push_back(SwitcherItemMenu::entryOf(*action));
    EXPECT_THAT(kinds, ElementsAre(Entry::switchTo, Entry::closeWindow, Entry::minimise,
                                   Entry::hideApp, Entry::quitApp, std::nullopt, Entry::pin,
                                   Entry::neverShow, std::nullopt, Entry::addRule));
}

// performed is the journal line that the entry must produce for the item w4.
struct ActionRow {
    std::string name;
    Entry entry;
    std::string performed;
};

class ItemMenuWindowActions : public ItemMenuTest,
                              public ::testing::WithParamInterface<ActionRow> {};

TEST_P(ItemMenuWindowActions, ActThroughTheSessionAndKeepItOpen) {
    open();
    choose("w4", GetParam().entry);
    // The match is exact and ordered: the action is performed first, then the layout is rebuilt,
    // and nothing else is recorded. For closing that is "perform:close:w4" followed by "layout".
    EXPECT_THAT(vm.h.journal, ElementsAre(GetParam().performed, "layout"));
    EXPECT_EQ(vm.h.state(), SwitchSession::State::showing);
}

INSTANTIATE_TEST_SUITE_P(
    , ItemMenuWindowActions,
    ::testing::Values(ActionRow{"Close", Entry::closeWindow, "perform:close:w4"},
                      ActionRow{"Minimise", Entry::minimise, "perform:minimize:w4"},
                      ActionRow{"Hide", Entry::hideApp, "perform:hideApp:w4"},
                      ActionRow{"Quit", Entry::quitApp, "perform:quitApp:w4"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ItemMenuTest, SwitchToChoosesTheItem) {
    open();
    choose("w2", Entry::switchTo);
    // Switching ends the session as a choice. The journal must show the switch and no
    // cancellation, since both would leave the state idle.
    EXPECT_EQ(vm.h.state(), SwitchSession::State::idle);
    EXPECT_THAT(vm.h.journal, ::testing::Contains("switchTo:w2"));
    EXPECT_THAT(vm.h.journal, ::testing::Not(::testing::Contains("cancelled")));
}

TEST_F(ItemMenuTest, PinWritesThePinsAndRebuildsAtOnce) {
    open();
    choose("w3", Entry::pin);
    // w3 is a browser window, and what gets pinned is its app, not that one window.
    EXPECT_THAT(vm.settings.current().pins, ::testing::Contains(browser));
    EXPECT_THAT(vm.h.journal, ::testing::Contains("layout"));
    EXPECT_EQ(vm.h.state(), SwitchSession::State::showing);
}

TEST_F(ItemMenuTest, NeverShowWritesTheListAndRebuilds) {
    open();
    choose("w5", Entry::neverShow);
    // w5 is the windowless Music item, so the list can be written from an item that has no window.
    EXPECT_THAT(vm.settings.current().neverShow, ::testing::Contains(music));
    EXPECT_THAT(vm.h.journal, ::testing::Contains("layout"));
    EXPECT_EQ(vm.h.state(), SwitchSession::State::showing);
}

// The item w3 belongs to the browser, but the rule must be for Mail. Using a different app for the
// item shows which of the two the entry reads.
TEST_F(ItemMenuTest, RuleEntryEndsTheSessionAndEditsARuleForTheFromApp) {
    open();
    choose("w3", Entry::addRule);
    EXPECT_EQ(vm.h.state(), SwitchSession::State::idle);
    EXPECT_THAT(vm.h.journal, ::testing::Contains("cancelled"));
    // Asserted before indexing, as is the optional that holds the rule, so a missing edit fails
    // the test without reading past the end.
    ASSERT_EQ(vm.router->editedRules.size(), 1u);
    ASSERT_TRUE(vm.router->editedRules[0].has_value());
    EXPECT_EQ(vm.router->editedRules[0]->app, mail) << "the rule is for where the switch began";
    EXPECT_TRUE(vm.router->editedRules[0]->alwaysNext.empty());
}

TEST_F(ItemMenuTest, OutsideNamesShowAsWrittenOnOneLine) {
    SwitcherLayout layout = panelLayout();
    // This is the item titled w4. Its name holds both troublesome characters: the break must
    // become a space, and the ampersand must be doubled so that Qt draws it as a plain character.
    layout.sections[3].items[0].app.name = "AT&T\nConnect";
    open(layout);
    auto menu = SwitcherItemMenu::menu(*vm.model, itemTitled("w4"));
    QAction* hide = SwitcherItemMenu::action(*menu, Entry::hideApp);
    ASSERT_NE(hide, nullptr);
    // A lone '&' would underline the next letter and eat itself.
    EXPECT_EQ(hide->text(), "Hide AT&&T Connect");
    // Qt finds a mnemonic at a single ampersand only; an empty result confirms that the doubled
    // one is taken literally.
    EXPECT_TRUE(QKeySequence::mnemonic(hide->text()).isEmpty());
}

TEST_F(ItemMenuTest, AVeryLongNameIsShortenedNotStretched) {
    SwitcherLayout layout = panelLayout();
    layout.sections[3].items[0].app.name = std::string(2000, 'N');
    open(layout);
    auto menu = SwitcherItemMenu::menu(*vm.model, itemTitled("w4"));
    // The menu was never shown, so its width has to be brought up to date before it is measured.
    menu->adjustSize();
    EXPECT_LT(menu->width(), 600);
    QAction* quit = SwitcherItemMenu::action(*menu, Entry::quitApp);
    ASSERT_NE(quit, nullptr);
    EXPECT_TRUE(quit->text().endsWith(QStringLiteral("\u2026")));
    // The 2000 letters of the name and the 5 characters of "Quit " make 2005: the tool tip is not
    // shortened as the entry's text is.
    EXPECT_EQ(quit->toolTip().size(), 2005) << "the full title stays available";
}

TEST_F(ItemMenuTest, ScreenshotsLightAndDark) {
    open();
    auto menu = SwitcherItemMenu::menu(*vm.model, itemTitled("w4"));
    // The callback fits the menu to its contents again for each appearance before the picture is
    // taken.
    EXPECT_TRUE(saveLightAndDark(*menu, QStringLiteral("ItemMenu"), {},
                                 [&](palem::AppearanceKind) { menu->adjustSize(); }));
}

} // namespace
} // namespace ferrow::testing
