// Whole presses of a switcher's shortcut on the test clock: holding and stepping, quick taps,
// Shift, the show delay, sticky search, secure input, a key source that cannot start, the
// re-focus check, the suggestion outcome and rebuilding after an action.

#include "Tests/Support/SessionHarness.h"

#include "Helpers/InMemory/HeldModifierKeySource.h"
#include "Helpers/InMemory/ManualTriggerSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ferrow;
using namespace ferrow::testing;
using State = SwitchSession::State;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

// Key codes as in the session's key table.
constexpr std::uint16_t tabKey = 48, downKey = 125, wKey = 13, mKey = 46, qKey = 12;

class SwitchSessionTest : public ::testing::Test {
protected:
    // New for each test. Tests that loop over cases build their own harness per case, so that no
    // pending timer or journal entry leaks into the next one.
    SessionHarness h;

    // Picks the journal entries that report a selected item. "selection:-" stands for no selection
    // and is left out.
    std::vector<std::string> selectionsShown() const {
        std::vector<std::string> shown;
        for (const auto& entry : h.journal)
            if (entry.starts_with("selection:") && entry != "selection:-")
                shown.push_back(entry);
        return shown;
    }
};

TEST_F(SwitchSessionTest, HoldingCommandThroughThreeTabsSwitchesToTheThirdItem) {
    std::vector<State> states;
    h.keys.modifiers = command;
    h.session->trigger(SwitcherConfig::allWindows());
    states.push_back(h.state());
    // Exactly the default show delay, so the panel appears without a key press.
    h.wait(0.15);
    states.push_back(h.state());
    // The trigger already selected w1, so this Tab moves to w2 and the next one to w3. True means
    // that the session took the key.
    EXPECT_TRUE(h.press(tabKey));
    states.push_back(h.state());
    EXPECT_TRUE(h.press(tabKey));
    states.push_back(h.state());
    // Letting go of the shortcut's modifier ends the session and switches to the selected item.
    EXPECT_FALSE(h.changeModifiers({}));
    states.push_back(h.state());

    EXPECT_THAT(states, ElementsAre(State::armed, State::showing, State::showing, State::showing,
                                    State::idle));
    // Guards the access to the first outcome and shows that the switch was reported once.
    ASSERT_EQ(h.outcomes.size(), 1u);
    EXPECT_EQ(h.outcomes[0].item, h.normal.items()[2]);
    EXPECT_THAT(h.journal, Contains("switchTo:w3"));
    EXPECT_THAT(h.journal, Not(Contains("cancelled")));
}

TEST_F(SwitchSessionTest, RunsOnTheInMemoryTriggerAndKeySources) {
    ManualTriggerSource triggers;
    // Declared before the session, which works on it, and so destroyed after it.
    HeldModifierKeySource keys(command);
    SwitchSession session(h.environment(), keys, h.secureInput, h.settings, h.queue);
    triggers.setOnTrigger([&](const platform::UUID& id) {
        if (id == SwitcherConfig::allWindowsID())
            session.trigger(SwitcherConfig::allWindows());
    });

    // Calls the installed handler directly, the way a real source would on a press of the
    // shortcut.
    triggers.onTrigger()(SwitcherConfig::allWindowsID());
    h.wait(0.2);
    EXPECT_EQ(session.state(), State::showing);
    EXPECT_TRUE(keys.onInput()(KeyStroke{tabKey, command, false}));
    // A trigger during an open session steps forward like Tab: the stroke above went to w2, this
    // goes to w3.
    triggers.onTrigger()(SwitcherConfig::allWindowsID());
    keys.setCurrentModifiers({});
    // The interval is in nanoseconds and wait() takes seconds. One interval is enough for the
    // session to notice the released modifier.
    h.wait(SwitchSession::pollInterval.count() / 1e9);

    EXPECT_EQ(session.state(), State::idle);
    EXPECT_THAT(h.journal, Contains("switched:w3"));
}

TEST_F(SwitchSessionTest, QuickTapSwitchesToFirstItemAndNeverShows) {
    struct Case {
        const char* name;
        // A release can reach the session in two ways, and either alone must be enough.
        bool releaseEvent; // else only the poll sees the release
    };
    for (const auto& c : {Case{"event", true}, Case{"poll", false}}) {
        SCOPED_TRACE(c.name);
        SessionHarness t;
        t.keys.modifiers = command;
        t.session->trigger(SwitcherConfig::allWindows());
        // Shorter than the show delay of 0.15 s, so the session is still armed at the release.
        t.wait(0.1);
        if (c.releaseEvent)
            t.changeModifiers({});
        else
            t.keys.modifiers = {};
        // Ends at 0.14 s, just before the panel would show, so the poll has to find the release by
        // then. The long wait that follows would expose a delayed show that was not called off.
        t.wait(0.04);
        t.wait(1.0);

        EXPECT_EQ(t.state(), State::idle);
        EXPECT_THAT(t.journal, Contains("switched:w1"));
        EXPECT_THAT(t.journal, Not(Contains("selection:w1")));
    }
}

TEST_F(SwitchSessionTest, TriggerWithModifierAlreadyUpSwitchesWithoutShowing) {
    h.normal = layoutOf({{Lane::likelyNext, 1}, {Lane::recent, 2}});
    std::vector<State> announcedFrom;
    // The sink runs before a change, so it records the state being left. A panel shown even for a
    // moment would leave State::showing in the list.
    auto watch = h.session->objectWillChange.sink([&] { announcedFrom.push_back(h.state()); });

    // No modifier was set on the key source, so the session finds the shortcut already released
    // and switches within this call.
    h.session->trigger(SwitcherConfig::allWindows());

    EXPECT_EQ(h.state(), State::idle);
    EXPECT_THAT(announcedFrom, Not(Contains(State::showing)));
    EXPECT_TRUE(selectionsShown().empty());
    ASSERT_EQ(h.outcomes.size(), 1u);
    EXPECT_EQ(h.outcomes[0].item.title, "w1");
    // The two flags are independent: w1 comes from the suggestion lane, but no panel ever
    // displayed it.
    EXPECT_FALSE(h.outcomes[0].shownSuggestions);
    EXPECT_TRUE(h.outcomes[0].choseSuggestion);
}

TEST_F(SwitchSessionTest, ShiftStartsBackwardsUnlessTheShortcutHoldsShift) {
    const ModifierSet optionShift{ModifierSet::option, ModifierSet::shift};
    struct Case {
        const char* name;
        Shortcut shortcut;
        ModifierSet held;
        std::string selected;
    };
    // Only Shift beyond what the shortcut holds starts at the last item, w3. With commandShift as
    // the shortcut's own modifiers, the same keys start at w1.
    const Case cases[] = {
        {"CommandTab", {48, command}, command, "w1"},
        {"CommandShiftOnCommandTab", {48, command}, commandShift, "w3"},
        {"CommandShiftTabShortcut", {48, commandShift}, commandShift, "w1"},
        {"OptionShiftOnOptionTab", {48, ModifierSet::option}, optionShift, "w3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness t;
        t.keys.modifiers = c.held;
        t.session->trigger(switcherWith(1, c.shortcut));
        EXPECT_EQ(t.state(), State::armed);
        EXPECT_EQ(t.selectedTitle(), c.selected);
    }
}

TEST_F(SwitchSessionTest, ShiftStepsBackAndItsReleaseStepsForward) {
    const auto& switcher = SwitcherConfig::allWindows();
    h.keys.modifiers = commandShift;
    h.session->trigger(switcher);
    EXPECT_EQ(h.selectedTitle(), "w3");
    h.session->trigger(switcher); // Tab again, Shift still held
    EXPECT_EQ(h.selectedTitle(), "w2");
    // Releasing Shift leaves Command down, so the session goes on, and the release itself moves
    // nothing. Only the next trigger goes from w2 to w3; had the release moved too, that trigger
    // would wrap to w1.
    h.changeModifiers(command);
    h.session->trigger(switcher);
    EXPECT_EQ(h.selectedTitle(), "w3");
    // The same through the key source's strokes.
    h.press(tabKey, commandShift);
    EXPECT_EQ(h.selectedTitle(), "w2");
    h.press(tabKey, command);
    EXPECT_EQ(h.selectedTitle(), "w3");
    // No time has passed on the clock, so it was the stepping that showed the panel.
    EXPECT_EQ(h.state(), State::showing);
}

TEST_F(SwitchSessionTest, PanelShowsAfterTheShowDelayOnTheSessionsClock) {
    struct Case {
        ShowDelay delay;
        double seconds;
    };
    for (const auto& c : {Case{ShowDelay::shortHold, 0.15}, Case{ShowDelay::longerHold, 0.30}}) {
        SCOPED_TRACE(c.seconds);
        SessionHarness t;
        // Set before the trigger, which starts the delay.
        t.settings.value.showDelay = c.delay;
        t.keys.modifiers = command;
        t.session->trigger(SwitcherConfig::allWindows());
        // Checks both sides of the limit: one millisecond early the session is still armed, at the
        // full delay it shows.
        t.wait(c.seconds - 0.001);
        EXPECT_EQ(t.state(), State::armed);
        t.wait(0.001);
        EXPECT_EQ(t.state(), State::showing);
    }
    // Without a delay the panel shows within the trigger call, so no wait follows.
    h.settings.value.showDelay = ShowDelay::immediately;
    h.keys.modifiers = command;
    h.session->trigger(SwitcherConfig::allWindows());
    EXPECT_EQ(h.state(), State::showing);
}

TEST_F(SwitchSessionTest, StickySearchFiltersAsTyped) {
    // The last argument is the number of the first window, so the two queries can be told apart by
    // title: w7 and w9.
    h.results["m"] = layoutOf({{Lane::results, 3}}, 7);
    h.results["ma"] = layoutOf({{Lane::results, 1}}, 9);
    h.keys.modifiers = command;
    h.session->trigger(SwitcherConfig::allWindows());
    h.press(44); // slash
    ASSERT_EQ(h.state(), State::sticky);
    // Drops the entries from opening the session, so that the exact list below starts with the
    // first query.
    h.journal.clear();

    h.session->setQuery("m");
    EXPECT_EQ(h.session->selectedIndex(), 0);
    EXPECT_EQ(h.selectedTitle(), "w7");
    h.session->setQuery("ma");
    EXPECT_EQ(h.selectedTitle(), "w9");
    h.session->rebuildLayout(); // a registry change while searching keeps the query
    // An empty query goes back to the normal layout, which the journal shows as "layout" and not
    // as a search.
    h.session->setQuery("");
    EXPECT_EQ(h.session->selectedIndex(), 0);
    EXPECT_EQ(h.selectedTitle(), "w1");
    h.session->setQuery("zz"); // nothing found
    EXPECT_EQ(h.session->selectedIndex(), std::nullopt);

    // The second "search:ma" comes from the rebuild. No selection entry follows it, because w9
    // stays selected.
    EXPECT_THAT(h.journal,
                ElementsAre("search:m", "selection:w7", "search:ma", "selection:w9", "search:ma",
                            "layout", "selection:w1", "search:zz", "selection:-"));
    EXPECT_EQ(h.session->query(), "zz");
    // A letter key is left to the text field, which reports the new text through setQuery().
    EXPECT_FALSE(h.session->stickyKey(KeyStroke{0, {}, false}));
}

TEST_F(SwitchSessionTest, SecureInputSwitchesStraightToTheFirstItem) {
    h.normal = layoutOf({{Lane::likelyNext, 1}, {Lane::recent, 2}});
    h.secureInput.enabled = true;
    h.keys.modifiers = command;
    std::size_t announcements = 0;
    auto watch = h.session->objectWillChange.sink([&] { ++announcements; });

    h.session->trigger(SwitcherConfig::allWindows());
    h.wait(1.0);

    EXPECT_EQ(h.state(), State::idle);
    // The session object never changes on this path, so its observers hear nothing.
    EXPECT_EQ(announcements, 0u);
    // The exact list also shows that the key source is not started and that, even after a second,
    // no re-focus check follows.
    EXPECT_THAT(h.journal, ElementsAre("layout", "switchTo:w1", "switched:w1+chose"));
    EXPECT_FALSE(h.press(qKey)); // no session takes keys
}

TEST_F(SwitchSessionTest, KeySourceThatCannotStartOpensNoSession) {
    // The failure comes after the layout is built, so its first item is still there to switch to.
    h.keys.startResult = false;
    h.keys.modifiers = command;

    h.session->trigger(SwitcherConfig::allWindows());
    EXPECT_EQ(h.state(), State::idle);
    h.wait(0.5); // past the show delay and several polls
    // Command-Q must reach the app in front, not a session that cannot see it.
    EXPECT_FALSE(h.press(qKey));

    EXPECT_EQ(h.state(), State::idle);
    // The source is stopped even though its start failed, and only then comes the switch.
    EXPECT_THAT(h.journal,
                ElementsAre("layout", "keys.start", "keys.stop", "switchTo:w1", "switched:w1"));
    // The next press tries again.
    h.keys.startResult = true;
    // Command is still held and the source starts now, so the press arms a session as usual; the
    // earlier failure leaves no mark.
    h.session->trigger(SwitcherConfig::allWindows());
    EXPECT_EQ(h.state(), State::armed);
}

TEST_F(SwitchSessionTest, RefocusCheckSwitchesAgainOnlyWhenTheItemIsNotInFront) {
    for (bool inFront : {true, false}) {
        SCOPED_TRACE(inFront);
        SessionHarness t;
        t.inFront = inFront;
        t.session->trigger(SwitcherConfig::allWindows()); // quick tap
        // Removes the switch itself, so what follows comes from the check alone.
        t.journal.clear();
        // The check is due 0.3 s after the switch: nothing happens one millisecond earlier.
        t.wait(0.299);
        EXPECT_TRUE(t.journal.empty());
        t.wait(0.001);
        if (inFront)
            EXPECT_THAT(t.journal, ElementsAre("isInFront:w1"));
        else
            EXPECT_THAT(t.journal, ElementsAre("isInFront:w1", "switchTo:w1"));
        t.wait(1.0); // once only
        EXPECT_EQ(t.journal.size(), inFront ? 1u : 2u);
    }
}

TEST_F(SwitchSessionTest, NewTriggerCancelsThePendingRefocusCheck) {
    // A check that survived would now log its question and also switch a second time, so both
    // expectations below would catch it.
    h.inFront = false;
    h.session->trigger(SwitcherConfig::allWindows());
    h.wait(0.1);
    h.keys.modifiers = command;
    h.session->trigger(SwitcherConfig::allWindows());
    // Ends the second session without a switch, so the one "switchTo:w1" counted below belongs to
    // the first tap.
    h.session->cancel();
    h.wait(1.0);
    EXPECT_THAT(h.journal, Not(Contains("isInFront:w1")));
    EXPECT_EQ(std::count(h.journal.begin(), h.journal.end(), "switchTo:w1"), 1);
}

TEST_F(SwitchSessionTest, OutcomeTellsWhetherSuggestionsWereShownAndChosen) {
    using Run = std::function<void(SessionHarness&)>;
    // Holds until the panel shows and then lets go on the first item.
    const Run releaseWhileShowing = [](SessionHarness& t) {
        t.keys.modifiers = command;
        t.session->trigger(SwitcherConfig::allWindows());
        t.wait(0.15);
        t.changeModifiers({});
    };
    struct Case {
        const char* name;
        SwitcherLayout layout;
        Run run;
        std::string switched;
    };
    // "+shown" needs a visible panel and at least one suggested item, so an empty suggestion lane
    // does not count. "+chose" depends only on the chosen item, which is why a quick tap can have
    // it without "+shown".
    const Case cases[] = {
        {"ShowingOnSuggestion", layoutOf({{Lane::likelyNext, 1}, {Lane::recent, 2}}),
         releaseWhileShowing, "switched:w1+shown+chose"},
        {"ShowingPastSuggestion", layoutOf({{Lane::likelyNext, 1}, {Lane::recent, 2}}),
         [&](SessionHarness& t) {
             t.keys.modifiers = command;
             t.session->trigger(SwitcherConfig::allWindows());
             // The arrow shows the panel at once, so no wait is needed before the release.
             t.press(downKey);
             t.changeModifiers({});
         },
         "switched:w2+shown"},
        {"EmptySuggestionLane", layoutOf({{Lane::likelyNext, 0}, {Lane::recent, 3}}),
         releaseWhileShowing, "switched:w1"},
        {"QuickTapOnSuggestion", layoutOf({{Lane::likelyNext, 1}, {Lane::recent, 2}}),
         [](SessionHarness& t) { t.session->trigger(SwitcherConfig::allWindows()); },
         "switched:w1+chose"},
        {"StickyClickOnSuggestion", layoutOf({{Lane::recent, 2}, {Lane::likelyNext, 1}}),
         [](SessionHarness& t) {
             // A sticky session needs no held modifier. Numbers run on across the lanes, so w3 is
             // the one item in the suggestion lane.
             t.session->openSticky(SwitcherConfig::allWindows());
             t.session->choose(window(3));
         },
         "switched:w3+shown+chose"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness t;
        t.normal = c.layout;
        c.run(t);
        // Compares whole entries, so a suffix too many fails as well: "switched:w1" does not match
        // "switched:w1+chose".
        EXPECT_THAT(t.journal, Contains(c.switched));
    }
}

TEST_F(SwitchSessionTest, ActionKeyRebuildKeepsTheSelectionOnItsTargetOrPosition) {
    struct Case {
        const char* name;
        SwitcherLayout after;
        std::string selected;
    };
    SwitcherLayout moved = layoutOf({{Lane::recent, 3}});
    std::swap(moved.sections[0].items[0], moved.sections[0].items[1]); // w2 first
    SwitcherLayout withoutW2 = layoutOf({{Lane::recent, 3}});
    // Removes w2 and leaves w1 and w3, so the old position 1 now holds w3.
    withoutW2.sections[0].items.erase(withoutW2.sections[0].items.begin() + 1);
    // The selection follows its target if that is still listed. Otherwise it keeps its position,
    // limited to the last item: position 1 in a list of one becomes 0, so w1.
    const Case cases[] = {
        {"TargetMoved", moved, "w2"},
        {"TargetGoneSamePosition", withoutW2, "w3"},
        {"TargetGoneLastItem", layoutOf({{Lane::recent, 1}}), "w1"},
        {"NothingLeft", SwitcherLayout::empty(), "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness t;
        t.keys.modifiers = command;
        t.session->trigger(SwitcherConfig::allWindows());
        t.press(downKey); // w2
        // Replaced only after the session has its first layout, so the rebuild caused by the
        // action is what picks it up.
        t.normal = c.after;
        t.journal.clear();
        EXPECT_TRUE(t.press(wKey));
        EXPECT_EQ(t.selectedTitle(), c.selected);
        // Holds for the empty list too: losing the last item does not close the panel.
        EXPECT_EQ(t.state(), State::showing);
        // The action runs on w2 before the rebuild can move the selection.
        EXPECT_EQ(t.journal.front(), "perform:close:w2");
    }
}

TEST_F(SwitchSessionTest, RepeatedActionKeyActsOnceWhileRepeatedArrowKeepsMoving) {
    h.keys.modifiers = command;
    h.session->trigger(SwitcherConfig::allWindows());
    h.press(mKey);
    // The last argument marks the stroke as a repeat from a key held down.
    h.press(mKey, command, true);
    h.press(mKey, command, true);
    EXPECT_EQ(std::count(h.journal.begin(), h.journal.end(), "perform:minimize:w1"), 1);
    h.press(downKey);
    // The first arrow goes to w2 and the repeat to w3. Minimizing did not move the selection,
    // since the layout stayed the same.
    h.press(downKey, command, true);
    EXPECT_EQ(h.selectedTitle(), "w3");
}

TEST_F(SwitchSessionTest, EndedSessionKeepsItsLayoutAndSwitcher) {
    const auto& switcher = SwitcherConfig::currentApp();
    h.keys.modifiers = command;
    h.session->trigger(switcher);
    h.session->jump(2);
    h.changeModifiers({});

    EXPECT_EQ(h.state(), State::idle);
    // Layout and switcher outlive the session, while the selection is cleared, so an idle state
    // does not imply an empty layout.
    EXPECT_EQ(h.session->layout(), h.normal);
    EXPECT_EQ(h.session->switcher(), switcher);
    EXPECT_EQ(h.session->selectedIndex(), std::nullopt);
    EXPECT_FALSE(h.session->isExplaining());
}

TEST_F(SwitchSessionTest, AnnouncesBeforeEveryAssignmentEvenOfAnEqualValue) {
    h.keys.modifiers = command;
    std::vector<State> announcedFrom;
    auto watch = h.session->objectWillChange.sink([&] { announcedFrom.push_back(h.state()); });

    h.session->trigger(SwitcherConfig::allWindows());
    ASSERT_FALSE(announcedFrom.empty());
    EXPECT_EQ(announcedFrom.front(), State::idle); // announced before the value changed

    announcedFrom.clear();
    // Nothing about the explanation has changed, yet one announcement comes. Observers must not
    // take an announcement as proof of a new value.
    h.session->updateExplaining(); // false stays false
    EXPECT_EQ(announcedFrom.size(), 1u);
}

TEST_F(SwitchSessionTest, DestroyedSessionLeavesNothingBehind) {
    h.keys.modifiers = command;
    h.session->trigger(SwitcherConfig::allWindows()); // show delay and poll pending
    // Destroyed before the journal is cleared, so entries made while shutting down do not count.
    h.session.reset();
    h.journal.clear();

    // With the modifier up, a poll that outlived the session would try to switch and leave an
    // entry.
    h.keys.modifiers = {};
    h.wait(1.0);
    // The key source outlives the session, and no handler may be left in it to take the key.
    EXPECT_FALSE(h.press(tabKey));
    EXPECT_TRUE(h.journal.empty());
}

TEST_F(SwitchSessionTest, EmptyEnvironmentStandsInNoOps) {
    // All callbacks are absent, so each call below must manage without a layout, search results or
    // anyone to tell about the switch.
    SwitchSession session({}, h.keys, h.secureInput, h.settings, h.queue);
    h.keys.modifiers = command;
    session.trigger(SwitcherConfig::allWindows());
    EXPECT_EQ(session.state(), State::armed);
    // Opens the sticky panel once from an armed session and, after the cancel, once from an idle
    // one.
    session.openSticky(SwitcherConfig::allWindows());
    session.cancel();
    session.openSticky(SwitcherConfig::allWindows());
    session.setQuery("x");
    EXPECT_EQ(session.state(), State::sticky);
    // The query finds nothing here, and that leaves the sticky session open without a selection.
    EXPECT_EQ(session.selectedItem(), std::nullopt);
}

} // namespace
