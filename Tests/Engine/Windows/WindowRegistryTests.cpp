// Reading one app, merging read and listed windows, Spaces and displays, retries and the search
// for windows on other Spaces.

#include "Tests/Support/FakeWindowRegistryHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ferrow;
using namespace ferrow::testing;

namespace {

using Ids = std::vector<WindowNumber>;
using Pids = std::vector<ProcessID>;

constexpr ProcessID A = 1, B = 2;

// Searches the recency tracker's order, which is read apart from the window list, so a window that
// is gone from ids() but still lingers in the order is caught.
bool inRecency(const RegistryHarness& h, WindowNumber id) {
    const auto& order = h.registry->recencyTracker().order();
    return std::find(order.begin(), order.end(), id) != order.end();
}

// App A reads and lists window 10 on the current Space of the first display.
struct WindowRegistryWithOneApp : ::testing::Test {
    // start() already reads the app, so resetRecords() comes last and tests count reads, snapshots
    // and changes from zero. The windows themselves stay: window 10 is still in the registry when
    // a test begins.
    RegistryHarness h;
    void SetUp() override {
        h.addApp(runningApp(A, "A"), {readWindow(10, "ten")});
        h.list({listedWindow(10, A)});
        h.registry->start();
        h.resetRecords();
    }
    // A missing value stands for a read that failed. An empty list would be a successful read of
    // an app without windows. The failure lasts until a test stores a list for A again.
    void failReads() { h.reading.windowsByPID[A] = std::nullopt; }
};

} // namespace

TEST_F(WindowRegistryWithOneApp, RefreshOfAnAppNotFollowedReadsAndChangesNothing) {
    // Passing true shows that an unknown process is turned away before the snapshot is taken, not
    // just before the read.
    h.registry->refresh(99, true);
    EXPECT_TRUE(h.reading.reads.empty());
    EXPECT_EQ(h.listing.snapshots, 0);
    EXPECT_EQ(h.changes, 0);
    EXPECT_EQ(h.ids(), Ids{10});
}

TEST_F(WindowRegistryWithOneApp, ASuccessfulReadWatchesTheAppAndTakesAFreshSnapshotOnlyWhenAsked) {
    // With false the registry goes by the snapshot it already holds. The refresh still announces
    // one change, although the read brought nothing new.
    h.registry->refresh(A, false);
    EXPECT_EQ(h.events.watched, Pids{A});
    EXPECT_EQ(h.listing.snapshots, 0);
    EXPECT_EQ(h.changes, 1);
    h.registry->refresh(A, true);
    EXPECT_EQ(h.listing.snapshots, 1);
}

// Each row builds a new registry, swaps in what the next read and listing return, and refreshes
// once. While Spaces are known, a window must be listed or minimized to stay; without Spaces,
// being read is enough.
TEST(WindowRegistryRefresh, KeepsExactlyTheWindowsReadOrListedForTheApp) {
    struct Row {
        const char* name;
        std::vector<ReadWindow> read;
        std::vector<ListedWindow> listed;
        // False empties the snapshot's list of Spaces, which is how the registry sees that Spaces
        // are unknown.
        bool spaces;
        Ids kept;
        // Windows that were held before the refresh and are dropped by it. A window that was never
        // taken in, such as 12 in the row where it is read but not listed, does not belong here.
        Ids forgotten;
    };
    // Before each row the registry holds windows 10 and 11 of app A, both read and listed.
    for (const auto& row : std::vector<Row>{
             {"a window neither read nor listed goes",
              {readWindow(10)},
              {listedWindow(10, A)},
              true,
              {10},
              {11}},
             {"a window no longer read but listed for the app stays",
              {readWindow(10)},
              {listedWindow(10, A), listedWindow(11, A, {otherSpaceD1})},
              true,
              {10, 11},
              {}},
             {"a window listed only for another app is not kept for this one",
              {readWindow(10)},
              {listedWindow(10, A), listedWindow(11, B)},
              true,
              {10},
              {11}},
             {"a window read but listed on no Space goes while Spaces are known",
              {readWindow(10), readWindow(11)},
              {listedWindow(10, A)},
              true,
              {10},
              {11}},
             {"a new window read but not listed is not added while Spaces are known",
              {readWindow(10), readWindow(11), readWindow(12)},
              {listedWindow(10, A), listedWindow(11, A)},
              true,
              {10, 11},
              {}},
             {"a minimized window the server does not list is kept",
              {readWindow(10), readWindow(11, "", true), readWindow(12, "", true)},
              {listedWindow(10, A)},
              true,
              {10, 11, 12},
              {}},
             {"a read window listed for another app counts as listed",
              {readWindow(10), readWindow(11), readWindow(12)},
              {listedWindow(10, A), listedWindow(11, A), listedWindow(12, B)},
              true,
              {10, 11, 12},
              {}},
             {"without Spaces every read window is kept",
              {readWindow(10), readWindow(11), readWindow(12)},
              {},
              false,
              {10, 11, 12},
              {}},
             {"without Spaces an unread, unlisted window still goes",
              {readWindow(10)},
              {},
              false,
              {10},
              {11}},
             {"a number read twice makes one window",
              {readWindow(10), readWindow(11), readWindow(11), readWindow(10)},
              {listedWindow(10, A), listedWindow(11, A)},
              true,
              {10, 11},
              {}},
         }) {
        SCOPED_TRACE(row.name);
        RegistryHarness h;
        h.addApp(runningApp(A, "A"), {readWindow(10), readWindow(11)});
        h.list({listedWindow(10, A), listedWindow(11, A)});
        h.registry->start();
        h.resetRecords();

        // Set only after start(), so that the registry first holds windows 10 and 11 and then has
        // something to lose.
        h.reading.windowsByPID[A] = row.read;
        h.list(row.listed);
        if (!row.spaces)
            h.listing.current.spaces.clear();
        // The fresh snapshot is needed: with false the registry would judge the row by the listing
        // taken at start, where both windows are listed.
        h.registry->refresh(A, true);

        // The order counts too: known windows keep their places and a new one such as 12 goes to
        // the end.
        EXPECT_EQ(h.ids(), row.kept);
        // A dropped window has to leave three places: the window list, the reading side, which is
        // told to forget it, and the recency order checked below.
        EXPECT_EQ(h.reading.forgotten, row.forgotten);
        for (auto id : row.forgotten)
            EXPECT_FALSE(inRecency(h, id)) << id;
        // One refresh announces one change, whether it adds, drops or keeps windows.
        EXPECT_EQ(h.changes, 1);
    }
}

// A known window is updated where it stands. The second read returns 12, 10, 11, yet the result is
// 10, 11, 12, because the old records keep their order and the new one is appended.
TEST(WindowRegistryMerge, AReadUpdatesTheRecordInPlaceAndKeepsItsSpaceAndDisplay) {
    RegistryHarness h;
    h.addApp(runningApp(A, "A"), {readWindow(10, "ten", false, onD2), readWindow(11, "eleven")});
    h.list({listedWindow(10, A, {spaceD2}, onD2), listedWindow(11, A)});
    h.registry->start();
    ASSERT_EQ(h.window(10)->displayID, DisplayID("D2"));

    // The app comes back hidden; window 10 is now minimized and no longer listed.
    const Rect moved{5, 5, 50, 50};
    // Window 10 has to be read as minimized here: it is missing from the new listing, and with
    // Spaces known it would otherwise be dropped.
    h.reading.windowsByPID[A] =
        std::vector{readWindow(12, "twelve"), ReadWindow{10, "renamed", true, true, moved},
                    readWindow(11, "eleven")};
    h.list({listedWindow(11, A), listedWindow(12, A)});
    // A launch event for an app that is already followed reads it again and takes over its new
    // hidden state.
    h.send(AppLaunched{runningApp(A, "A", true)});

    EXPECT_EQ(h.ids(), (Ids{10, 11, 12}));
    // The title, flags and frame come from the new read. The Space and display cannot, since
    // window 10 is no longer listed, so spaceD2 and D2 remain from the first listing even though
    // the frame has moved.
    const WindowInfo expected{
        10, A, runningApp(A, "A").app, "renamed", true, true, true, spaceD2, "D2", moved};
    EXPECT_EQ(*h.window(10), expected);
    // Window 12 is new, so the hidden state reaches added windows as well as updated ones.
    EXPECT_TRUE(h.window(12)->isAppHidden);
}

// A window number is unique across apps. Both apps report number 10, but there is one record for
// it, and it stays with A instead of passing to B or appearing twice.
TEST(WindowRegistryMerge, ANumberHeldByAnotherAppsWindowUpdatesThatWindowOnly) {
    RegistryHarness h;
    h.addApp(runningApp(A, "A"), {readWindow(10, "ten")});
    h.addApp(runningApp(B, "B"), {readWindow(10, "impostor"), readWindow(20)});
    h.list({listedWindow(10, A), listedWindow(20, B)});
    h.registry->start();

    EXPECT_EQ(h.ids(), (Ids{10, 20}));
    EXPECT_EQ(h.window(10)->pid, A);
    EXPECT_EQ(h.window(10)->app, runningApp(A, "A").app);
}

TEST(WindowRegistrySnapshot, GivesEachListedWindowItsSpaceAndDisplay) {
    struct Row {
        const char* name;
        std::vector<ListedWindow> listed;
        // A current Space wins over the others wherever it stands in the list; without one the
        // first entry is taken. A number the snapshot does not know, such as 99, is still
        // recorded.
        std::optional<SpaceID> space;
        // Chosen by the server's frame first, even against the Space: the second row gives
        // otherSpaceD2 together with D1. The Space's display is used only when the frame overlaps
        // no display.
        std::optional<DisplayID> display;
    };
    // Touches no display, so the Space alone has to decide: spaceD2 leads to D2, while Space 99 or
    // no Space leaves the display empty.
    const Rect far{5000, 5000, 100, 100};
    for (const auto& row : std::vector<Row>{
             {"the current one of two Spaces",
              {listedWindow(10, A, {otherSpaceD1, spaceD1})},
              spaceD1,
              "D1"},
             {"the first Space when none is current",
              {listedWindow(10, A, {otherSpaceD2, otherSpaceD1})},
              otherSpaceD2,
              "D1"},
             {"no Space", {listedWindow(10, A, {}, onD2)}, std::nullopt, "D2"},
             {"the server's frame, not the read one",
              {listedWindow(10, A, {spaceD1}, onD2)},
              spaceD1,
              "D2"},
             {"the display that shows most of it",
              {listedWindow(10, A, {spaceD1}, {900, 10, 400, 300})},
              spaceD1,
              "D2"},
             {"outside every display: its Space's display",
              {listedWindow(10, A, {spaceD2}, far)},
              spaceD2,
              "D2"},
             {"zero width: its Space's display",
              {listedWindow(10, A, {otherSpaceD2}, {10, 10, 0, 300})},
              otherSpaceD2,
              "D2"},
             {"outside every display on an unknown Space",
              {listedWindow(10, A, {99}, far)},
              99,
              std::nullopt},
             {"outside every display without a Space",
              {listedWindow(10, A, {}, far)},
              std::nullopt,
              std::nullopt},
             {"a number listed twice: the first entry counts",
              {listedWindow(10, A, {otherSpaceD1}, onD1), listedWindow(10, A, {spaceD2}, onD2)},
              otherSpaceD1,
              "D1"},
         }) {
        SCOPED_TRACE(row.name);
        RegistryHarness h;
        // The read frame is on the first display in every row, so an answer of D2 can only come
        // from the listing or the Space.
        h.addApp(runningApp(A, "A"), {readWindow(10, "", false, onD1)});
        h.list(row.listed);
        h.registry->start();
        // Also covers the rows with an empty Space list: a window that is listed without a Space
        // still counts as listed and is kept.
        ASSERT_NE(h.window(10), nullptr);
        EXPECT_EQ(h.window(10)->spaceID, row.space);
        EXPECT_EQ(h.window(10)->displayID, row.display);
    }
}

TEST(WindowRegistrySnapshot, WithoutSpacesOnlyListedWindowsGetADisplay) {
    RegistryHarness h;
    h.addApp(runningApp(A, "A"), {readWindow(10), readWindow(11)});
    h.list({{10, A, {}, onD2, true}});
    // With no Spaces known, window 11 is kept although it is not listed.
    h.listing.current.spaces.clear();
    h.registry->start();

    EXPECT_EQ(h.ids(), (Ids{10, 11}));
    EXPECT_EQ(h.window(10)->spaceID, std::nullopt);
    EXPECT_EQ(h.window(10)->displayID, DisplayID("D2"));
    EXPECT_EQ(h.window(11)->spaceID, std::nullopt);
    // Window 11 has no server frame to place it by, and its read frame is not used as a
    // substitute.
    EXPECT_EQ(h.window(11)->displayID, std::nullopt);
}

// Closing drops the record together with its Space. The window that comes back has nothing to
// carry over and must be placed from the listing again, even though that listing has not changed
// in between.
TEST_F(WindowRegistryWithOneApp, AWindowBackAfterClosingUnderTheSameListingGetsItsSpaceAgain) {
    h.list({listedWindow(10, A, {spaceD2}, onD2)});
    h.registry->refresh(A, true);
    h.send(WindowClosed{10});
    ASSERT_EQ(h.window(10), nullptr);

    // The event names the process, not the window: A is read again, and that read still returns
    // window 10.
    h.send(WindowCreated{A});
    ASSERT_NE(h.window(10), nullptr);
    EXPECT_EQ(h.window(10)->spaceID, spaceD2);
    EXPECT_EQ(h.window(10)->displayID, DisplayID("D2"));
}

// Each failed retry schedules the next, so runAll() goes through the whole series.
TEST_F(WindowRegistryWithOneApp, AFailingAppIsRetriedSixTimesThenLeftAlone) {
    failReads();
    h.send(WindowCreated{A});
    h.later.runAll();

    // The delay doubles from 2.5 and is capped at 30, which makes the sixth equal to the fifth.
    EXPECT_EQ(h.later.delays, (std::vector<double>{2.5, 5, 10, 20, 30, 30}));
    EXPECT_EQ(h.reading.reads, Pids(7, A)); // the event's read and six retries
    // Seven reads failed but the counter stops at six, the number of retries. It stays there as
    // the mark that the app was given up.
    EXPECT_EQ(h.registry->unread().at(A), 6);
    EXPECT_TRUE(h.registry->retryScheduled().empty());
    // Failed reads keep what was known and announce nothing.
    EXPECT_EQ(h.ids(), Ids{10});
    EXPECT_EQ(h.changes, 0);

    // A new event may still fail, but with the counter at its limit no further retry is scheduled.
    h.send(WindowCreated{A});
    EXPECT_TRUE(h.later.pending.empty());
}

TEST_F(WindowRegistryWithOneApp, AfterGivingUpASuccessfulReadStartsTheRetriesAfresh) {
    failReads();
    h.send(WindowCreated{A});
    h.later.runAll();
    h.reading.windowsByPID[A] = std::vector{readWindow(10)};
    h.send(WindowCreated{A});
    // Success removes the counter altogether instead of setting it to zero.
    EXPECT_FALSE(h.registry->unread().contains(A));

    failReads();
    h.later.delays.clear();
    h.send(WindowCreated{A});
    // The series begins at 2.5 again. Had the old counter survived, the app would get no retry at
    // all.
    EXPECT_EQ(h.later.delays, std::vector<double>{2.5});
}

// At most one retry waits for an app. Failures in the meantime are not counted, so a burst of
// events cannot use up the retries or stretch the delay.
TEST_F(WindowRegistryWithOneApp, AFailureWhileARetryWaitsSchedulesNothingNew) {
    failReads();
    h.send(WindowCreated{A});
    h.send(WindowCreated{A});
    h.send(AppActivated{A});
    EXPECT_EQ(h.later.pending.size(), 1u);
    EXPECT_EQ(h.registry->unread().at(A), 1);

    h.later.runNext();
    // The second delay is 5. If the further events had been counted as failures too, the series
    // would already have moved on to longer delays.
    EXPECT_EQ(h.later.delays, (std::vector<double>{2.5, 5}));
}

// The retry needs its own snapshot: window 11 is missing from the listing taken at start, and with
// Spaces known an unlisted window is not added.
TEST_F(WindowRegistryWithOneApp, ARetryReadsAgainWithAFreshSnapshot) {
    failReads();
    h.send(WindowCreated{A});
    h.reading.windowsByPID[A] = std::vector{readWindow(10), readWindow(11)};
    h.list({listedWindow(10, A), listedWindow(11, A)});
    h.later.runNext();

    EXPECT_EQ(h.ids(), (Ids{10, 11}));
    // This one snapshot is the retry's; the failed read before it took none.
    EXPECT_EQ(h.listing.snapshots, 1);
    EXPECT_FALSE(h.registry->unread().contains(A));
    EXPECT_EQ(h.changes, 1);
}

// A scheduled retry is not withdrawn when its reason disappears. The job still runs, finds no
// counter for the app and stops before reading.
TEST(WindowRegistryRetry, ARetryAfterTheCounterWentAwayDoesNothing) {
    struct Row {
        const char* name;
        std::function<void(RegistryHarness&)> between;
    };
    for (const auto& row : std::vector<Row>{
             {"the owner cleared the counters", [](auto& h) { h.registry->clearUnread(); }},
             {"a read succeeded",
              [](auto& h) {
                  h.reading.windowsByPID[A] = std::vector{readWindow(10)};
                  h.send(WindowCreated{A});
              }},
             {"the app ended", [](auto& h) { h.send(AppTerminated{A}); }},
         }) {
        SCOPED_TRACE(row.name);
        RegistryHarness h;
        h.addApp(runningApp(A, "A"), {readWindow(10)});
        h.list({listedWindow(10, A)});
        h.registry->start();
        h.reading.windowsByPID[A] = std::nullopt;
        h.send(WindowCreated{A});
        row.between(h);
        // Counted after the step in between, because in the row where a read succeeds that step
        // reads the app itself.
        const auto reads = h.reading.reads.size();

        h.later.runAll();
        EXPECT_EQ(h.reading.reads.size(), reads);
        // The job must clear its scheduled mark even when it has nothing to do, or later failures
        // would look as if a retry were still waiting.
        EXPECT_TRUE(h.registry->retryScheduled().empty());
        EXPECT_EQ(h.later.delays.size(), 1u);
    }
}

TEST_F(WindowRegistryWithOneApp, ARetryThatFoundTheCounterClearedLetsTheNextFailureScheduleAgain) {
    failReads();
    h.send(WindowCreated{A});
    h.registry->clearUnread();
    h.later.runAll();
    h.send(WindowCreated{A});
    // The second 2.5 shows both that the scheduled mark was cleared and that the series started
    // over.
    EXPECT_EQ(h.later.delays, (std::vector<double>{2.5, 2.5}));
}

// Retries, searches and search results wait in runners that outlive the registry, so each kind of
// job has to notice that it is gone. One of each is left pending here before the registry is
// destroyed.
TEST(WindowRegistryLifetime, JobsOutlivingTheRegistryDoNothing) {
    RegistryHarness h;
    h.addApp(runningApp(A, "A"), {readWindow(10)});
    h.addApp(runningApp(B, "B"), {readWindow(20)});
    // App B has a window on another Space; A cannot be read.
    h.list({listedWindow(10, A), listedWindow(20, B), listedWindow(21, B, {otherSpaceD1})});
    h.reading.windowsByPID[A] = std::nullopt;
    h.reading.setOtherSpaceWindows(B, {readWindow(21)});
    h.registry->start();
    ASSERT_EQ(h.later.pending.size(), 1u);
    ASSERT_EQ(h.background.pending.size(), 1u);

    // One search has handed its result back; a second one, after B came back, has not started.
    h.background.runAll();
    h.send(AppTerminated{B});
    h.send(AppLaunched{runningApp(B, "B")});
    h.send(AppTerminated{B});
    h.registry.reset();
    // Taken after the reset, so that whatever the remaining jobs do would show as a difference.
    const auto reads = h.reading.reads.size();
    const auto searches = h.reading.otherSpaceSearches().size();

    h.background.runAll();
    h.later.runAll();
    h.events.send(WindowCreated{A});
    EXPECT_EQ(h.reading.reads.size(), reads);
    EXPECT_EQ(h.reading.otherSpaceSearches().size(), searches);
}

// Follows a search from end to end: start() finds window 20 listed elsewhere and queues a job, the
// background runner searches, and the result travels through the later runner with no delay before
// it is merged.
TEST(WindowRegistryOtherSpaces, AddsTheWindowsFoundOnOtherSpaces) {
    RegistryHarness h;
    h.addApp(runningApp(A, "A"), {readWindow(10)});
    h.list({listedWindow(10, A), listedWindow(20, A, {otherSpaceD2}, onD2)});
    h.reading.setOtherSpaceWindows(A, {readWindow(20, "elsewhere", false, onD2)});
    h.registry->start();
    // The app is marked when the search is queued, not when it ends, so a refresh in between does
    // not queue a second one.
    EXPECT_EQ(h.registry->searchedOtherSpaces(), std::set<ProcessID>{A});
    ASSERT_EQ(h.background.pending.size(), 1u);
    EXPECT_TRUE(h.reading.otherSpaceSearches().empty()); // only on the background runner
    h.resetRecords();

    h.background.runAll();
    EXPECT_EQ(h.reading.otherSpaceSearches(), Pids{A});
    EXPECT_EQ(h.ids(), Ids{10}); // not before the main thread takes the result
    ASSERT_EQ(h.later.pending.size(), 1u);
    EXPECT_EQ(h.later.pending.front().delay, 0);
    h.later.runAll();

    EXPECT_EQ(h.ids(), (Ids{10, 20}));
    EXPECT_EQ(h.window(20)->title, "elsewhere");
    EXPECT_EQ(h.window(20)->spaceID, otherSpaceD2);
    EXPECT_EQ(h.window(20)->displayID, DisplayID("D2"));
    EXPECT_EQ(h.changes, 1);
}

// A search is due when the app has an unknown window whose Spaces are all known to be other than
// the current ones. One current Space among them, as in the third row, is enough to rule it out.
TEST(WindowRegistryOtherSpaces, SearchesOnlyWhenTheServerListsAnUnknownWindowElsewhere) {
    struct Row {
        const char* name;
        std::vector<ListedWindow> others;
        bool due;
    };
    for (const auto& row : std::vector<Row>{
             {"a window only on another Space", {listedWindow(20, A, {otherSpaceD1})}, true},
             {"a window on two other Spaces",
              {listedWindow(20, A, {otherSpaceD1, otherSpaceD2})},
              true},
             {"a window also on a current Space",
              {listedWindow(20, A, {otherSpaceD1, spaceD2})},
              false},
             {"a window without a Space", {listedWindow(20, A, {})}, false},
             {"another app's window", {listedWindow(20, B, {otherSpaceD1})}, false},
             {"a known window on another Space", {listedWindow(10, A, {otherSpaceD1})}, false},
         }) {
        SCOPED_TRACE(row.name);
        RegistryHarness h;
        h.addApp(runningApp(A, "A"), {readWindow(10)});
        auto listed = row.others;
        // Window 10 is always listed on a current Space, since it would otherwise be dropped at
        // start and no longer be a known window. The last row therefore lists it twice.
        listed.insert(listed.begin(), listedWindow(10, A));
        h.list(listed);
        h.registry->start();
        EXPECT_EQ(h.background.pending.size(), row.due ? 1u : 0u);
        // An app whose search is not due stays unmarked, which leaves its one search for a later
        // refresh.
        EXPECT_EQ(h.registry->searchedOtherSpaces().contains(A), row.due);
    }
}

TEST_F(WindowRegistryWithOneApp, ASearchNotDueYetIsCheckedAgainAtTheNextRefresh) {
    h.registry->refresh(A, true);
    EXPECT_TRUE(h.background.pending.empty());
    h.list({listedWindow(10, A), listedWindow(20, A, {otherSpaceD1})});
    h.registry->refresh(A, true);
    EXPECT_EQ(h.background.pending.size(), 1u);
}

// After the empty search window 20 is still unknown and still listed elsewhere, so the search
// would be due again. Only the mark on the process prevents a repeat at each refresh.
TEST_F(WindowRegistryWithOneApp, SearchesOncePerProcessEvenWhenNothingIsFound) {
    h.list({listedWindow(10, A), listedWindow(20, A, {otherSpaceD1})});
    h.registry->refresh(A, true);
    h.background.runAll();
    h.later.runAll();
    EXPECT_EQ(h.changes, 1); // the refresh only
    h.registry->refresh(A, true);
    EXPECT_TRUE(h.background.pending.empty());
    EXPECT_EQ(h.reading.otherSpaceSearches(), Pids{A});
}

// The result is checked against the registry as it is when merged, not when the search began. Of
// 20, 30, 50 and 40, window 20 is known by then and 50 is not listed, so 30 and 40 are added.
TEST_F(WindowRegistryWithOneApp, FoundWindowsAlreadyKnownOrNotListedAreNotAdded) {
    h.list({listedWindow(10, A), listedWindow(20, A, {otherSpaceD1}),
            listedWindow(30, A, {otherSpaceD1}), listedWindow(40, B, {otherSpaceD2})});
    h.reading.setOtherSpaceWindows(A, {readWindow(20, "found"), readWindow(30, "found"),
                                       readWindow(50, "unlisted"), readWindow(40, "found")});
    h.registry->refresh(A, true);
    // Runs the search but leaves its result waiting in the later runner, so the next read
    // overtakes it.
    h.background.runAll();
    // Meanwhile a read reports window 20 itself.
    h.reading.windowsByPID[A] = std::vector{readWindow(10), readWindow(20, "read")};
    h.registry->refresh(A, true);
    h.resetRecords();

    h.later.runAll();
    EXPECT_EQ(h.ids(), (Ids{10, 20, 30, 40}));
    EXPECT_EQ(h.window(20)->title, "read");
    // The listing names B as the owner, but the app in which the window was found counts.
    EXPECT_EQ(h.window(40)->pid, A);
    EXPECT_EQ(h.changes, 1);
}

// Window 20 is already known and 50 is not listed, so nothing is left to add and no change is
// announced.
TEST_F(WindowRegistryWithOneApp, FoundWindowsAllKnownChangeNothing) {
    h.list({listedWindow(10, A), listedWindow(20, A, {otherSpaceD1})});
    h.reading.setOtherSpaceWindows(A, {readWindow(20, "found"), readWindow(50)});
    h.registry->refresh(A, true);
    h.background.runAll();
    h.reading.windowsByPID[A] = std::vector{readWindow(10), readWindow(20, "read")};
    h.registry->refresh(A, true);
    h.resetRecords();

    h.later.runAll();
    EXPECT_EQ(h.ids(), (Ids{10, 20}));
    EXPECT_EQ(h.changes, 0);
}

TEST_F(WindowRegistryWithOneApp, FoundWindowsOfAnAppThatEndedAreDropped) {
    h.list({listedWindow(10, A), listedWindow(20, A, {otherSpaceD1})});
    h.reading.setOtherSpaceWindows(A, {readWindow(20)});
    h.registry->refresh(A, true);
    h.background.runAll();
    h.send(AppTerminated{A});
    // Clears the change that the end of the app announced, so the count below belongs to the late
    // result alone.
    h.resetRecords();

    h.later.runAll();
    EXPECT_TRUE(h.ids().empty());
    EXPECT_EQ(h.changes, 0);
}

// An app can be in front without a window: B is the front app while the front window is empty.
// Windowless apps come in the order in which the apps were added.
TEST(WindowRegistryFront, FrontAppFrontWindowAndWindowlessApps) {
    RegistryHarness h;
    h.addApp(runningApp(A, "A"), {readWindow(10)});
    h.addApp(runningApp(B, "B"), {});
    h.addApp(runningApp(3, "C"), {});
    h.list({listedWindow(10, A)});
    h.events.frontmost = B;
    h.registry->start();

    EXPECT_EQ(h.registry->frontApp(), runningApp(B, "B"));
    EXPECT_EQ(h.registry->frontWindow(), std::nullopt);
    EXPECT_EQ(h.registry->windowlessApps(),
              (std::vector<RunningApp>{runningApp(B, "B"), runningApp(3, "C")}));

    h.send(AppActivated{A});
    EXPECT_EQ(h.registry->frontWindow(), *h.window(10));
    h.send(AppActivated{99});
    // The process number is taken over even for an app the registry does not follow; only the
    // lookup of the app then comes back empty.
    EXPECT_EQ(h.registry->frontmostPID(), 99);
    EXPECT_EQ(h.registry->frontApp(), std::nullopt);
}

namespace {

// A listing that holds its snapshot and hands the same one out while nothing changes.
class SharingListing final : public WindowListing {
public:
    std::shared_ptr<const WindowServerSnapshot> current;
    // Mutable because snapshot() is const and still has to count its calls.
    mutable int copies = 0;
    WindowServerSnapshot snapshot() const override {
        ++copies;
        return *current;
    }
    std::shared_ptr<const WindowServerSnapshot> sharedSnapshot() const override { return current; }
};

} // namespace

// Every window event may take a listing; handing it over costs no copy of its windows.
TEST(WindowRegistryListing, HoldsTheSnapshotTheListingHandsOverWithoutACopy) {
    SharingListing listing;
    FakeWindowReading reading;
    FakeWindowEventSource events;
    TestDateProvider dates{Date{1000}};
    ManualLater later;
    ManualBackground background;
    // Declared last and so destroyed first, while the listing, reader and event source it uses
    // still exist. They can be filled afterwards, since apps are read only in start().
    WindowRegistry registry(
        listing, reading, events, dates, [] { return 0.0; }, background.runner(), later.runner());
    events.apps.push_back(runningApp(A, "A"));
    reading.windowsByPID[A] = std::vector{readWindow(10, "ten")};
    listing.current =
        std::make_shared<const WindowServerSnapshot>(twoDisplays({listedWindow(10, A)}));
    registry.start();
    // Compares addresses, not contents: an equal snapshot at another address would be a copy.
    EXPECT_EQ(&registry.snapshot(), listing.current.get());
    ASSERT_NE(registry.window(10), nullptr);
    EXPECT_EQ(registry.window(10)->spaceID, spaceD1);

    // A changed listing is taken in, and placed.
    listing.current = std::make_shared<const WindowServerSnapshot>(
        twoDisplays({listedWindow(10, A, {otherSpaceD1})}));
    events.send(WindowEvent{WindowMovedOrResized{10}});
    EXPECT_EQ(&registry.snapshot(), listing.current.get());
    EXPECT_EQ(registry.window(10)->spaceID, otherSpaceD1);
    // Covers both the start and the event, so neither path falls back to the copying call.
    EXPECT_EQ(listing.copies, 0);
}
