/*
 * Runs scripted focus, unfocus, seed and remove steps against RecencyTracker and compares the
 * resulting window order, most recent first. The small builders make steps, apply() turns each
 * into one tracker call, and each table row replays its steps on a new tracker. The rows centre on
 * brief visits: when a window is left sooner than the threshold, the order from before its visit
 * is restored. A separate test compares whole trackers and not just their order.
 */
#include "Engine/Windows/RecencyTracker.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ferrow;

namespace {

// X is never part of a seed, so it serves as the window the tracker does not know.
constexpr WindowNumber A = 1, B = 2, C = 3, D = 4, E = 5, X = 99;

struct Step {
    enum Kind { focus, unfocus, seed, remove } kind;
    // Read only by focus and unfocus steps; the other two builders leave it at 0.
    double at = 0;
    std::vector<WindowNumber> windows; // one for focus and remove
};

Step focus(WindowNumber window, double at) {
    return {Step::focus, at, {window}};
}
Step unfocus(double at) {
    return {Step::unfocus, at, {}};
}
Step seed(std::vector<WindowNumber> windows) {
    return {Step::seed, 0, std::move(windows)};
}
Step remove(WindowNumber window) {
    return {Step::remove, 0, {window}};
}

// The threshold goes in with each focus and unfocus call and is not set on the tracker beforehand.
// Focus and remove steps need at least one window, since front() on an empty vector is undefined.
void apply(RecencyTracker& tracker, const Step& step, double briefVisit) {
    const auto at = platform::Date{step.at};
    switch (step.kind) {
    case Step::focus:
        tracker.focused(step.windows.front(), at, briefVisit);
        break;
    case Step::unfocus:
        tracker.unfocused(at, briefVisit);
        break;
    case Step::seed:
        tracker.seed(step.windows);
        break;
    case Step::remove:
        tracker.remove(step.windows.front());
        break;
    }
}

} // namespace

TEST(RecencyTracker, ScenariosGiveTheExpectedOrder) {
    struct Row {
        const char* name;
        double briefVisit;
        std::vector<Step> steps;
        std::vector<WindowNumber> order;
    };
    // Every ordered comparison with a NaN is false, so a check written the wrong way round would
    // treat each stay as brief.
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    // In the first row B is in front from 10 to 11, which is under 2, so the order goes back to A,
    // B, C before C moves ahead: C, A, B. In the second row B stays from 10 to 12, exactly the
    // threshold, and keeps its place: C, B, A. In the chain, B and C are each left after 0.5, so
    // both visits are undone and A is second behind D.
    for (const auto& row : std::vector<Row>{
             {"a one-second visit is undone",
              2,
              {seed({A, B, C}), focus(A, 0), focus(B, 10), focus(C, 11)},
              {C, A, B}},
             {"a stay as long as the threshold is kept",
              2,
              {seed({A, B, C}), focus(A, 0), focus(B, 10), focus(C, 12)},
              {C, B, A}},
             {"threshold zero never undoes",
              0,
              {seed({A, B, C}), focus(A, 0), focus(B, 10), focus(C, 10.1)},
              {C, B, A}},
             {"threshold zero never undoes, even with a clock that went backwards",
              0,
              {seed({A, B, C}), focus(A, 100), focus(B, 110), focus(C, 50)},
              {C, B, A}},
             {"a negative threshold never undoes",
              -1,
              {seed({A, B, C}), focus(A, 0), focus(B, 10), focus(C, 10.1)},
              {C, B, A}},
             {"a threshold that is not a number never undoes",
              notANumber,
              {seed({A, B, C}), focus(A, 0), focus(B, 10), focus(C, 10.1)},
              {C, B, A}},
             {"refocusing the front window keeps the first moment",
              2,
              {seed({A, B, C}), focus(A, 0), focus(B, 10), focus(B, 11), focus(C, 11.5)},
              {C, A, B}},
             {"refocusing the front window does not restart the stay",
              2,
              {seed({A, B, C}), focus(A, 0), focus(B, 10), focus(B, 11.9), focus(C, 12)},
              {C, B, A}},
             {"a clock that went backwards counts as a brief stay",
              2,
              {seed({A, B, C}), focus(A, 100), focus(B, 110), focus(C, 50)},
              {C, A, B}},
             {"a chain of glances leaves the last settled window second",
              2,
              {seed({A, B, C, D}), focus(A, 0), focus(B, 10), focus(C, 10.5), focus(D, 11)},
              {D, A, B, C}},
             {"a window unknown before its brief visit loses its place",
              2,
              {seed({A, B}), focus(A, 0), focus(X, 10), focus(B, 11)},
              {B, A}},
             {"focusing an unknown window puts it in front", 0, {focus(X, 0)}, {X}},
             {"seeding adds only new numbers, once, behind the known ones",
              0,
              {seed({A, B}), focus(C, 0), seed({B, D, D, A, E})},
              {C, A, B, D, E}},
             {"removing the visited window clears the visit",
              2,
              {seed({A, B, C}), focus(A, 0), focus(B, 10), remove(B), focus(C, 10.5)},
              {C, A}},
             {"a removed window does not come back when a visit is undone",
              2,
              {seed({A, B, C}), focus(A, 0), focus(B, 10), remove(C), unfocus(10.5)},
              {A, B}},
             {"removing an unknown window changes nothing", 2, {seed({A, B}), remove(X)}, {A, B}},
             {"unfocusing shortly after a focus restores the order before it",
              2,
              {seed({A, B, C}), focus(A, 0), focus(B, 10), unfocus(11)},
              {A, B, C}},
             {"a window focused again after leaving it comes to the front",
              2,
              {seed({A, B, C}), focus(A, 0), focus(B, 10), unfocus(10.5), focus(B, 11)},
              {B, A, C}},
             {"unfocusing after a long stay only ends the visit",
              2,
              {seed({A, B, C}), focus(A, 0), focus(B, 10), unfocus(13), focus(C, 13.5)},
              {C, B, A}},
         }) {
        // A new tracker per row keeps windows and an open visit from leaking into the next
        // scenario.
        RecencyTracker tracker;
        for (const auto& step : row.steps)
            apply(tracker, step, row.briefVisit);
        EXPECT_EQ(tracker.order(), row.order) << row.name;
    }
}

TEST(RecencyTracker, RefocusingTheFrontWindowChangesNothingAtAll) {
    RecencyTracker tracker;
    tracker.seed({A, B});
    tracker.focused(B, platform::Date{0}, 2);
    // The copy holds the whole state. Comparing it also catches a visit whose start was moved from
    // 0 to 50, which the order alone would not show.
    const auto before = tracker;
    tracker.focused(B, platform::Date{50}, 2);
    EXPECT_EQ(tracker, before);
}
