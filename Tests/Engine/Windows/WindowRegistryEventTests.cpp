// How the registry follows window events, re-reads everything and picks the front window.

#include "Tests/Support/FakeWindowRegistryHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace ferrow;
using namespace ferrow::testing;

namespace {

using Ids = std::vector<WindowNumber>;
using Pids = std::vector<ProcessID>;

// The harness never lists unknownPID as a running app in these tests, so events for it stand for a
// process the registry does not follow.
constexpr ProcessID A = 1, B = 2, C = 3, unknownPID = 9;
constexpr WindowNumber unknownWindow = 99;

// The recency order is kept apart from the window list, so a test on removal has to look in both
// places.
bool inRecency(const RegistryHarness& h, WindowNumber id) {
    const auto& order = h.registry->recencyTracker().order();
    return std::find(order.begin(), order.end(), id) != order.end();
}

// App A in front with windows 10 and 11 (10 focused), app B with window 20 on the second display.
void frontAppAndAnother(RegistryHarness& h) {
    h.addApp(runningApp(A, "A"), {readWindow(10, "ten"), readWindow(11, "eleven")});
    h.addApp(runningApp(B, "B"), {readWindow(20, "twenty", false, onD2)});
    // The listing runs from front to back and seeds the recency order, which is therefore 10, 11,
    // 20 after start().
    h.list({listedWindow(10, A), listedWindow(11, A), listedWindow(20, B, {spaceD2}, onD2)});
    h.events.frontmost = A;
    // The reader names 10 as the focused window of the frontmost app, which makes it the front
    // window once the registry has started.
    h.reading.focused[A] = 10;
}

using Step = std::function<void(RegistryHarness&)>;
using Check = std::function<void(const RegistryHarness&)>;

} // namespace

// Each row gets its own started harness, prepares it, sends one event and then compares. change
// tells whether anything was reported as changed, front whether exactly one front report or none
// is expected, and check looks at the state left behind.
TEST(WindowRegistryEvents, EachEventChangesWhatItShouldAndReportsIt) {
    struct Row {
        const char* name;
        Step arrange;
        WindowEvent event;
        bool change;
        bool front;
        Check check;
    };
    const Step nothing = [](auto&) {};
    for (const auto& row : std::vector<Row>{
             {"a launch adds the app and reads it",
              [](auto& h) {
                  // The reader and the listing know window 30 before the launch arrives, so the
                  // read made by the launch itself can find it.
                  h.reading.windowsByPID[C] = std::vector{readWindow(30)};
                  h.listing.current.windows.push_back(listedWindow(30, C));
              },
              AppLaunched{runningApp(C, "C")}, true, false,
              [](const auto& h) {
                  EXPECT_EQ(h.registry->apps().back(), runningApp(C, "C"));
                  EXPECT_EQ(h.ids(), (Ids{10, 11, 20, 30}));
                  // One read of one app takes one new listing.
                  EXPECT_EQ(h.listing.snapshots, 1);
              }},
             {"a launch of a known pid replaces its record", nothing,
              AppLaunched{runningApp(B, "B2", true)}, true, false,
              [](const auto& h) {
                  // The record of B is replaced in place and not added a second time. Its new
                  // hidden flag must also reach window 20, which was read before.
                  EXPECT_EQ(h.registry->apps().size(), 2u);
                  EXPECT_EQ(*h.app(B), runningApp(B, "B2", true));
                  EXPECT_TRUE(h.window(20)->isAppHidden);
              }},
             {"a launch that cannot be read adds the app and retries",
              [](auto& h) { h.reading.windowsByPID[C] = std::nullopt; },
              AppLaunched{runningApp(C, "C")}, false, false,
              [](const auto& h) {
                  // The app is recorded although the row expects no change report; what follows
                  // from the failed read is a scheduled retry.
                  EXPECT_NE(h.app(C), nullptr);
                  EXPECT_TRUE(h.registry->retryScheduled().contains(C));
              }},
             {"termination removes the app and its windows", nothing, AppTerminated{B}, true, false,
              [](const auto& h) {
                  // A removed window has to go from four places: the app's record, the window
                  // list, what the reader holds for it and the recency order.
                  EXPECT_EQ(h.app(B), nullptr);
                  EXPECT_EQ(h.ids(), (Ids{10, 11}));
                  EXPECT_EQ(h.reading.forgotten, Ids{20});
                  EXPECT_FALSE(inRecency(h, 20));
              }},
             {"termination of the front app clears the front", nothing, AppTerminated{A}, true,
              true,
              [](const auto& h) {
                  // B's window does not move up. The front stays empty until another activation
                  // names an app.
                  EXPECT_EQ(h.registry->frontmostPID(), std::nullopt);
                  EXPECT_EQ(h.registry->frontWindowID(), std::nullopt);
                  EXPECT_EQ(h.ids(), Ids{20});
              }},
             {"termination of an unknown pid", nothing, AppTerminated{unknownPID}, true, false,
              [](const auto& h) {
                  // An unknown pid removes nothing, yet the row still expects a change report.
                  EXPECT_EQ(h.ids(), (Ids{10, 11, 20}));
                  EXPECT_EQ(h.registry->apps().size(), 2u);
              }},
             {"activation reads the app and takes its focused window",
              [](auto& h) { h.reading.focused[B] = 20; }, AppActivated{B}, true, true,
              [](const auto& h) {
                  // The activated app is read again, and only that one. Its focused window becomes
                  // the front window and also goes to the head of the recency order.
                  EXPECT_EQ(h.registry->frontmostPID(), B);
                  EXPECT_EQ(h.registry->frontWindowID(), 20u);
                  EXPECT_EQ(h.reading.reads, Pids{B});
                  EXPECT_EQ(h.listing.snapshots, 1);
                  EXPECT_EQ(h.registry->recencyTracker().order().front(), 20u);
              }},
             {"activation of an unknown process leaves no front window", nothing,
              AppActivated{unknownPID}, true, true,
              [](const auto& h) {
                  // The pid is remembered although the process is not followed. There is nothing
                  // to read for it, so no window is in front.
                  EXPECT_EQ(h.registry->frontmostPID(), unknownPID);
                  EXPECT_EQ(h.registry->frontWindowID(), std::nullopt);
                  EXPECT_TRUE(h.reading.reads.empty());
              }},
             {"activation of the front app on its front window", nothing, AppActivated{A}, true,
              false, [](const auto& h) { EXPECT_EQ(h.registry->frontWindowID(), 10u); }},
             {"hiding marks the app and its windows", nothing, AppHidden{A}, true, false,
              [](const auto& h) {
                  // The hidden state is held by the app and repeated on each of its windows, so
                  // both have to agree. B's window 20 must stay untouched.
                  EXPECT_TRUE(h.app(A)->isHidden);
                  EXPECT_TRUE(h.window(10)->isAppHidden);
                  EXPECT_TRUE(h.window(11)->isAppHidden);
                  EXPECT_FALSE(h.window(20)->isAppHidden);
              }},
             {"hiding an unknown app", nothing, AppHidden{unknownPID}, false, false,
              [](const auto& h) { EXPECT_FALSE(h.app(A)->isHidden); }},
             {"showing clears the marks", [](auto& h) { h.send(AppHidden{A}); }, AppShown{A}, true,
              false,
              [](const auto& h) {
                  // The app was hidden during the preparation, and the records were cleared
                  // afterwards, so the change reported here comes from the showing alone.
                  EXPECT_FALSE(h.app(A)->isHidden);
                  EXPECT_FALSE(h.window(10)->isAppHidden);
              }},
             {"showing an unknown app", nothing, AppShown{unknownPID}, false, false,
              [](const auto&) {}},
             {"a created window is read with a fresh snapshot",
              [](auto& h) {
                  h.reading.windowsByPID[A] =
                      std::vector{readWindow(10), readWindow(11), readWindow(12)};
                  h.listing.current.windows.push_back(listedWindow(12, A));
              },
              WindowCreated{A}, true, false,
              [](const auto& h) {
                  // 12 goes to the end although it belongs to the first app: windows already known
                  // keep their places and new ones are appended.
                  EXPECT_EQ(h.ids(), (Ids{10, 11, 20, 12}));
                  EXPECT_EQ(h.listing.snapshots, 1);
              }},
             {"a window created in an unknown app", nothing, WindowCreated{unknownPID}, false,
              false, [](const auto& h) { EXPECT_TRUE(h.reading.reads.empty()); }},
             {"closing removes the window", nothing, WindowClosed{11}, true, false,
              [](const auto& h) {
                  // Closing one window leaves its neighbour 10 and the app in place, while the
                  // reader and the recency order both let go of 11.
                  EXPECT_EQ(h.ids(), (Ids{10, 20}));
                  EXPECT_EQ(h.reading.forgotten, Ids{11});
                  EXPECT_FALSE(inRecency(h, 11));
              }},
             {"closing the front window clears it", nothing, WindowClosed{10}, true, true,
              [](const auto& h) { EXPECT_EQ(h.registry->frontWindowID(), std::nullopt); }},
             {"closing an unknown window", nothing, WindowClosed{unknownWindow}, false, false,
              [](const auto& h) { EXPECT_TRUE(h.reading.forgotten.empty()); }},
             {"focus in the front app moves the front", nothing, WindowFocused{11, A}, true, true,
              [](const auto& h) {
                  // Window 11 is already known, so the focus is followed without reading the app.
                  EXPECT_EQ(h.registry->frontWindowID(), 11u);
                  EXPECT_EQ(h.registry->recencyTracker().order().front(), 11u);
                  EXPECT_TRUE(h.reading.reads.empty());
              }},
             {"focus in another app is ignored", nothing, WindowFocused{20, B}, false, false,
              [](const auto& h) { EXPECT_EQ(h.registry->frontWindowID(), 10u); }},
             {"focus without a number keeps the app's most recent window", nothing,
              WindowFocused{std::nullopt, A}, true, false,
              [](const auto& h) { EXPECT_EQ(h.registry->frontWindowID(), 10u); }},
             {"focus on an unknown window reads the app first",
              [](auto& h) {
                  // The registry has not seen 12 when the focus arrives, so the focus can only be
                  // followed after A has been read.
                  h.reading.windowsByPID[A] =
                      std::vector{readWindow(10), readWindow(11), readWindow(12)};
                  h.listing.current.windows.push_back(listedWindow(12, A));
              },
              WindowFocused{12, A}, true, true,
              [](const auto& h) {
                  EXPECT_EQ(h.registry->frontWindowID(), 12u);
                  EXPECT_EQ(h.reading.reads, Pids{A});
              }},
             {"focus on a window still unknown after the read", nothing,
              WindowFocused{unknownWindow, A}, true, false,
              [](const auto& h) {
                  // The read of A brings only 10 and 11, so 99 remains unknown and the front falls
                  // back to A's most recent window. That is still 10, which is why no front change
                  // is expected.
                  EXPECT_EQ(h.registry->frontWindowID(), 10u);
                  EXPECT_EQ(h.reading.reads, Pids{A});
              }},
             {"a new title", [](auto& h) { h.reading.titles[11] = "new"; }, TitleChanged{11}, true,
              false, [](const auto& h) { EXPECT_EQ(h.window(11)->title, "new"); }},
             {"a title that cannot be read", nothing, TitleChanged{11}, false, false,
              [](const auto& h) { EXPECT_EQ(h.window(11)->title, "eleven"); }},
             {"a title of an unknown window",
              [](auto& h) { h.reading.titles[unknownWindow] = "new"; }, TitleChanged{unknownWindow},
              false, false, [](const auto&) {}},
             {"minimizing", nothing, WindowMinimized{11}, true, false,
              [](const auto& h) { EXPECT_TRUE(h.window(11)->isMinimized); }},
             {"minimizing an unknown window", nothing, WindowMinimized{unknownWindow}, false, false,
              [](const auto&) {}},
             {"restoring", [](auto& h) { h.send(WindowMinimized{11}); }, WindowRestored{11}, true,
              false, [](const auto& h) { EXPECT_FALSE(h.window(11)->isMinimized); }},
             {"restoring an unknown window", nothing, WindowRestored{unknownWindow}, false, false,
              [](const auto&) {}},
             {"a move re-reads the window's whole app with a fresh snapshot",
              [](auto& h) {
                  // The event carries only the window number, so the new frame has to come from
                  // the reader.
                  h.reading.windowsByPID[B] =
                      std::vector{readWindow(20, "twenty", false, {1200, 50, 300, 300})};
              },
              WindowMovedOrResized{20}, true, false,
              [](const auto& h) {
                  // Window 20 leads to its app B, and the whole of B is read, not just the window
                  // that moved.
                  EXPECT_EQ(h.reading.reads, Pids{B});
                  EXPECT_EQ(h.listing.snapshots, 1);
                  EXPECT_EQ(h.window(20)->frame, (Rect{1200, 50, 300, 300}));
              }},
             {"a move of an unknown window", nothing, WindowMovedOrResized{unknownWindow}, false,
              false,
              [](const auto& h) {
                  EXPECT_TRUE(h.reading.reads.empty());
                  EXPECT_EQ(h.listing.snapshots, 0);
              }},
             {"a Space change re-reads only the front app against one new snapshot",
              [](auto& h) {
                  // Window 10 moves to the Space of the second display and window 20 to a Space
                  // that is not shown. The reader's answers stay as they were.
                  h.list({listedWindow(10, A, {spaceD2}, onD2), listedWindow(11, A),
                          listedWindow(20, B, {otherSpaceD2}, onD2)});
              },
              SpaceChanged{}, true, false,
              [](const auto& h) {
                  EXPECT_EQ(h.listing.snapshots, 1);
                  EXPECT_EQ(h.reading.reads, Pids{A});
                  EXPECT_EQ(h.window(10)->spaceID, spaceD2);
                  EXPECT_EQ(h.window(10)->displayID, DisplayID("D2"));
                  // B was not read, so the new Space of its window comes from the snapshot alone.
                  EXPECT_EQ(h.window(20)->spaceID, otherSpaceD2);
              }},
         }) {
        SCOPED_TRACE(row.name);
        RegistryHarness h;
        frontAppAndAnother(h);
        h.registry->start();
        row.arrange(h);
        // Cleared after the start and the preparation, so that reads, snapshots and reports below
        // belong to the one event sent next.
        h.resetRecords();

        h.send(row.event);
        // Several change reports for one event are accepted, while the number of front reports is
        // checked exactly.
        EXPECT_EQ(h.changes > 0, row.change);
        ASSERT_EQ(h.fronts.size(), row.front ? 1u : 0u);
        if (row.front) {
            // The report must carry the app and window that the registry itself now gives, not the
            // values from before the event.
            EXPECT_EQ(h.fronts.back().app, h.registry->frontApp());
            EXPECT_EQ(h.fronts.back().window, h.registry->frontWindow());
        }
        row.check(h);
    }
}

// Window 11 has been in front for 0.5 when an unfollowed process takes over. With threshold 2 the
// visit is undone and the order returns to 10, 11, 20; with 0 it stays 11, 10, 20. The last row
// raises the threshold from 0 to 2 during the visit and expects the later value to count.
TEST(WindowRegistryEvents, LeavingForAProcessNotFollowedEndsTheVisitOfTheFrontWindow) {
    struct Row {
        const char* name;
        double thresholdAtStart;
        double thresholdWhenLeaving;
        Ids order;
    };
    for (const auto& row : std::vector<Row>{
             {"a brief visit is undone", 2, 2, {10, 11, 20}},
             {"threshold zero keeps the order", 0, 0, {11, 10, 20}},
             {"the threshold is asked when it is used", 0, 2, {10, 11, 20}},
         }) {
        SCOPED_TRACE(row.name);
        RegistryHarness h;
        frontAppAndAnother(h);
        h.briefVisit = row.thresholdAtStart;
        h.registry->start();
        // Window 10 stays in front for 10, well over the threshold, so only the visit to 11 can be
        // undone.
        h.dates.advance(10);
        h.send(WindowFocused{11, A});
        h.dates.advance(0.5);
        h.briefVisit = row.thresholdWhenLeaving;
        // Drops the reports from the start and from the focus on 11, so that just the one for
        // leaving is counted.
        h.fronts.clear();

        h.send(AppActivated{unknownPID});
        EXPECT_EQ(h.registry->recencyTracker().order(), row.order);
        ASSERT_EQ(h.fronts.size(), 1u);
        // The report names no app, because the process now in front is not one the registry
        // follows.
        EXPECT_EQ(h.fronts.back().app, std::nullopt);
        EXPECT_EQ(h.fronts.back().window, std::nullopt);
    }
}

// The choice goes in steps: the focused window if it is known, then the app's most recent window
// even when minimized, then the first window read that is not minimized, and otherwise none.
TEST(WindowRegistryFront, FallsBackToTheMostRecentThenTheFirstShownWindowOfTheFrontApp) {
    struct Row {
        const char* name;
        std::vector<ReadWindow> read;
        std::vector<WindowNumber> stacking; // listed front to back; none: no Spaces, no listing
        std::optional<WindowNumber> focused;
        std::optional<WindowNumber> front;
    };
    // In the second row 99 is unknown and the listing puts 11 ahead of 10. The recency order is
    // seeded from that listing, so 11 is chosen although 10 was read first.
    for (const auto& row : std::vector<Row>{
             {"the focused window", {readWindow(10), readWindow(11)}, {10, 11}, 11, 11},
             {"an unknown focused window: the most recent",
              {readWindow(10), readWindow(11)},
              {11, 10},
              unknownWindow,
              11},
             {"no focused window: the most recent",
              {readWindow(10), readWindow(11)},
              {11, 10},
              std::nullopt,
              11},
             {"the most recent even when minimized",
              {readWindow(10), readWindow(11, "", true)},
              {11, 10},
              std::nullopt,
              11},
             {"no place in the order: the first window not minimized",
              {readWindow(10, "", true), readWindow(11), readWindow(12)},
              {},
              std::nullopt,
              11},
             {"every window minimized: none",
              {readWindow(10, "", true), readWindow(11, "", true)},
              {},
              std::nullopt,
              std::nullopt},
             {"no windows: none", {}, {}, std::nullopt, std::nullopt},
         }) {
        SCOPED_TRACE(row.name);
        RegistryHarness h;
        h.addApp(runningApp(A, "A"), row.read);
        h.addApp(runningApp(B, "B"), {readWindow(20)});
        std::vector<ListedWindow> listed;
        for (auto id : row.stacking)
            listed.push_back(listedWindow(id, A));
        // B's window is listed behind those of A. It must not be picked even when A has nothing to
        // offer, since only the front app counts.
        listed.push_back(listedWindow(20, B));
        h.list(listed);
        // Without Spaces A's windows get no place in the recency order, which is the only way to
        // reach the last two steps of the choice.
        if (row.stacking.empty())
            h.listing.current.spaces.clear();
        h.events.frontmost = A;
        if (row.focused)
            h.reading.focused[A] = *row.focused;
        h.registry->start();

        EXPECT_EQ(h.registry->frontWindowID(), row.front);
        // The first full read reports a front change only when it finds a front window.
        EXPECT_EQ(h.fronts.size(), row.front ? 1u : 0u);
    }
}

TEST(WindowRegistryFront, AFirstReadWithoutAFrontmostAppReportsNoFrontChange) {
    RegistryHarness h;
    frontAppAndAnother(h);
    // All windows are still read and listed; only the frontmost app is missing, so none of them
    // may be taken as the front window.
    h.events.frontmost = std::nullopt;
    h.registry->start();
    EXPECT_TRUE(h.fronts.empty());
    EXPECT_EQ(h.registry->frontWindowID(), std::nullopt);
}

TEST(WindowRegistryReadEverything, StartsTheSourceAndReadsEveryApp) {
    RegistryHarness h;
    frontAppAndAnother(h);
    h.registry->start();
    EXPECT_EQ(h.events.starts, 1);
    // start() has installed its handler on the source, so later events will reach the registry.
    EXPECT_TRUE(h.events.onEvent());
    EXPECT_EQ(h.reading.reads, (Pids{A, B}));
    EXPECT_EQ(h.listing.snapshots, 1); // shared by every app's read
    EXPECT_EQ(h.registry->frontApp(), runningApp(A, "A"));
    EXPECT_EQ(h.registry->frontWindowID(), 10u);
    EXPECT_EQ(h.registry->recencyTracker().order(), (Ids{10, 11, 20}));
}

TEST(WindowRegistryReadEverything, SeedsNewWindowsBehindTheOrderAlreadyHeld) {
    RegistryHarness h;
    frontAppAndAnother(h);
    h.registry->start();
    // Moves 11 ahead of 10, which makes the order already held differ from the order in the
    // listing below.
    h.send(WindowFocused{11, A});
    // C's window 30 and an unknown process's window 77 are listed in front of everything.
    h.addApp(runningApp(C, "C"), {readWindow(30)});
    // Window 30 is listed near the front and still ends up last, because the order already held
    // outranks the listing. 77 belongs to a process that is not followed and must not enter the
    // order at all.
    h.list({listedWindow(77, unknownPID), listedWindow(30, C), listedWindow(20, B, {spaceD2}, onD2),
            listedWindow(10, A), listedWindow(11, A)});
    // Keeps the reader in step with the focus event above, in which 11 took the front from 10.
    h.reading.focused[A] = 11;

    h.registry->readEverything();
    EXPECT_EQ(h.registry->recencyTracker().order(), (Ids{11, 10, 20, 30}));
}

TEST(WindowRegistryReadEverything, DropsTheWindowsOfAppsNoLongerRunning) {
    RegistryHarness h;
    frontAppAndAnother(h);
    h.registry->start();
    // Takes B out of the source's list without a termination event, so the full read alone has to
    // notice that it is gone.
    h.events.apps.pop_back();
    h.resetRecords();

    h.registry->readEverything();
    EXPECT_EQ(h.ids(), (Ids{10, 11}));
    EXPECT_EQ(h.reading.forgotten, Ids{20});
    EXPECT_FALSE(inRecency(h, 20));
    // A and its focused window are the same as before, so the full read has no front change to
    // report.
    EXPECT_TRUE(h.fronts.empty());
}

// Every read of B fails, and running all delayed work lets the retries go on until the count
// stands at 6 and no more are scheduled. Only a cleared count makes the next full read schedule
// one again.
TEST(WindowRegistryReadEverything, AfterTheOwnerClearsTheCountersAnAppGivenUpIsRetriedAgain) {
    RegistryHarness h;
    frontAppAndAnother(h);
    h.reading.windowsByPID[B] = std::nullopt;
    h.registry->start();
    h.later.runAll();
    ASSERT_EQ(h.registry->unread().at(B), 6);
    // Forgets the delays of the retries already run, so that the list below holds just the new
    // one.
    h.later.delays.clear();

    h.registry->clearUnread();
    h.registry->readEverything();
    EXPECT_EQ(h.later.delays, std::vector<double>{2.5});
}

TEST(WindowRegistryEvents, TerminationClearsTheCounterAndTheSearchMark) {
    RegistryHarness h;
    frontAppAndAnother(h);
    // Listed for B on a Space that is not shown, but not returned by B's read, so the start asks
    // for a search of the other Spaces.
    h.listing.current.windows.push_back(listedWindow(21, B, {otherSpaceD1}));
    h.registry->start();
    ASSERT_TRUE(h.registry->searchedOtherSpaces().contains(B));
    h.reading.windowsByPID[B] = std::nullopt;
    // The created window makes the registry read B, and the failing read gives B a counter. Both
    // marks now exist before the termination clears them.
    h.send(WindowCreated{B});
    ASSERT_TRUE(h.registry->unread().contains(B));

    h.send(AppTerminated{B});
    EXPECT_FALSE(h.registry->unread().contains(B));
    EXPECT_FALSE(h.registry->searchedOtherSpaces().contains(B));
    EXPECT_FALSE(inRecency(h, 20));

    h.reading.windowsByPID[B] = std::vector{readWindow(20)};
    h.send(AppLaunched{runningApp(B, "B")});
    // The search asked for at the start was never run and is still pending, so the one for the
    // relaunched app makes two. With the mark still set there would be no second search.
    EXPECT_EQ(h.background.pending.size(), 2u); // searched again
}

TEST(WindowRegistryEvents, TheHandlerDoesNothingOnceTheRegistryIsGone) {
    RegistryHarness h;
    frontAppAndAnother(h);
    h.registry->start();
    // The event source outlives the registry and still holds its handler, which must find the
    // registry gone when it is called.
    h.registry.reset();
    h.resetRecords();

    // With the registry alive, each of these three events would cause a read and a new snapshot,
    // as the rows of the event table show.
    for (const WindowEvent& event :
         {WindowEvent{AppActivated{B}}, WindowEvent{WindowCreated{A}}, WindowEvent{SpaceChanged{}}})
        h.send(event);
    EXPECT_TRUE(h.reading.reads.empty());
    EXPECT_EQ(h.listing.snapshots, 0);
}

// Random events over apps that read duplicate, foreign and failing windows and listings with
// repeated numbers: the registry must stay consistent after every step.
TEST(WindowRegistryEvents, StaysConsistentUnderRandomEventsAndBadInput) {
    RegistryHarness h;
    // A fixed seed gives the same sequence on every run, so a failing step can be reproduced.
    std::mt19937 random(20240601);
    auto pick = [&](int count) {
        return static_cast<int>(random() % static_cast<unsigned>(count));
    };
    auto pid = [&] { return static_cast<ProcessID>(pick(6) + 1); }; // 6 is never launched
    // Numbers run from 1 to 24 and are shared by all apps, so the same number often turns up twice
    // or under another app. The unknown window 99 can never be drawn.
    auto number = [&] { return static_cast<WindowNumber>(pick(24) + 1); };
    // Gives zero to four windows, possibly with the same number more than once.
    auto windows = [&] {
        std::vector<ReadWindow> read;
        for (int i = pick(5); i > 0; --i)
            read.push_back(readWindow(number(), "t" + std::to_string(pick(3)), pick(4) == 0));
        return read;
    };
    // Fills the reader and the listing independently of each other, so they may disagree on which
    // windows exist and which app owns them. About one read in five is set to fail.
    auto shuffleDesktop = [&] {
        for (ProcessID p = 1; p <= 6; ++p) {
            if (pick(5) == 0)
                h.reading.windowsByPID[p] = std::nullopt;
            else
                h.reading.windowsByPID[p] = windows();
            h.reading.setOtherSpaceWindows(p, windows());
            h.reading.focused[p] = number();
        }
        std::vector<ListedWindow> listed;
        for (int i = pick(30); i > 0; --i)
            listed.push_back(listedWindow(
                number(), pid(), {std::vector<SpaceID>{spaceD1, otherSpaceD1, 99}[pick(3)]},
                pick(2) ? onD1 : Rect{5000, 0, 10, 10}));
        h.list(listed);
        if (pick(4) == 0)
            h.listing.current.spaces.clear();
        for (int i = 0; i < 10; ++i)
            h.reading.titles[number()] = "title";
    };
    for (ProcessID p = 1; p <= 5; ++p)
        h.events.apps.push_back(runningApp(p, "app" + std::to_string(p)));
    h.events.frontmost = 1;
    shuffleDesktop();
    h.registry->start();

    for (int step = 0; step < 3000; ++step) {
        if (pick(8) == 0)
            shuffleDesktop();
        const auto id = number();
        const auto p = pid();
        // All 13 events are built at every step, even when none is sent, and building them draws
        // random numbers. Adding or reordering entries therefore changes the whole run that
        // follows.
        const std::vector<WindowEvent> events{
            AppLaunched{runningApp(p, "app", pick(2) == 0)},
            AppTerminated{p},
            AppActivated{p},
            AppHidden{p},
            AppShown{p},
            WindowCreated{p},
            WindowClosed{id},
            WindowFocused{pick(3) ? std::optional{id} : std::nullopt, p},
            TitleChanged{id},
            WindowMinimized{id},
            WindowRestored{id},
            WindowMovedOrResized{id},
            SpaceChanged{}};
        // Values 0 to 12 send an event, which the default branch draws anew. The other three run a
        // delayed job, run the pending searches or read everything, so late results land between
        // events.
        switch (pick(16)) {
        case 13:
            h.later.runNext();
            break;
        case 14:
            h.background.runAll();
            break;
        case 15:
            // A full read in the middle of the run must cope with searches and retries that were
            // asked for earlier.
            h.registry->readEverything();
            break;
        default:
            h.send(events[static_cast<std::size_t>(pick(13))]);
        }

        const auto& registry = *h.registry;
        std::set<WindowNumber> ids;
        for (const auto& window : registry.windows()) {
            // insert() returns false in second for a number already present, so this fails on the
            // first repeated window.
            ASSERT_TRUE(ids.insert(window.id).second) << "two windows share " << window.id;
            ASSERT_NE(h.app(window.pid), nullptr) << "window " << window.id << " has no app";
            // The addresses are compared, so the lookup must lead to this very element of the
            // window list and not to an equal copy or an outdated position.
            ASSERT_EQ(registry.window(window.id), &window) << "lookup misses " << window.id;
        }
        ASSERT_EQ(registry.window(unknownWindow), nullptr);
        // Having no front window is allowed, but a front window that has left the list is not.
        if (auto front = registry.frontWindowID()) {
            ASSERT_TRUE(ids.contains(*front));
        }
        std::set<WindowNumber> ordered;
        for (auto window : registry.recencyTracker().order()) {
            ASSERT_TRUE(ordered.insert(window).second);
            // Checked in one direction only: each window in the order must exist, while an
            // existing window may have no place in the order.
            ASSERT_TRUE(ids.contains(window)) << "recency holds a window gone: " << window;
        }
        // Six is the count at which the registry stopped retrying B in the test above, and no app
        // may go past it.
        for (const auto& [app, count] : registry.unread())
            ASSERT_LE(count, 6) << app;
    }
}
