#include "Models/WindowEvent.h"
#include "Models/WindowInfo.h"
#include "Models/WindowServerSnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ferrow;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Two side-by-side displays, a third given with a negative size, a listed display without a
// frame, a frame for a display that is not listed, and one whose frame is not a number.
WindowServerSnapshot threeDisplays() {
    WindowServerSnapshot snapshot;
    snapshot.displayIDs = {"Broken", "A", "Ghost", "B", "C"};
    snapshot.displayFrames = {{"Broken", {notANumber, 0, 100, 100}},
                              {"A", {0, 0, 100, 100}},
                              {"B", {100, 0, 100, 100}},
                              {"C", {300, 100, -100, -100}},
                              {"Orphan", {0, 200, 100, 100}}};
    return snapshot;
}

SpaceInfo space(SpaceID id, bool current) {
    return {id, "A", 1, false, current};
}

} // namespace

TEST(WindowServerSnapshot, DisplayContainingPicksLargestOverlap) {
    struct Row {
        const char* name;
        Rect rect;
        std::optional<DisplayID> display;
    };
    const auto snapshot = threeDisplays();
    for (const auto& row : std::vector<Row>{
             {"inside the first", {10, 10, 20, 20}, "A"},
             {"mostly on the second", {60, 10, 100, 10}, "B"},
             {"split evenly goes to the first listed", {50, 0, 100, 10}, "A"},
             {"display given with a negative size", {210, 10, 10, 10}, "C"},
             {"negative width is standardised", {150, 10, -100, 10}, "A"},
             {"negative width and height", {90, 90, -20, -20}, "A"},
             {"zero width inside a display", {10, 10, 0, 20}, std::nullopt},
             {"zero height inside a display", {10, 10, 20, 0}, std::nullopt},
             {"touches an edge only", {-10, 0, 10, 50}, std::nullopt},
             {"touches a corner only", {200, 100, 10, 10}, std::nullopt},
             {"outside every display", {1000, 1000, 10, 10}, std::nullopt},
             {"only on a frame that is not listed", {10, 210, 10, 10}, std::nullopt},
             {"NaN width", {10, 10, notANumber, 10}, std::nullopt},
             {"NaN origin", {notANumber, 10, 10, 10}, std::nullopt},
             {"infinite width", {10, 10, infinity, 10}, std::nullopt},
             {"infinite origin", {-infinity, 0, 10, 10}, std::nullopt},
             {"huge but finite covers two equally", {-1e308, -1e308, 1.7e308, 1.7e308}, "A"},
         })
        EXPECT_EQ(snapshot.display(row.rect), row.display) << row.name;
}

TEST(WindowServerSnapshot, EmptySnapshotHasNoDisplayAndNoCurrentSpace) {
    EXPECT_EQ(WindowServerSnapshot::empty().display({0, 0, 10, 10}), std::nullopt);
    EXPECT_TRUE(WindowServerSnapshot::empty().currentSpaceIDs().empty());
}

TEST(WindowServerSnapshot, CurrentSpaceIDsHoldsEveryCurrentSpace) {
    struct Row {
        std::vector<SpaceInfo> spaces;
        std::unordered_set<SpaceID> current;
    };
    for (const auto& row : std::vector<Row>{
             {{space(1, true), space(2, false), space(3, true)}, {1, 3}},
             {{space(1, false), space(2, false)}, {}},
             {{space(7, true), space(7, true)}, {7}},
         }) {
        WindowServerSnapshot snapshot;
        snapshot.spaces = row.spaces;
        EXPECT_EQ(snapshot.currentSpaceIDs(), row.current);
    }
}

TEST(Rect, IntersectionOfTouchingRectanglesIsZeroSizedAndOfApartOnesNone) {
    const Rect a{0, 0, 10, 10};
    EXPECT_EQ(a.intersection({10, 0, 5, 5}), (Rect{10, 0, 0, 5}));
    EXPECT_EQ(a.intersection({11, 0, 5, 5}), std::nullopt);
    EXPECT_EQ(a.intersection({15, 15, -10, -10}), (Rect{5, 5, 5, 5}));
    EXPECT_EQ(a.intersection(Rect{0, 0, notANumber, 1}), std::nullopt);
}

TEST(WindowEvent, CasesWithTheSamePayloadDiffer) {
    EXPECT_NE(WindowEvent(AppHidden{5}), WindowEvent(AppShown{5}));
    EXPECT_NE(WindowEvent(WindowFocused{std::nullopt, 5}), WindowEvent(WindowFocused{9, 5}));
    EXPECT_EQ(WindowEvent(WindowFocused{9, 5}), WindowEvent(WindowFocused{9, 5}));
    EXPECT_NE(WindowEvent(WindowClosed{3}), WindowEvent(TitleChanged{3}));
}

TEST(WindowInfo, FrameTakesPartInEquality) {
    WindowInfo a;
    a.frame = {0, 0, 10, 10};
    WindowInfo b = a;
    b.frame.width = 11;
    EXPECT_NE(a, b);
}
