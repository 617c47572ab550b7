/*
 * Checks three calculations for the switcher panel: which screens show it and in what order, how
 * large it may be, and where its top-left corner goes. Each has a table of rows and one
 * parameterised test that runs them. Frames and pointers pass through flipped on their way to the
 * positioner, and a placement is flipped back before it is compared, so input and expected numbers
 * share the same coordinates.
 */
#include "Engine/Switcher/SwitcherPositioner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ferrow {
namespace {

namespace sp = SwitcherPositioner;
using ::testing::DoubleNear;
using ::testing::ElementsAreArray;

// The rows below are written as a display's settings show them: origin at the bottom left of the
// main display, y upward. The positioner works top-left, y downward. Flipping about the main
// display's height turns one into the other and back, and a point is a rectangle of no size.
constexpr double mainHeight = 900;

// The height is subtracted too because the origin moves from the bottom edge to the top one. The
// main visible frame {0, 70, 1440, 805} gets y = 900 - 70 - 805 = 25, and flipping that again
// gives 70.
Rect flipped(const Rect& rect) {
    return {rect.x, mainHeight - rect.y - rect.height, rect.width, rect.height};
}
sp::Point flipped(sp::Point point) {
    const Rect rect = flipped(Rect{point.x, point.y, 0, 0});
    return {rect.x, rect.y};
}
sp::Screen screen(Rect frame, Rect visibleFrame) {
    return {flipped(frame), flipped(visibleFrame)};
}
sp::Screen screen(Rect frame) {
    return screen(frame, frame);
}

const sp::Screen mainScreen = screen({0, 0, 1440, 900}, {0, 70, 1440, 805});
const sp::Screen rightScreen = screen({1440, 0, 1920, 1080});
const sp::Screen leftScreen = screen({-1280, 0, 1280, 1024});
// The expected values of the display rows are indices into this order: 0 main, 1 right, 2 left.
const std::vector<sp::Screen> threeScreens{mainScreen, rightScreen, leftScreen};

struct DisplayRow {
    std::string name;
    PanelDisplay display;
    sp::Point pointer;
    std::vector<sp::Screen> screens;
    std::vector<int> expected;
};

// Lets a failing row print its name instead of its bytes. GoogleTest finds it by
// argument-dependent lookup, so it has to stay in the row's namespace.
void PrintTo(const DisplayRow& row, std::ostream* out) {
    *out << row.name;
}

class DisplaysTest : public ::testing::TestWithParam<DisplayRow> {};

TEST_P(DisplaysTest, ChoosesTheScreens) {
    const DisplayRow& row = GetParam();
    EXPECT_THAT(sp::displays(row.display, flipped(row.pointer), row.screens),
                ElementsAreArray(row.expected));
}

// The pointer's screen leads and the rest keep their list order, so starting on screen 1 gives {1,
// 0, 2}. x = 1440 is both the main display's right edge and the second's left edge, and it counts
// as the second's. A pointer on no screen counts as being on the first, and an empty list gives an
// empty result.
INSTANTIATE_TEST_SUITE_P(
    Positioner, DisplaysTest,
    ::testing::Values(
        DisplayRow{
            "MainIgnoresThePointer", PanelDisplay::mainDisplay, {2000, 500}, threeScreens, {0}},
        DisplayRow{
            "PointerOnTheThird", PanelDisplay::pointerDisplay, {-600, 900}, threeScreens, {2}},
        DisplayRow{"PointerOnTheSecondsLeftEdge",
                   PanelDisplay::pointerDisplay,
                   {1440, 10},
                   threeScreens,
                   {1}},
        DisplayRow{"AllStartAtThePointer",
                   PanelDisplay::allDisplays,
                   {-600, 900},
                   threeScreens,
                   {2, 0, 1}},
        DisplayRow{
            "AllFromTheSecond", PanelDisplay::allDisplays, {3000, 1000}, threeScreens, {1, 0, 2}},
        DisplayRow{"PointerOffEveryScreenIsOnTheFirst",
                   PanelDisplay::pointerDisplay,
                   {5000, 5000},
                   threeScreens,
                   {0}},
        DisplayRow{"AllWithThePointerOffEveryScreen",
                   PanelDisplay::allDisplays,
                   {700, -400},
                   threeScreens,
                   {0, 1, 2}},
        DisplayRow{"OneScreenForAll", PanelDisplay::allDisplays, {100, 100}, {mainScreen}, {0}},
        DisplayRow{"NoScreensForThePointer", PanelDisplay::pointerDisplay, {0, 0}, {}, {}},
        DisplayRow{"NoScreensForAll", PanelDisplay::allDisplays, {0, 0}, {}, {}}),
    [](const auto& info) { return info.param.name; });

struct LimitsRow {
    std::string name;
    std::vector<sp::Screen> screens;
    sp::Size expected;
};

void PrintTo(const LimitsRow& row, std::ostream* out) {
    *out << row.name;
}

class LimitsTest : public ::testing::TestWithParam<LimitsRow> {};

TEST_P(LimitsTest, FitsTheSmallestScreen) {
    const LimitsRow& row = GetParam();
    const sp::Size size = sp::limits(row.screens);
    EXPECT_THAT(size.width, DoubleNear(row.expected.width, 1e-9));
    EXPECT_THAT(size.height, DoubleNear(row.expected.height, 1e-9));
}

// The height is four fifths of the visible one: 900 gives 720, 805 gives 644. A width of 1440
// gives 1360. Neither side goes below 320 by 240. In the last row the width comes from the first
// screen and the height from the second, 800 × 0.8 = 640.
INSTANTIATE_TEST_SUITE_P(
    Positioner, LimitsTest,
    ::testing::Values(LimitsRow{"NoScreens", {}, {1200, 700}},
                      LimitsRow{"Laptop", {screen({0, 0, 1440, 900})}, {1360, 720}},
                      LimitsRow{"VisibleFrameCounts", {mainScreen}, {1360, 644}},
                      LimitsRow{
                          "NarrowKeepsTheSmallestWidth", {screen({0, 0, 300, 900})}, {320, 720}},
                      LimitsRow{"TinyKeepsTheSmallestSize", {screen({0, 0, 300, 200})}, {320, 240}},
                      LimitsRow{"WidthAndHeightFromDifferentScreens",
                                {screen({0, 0, 1440, 1050}), screen({1440, 0, 1920, 800})},
                                {1360, 640}}),
    [](const auto& info) { return info.param.name; });

struct PlacementRow {
    std::string name;
    Rect visibleFrame;
    sp::Size panel;
    // Where the panel's bottom-left corner goes.
    sp::Point expected;
};

void PrintTo(const PlacementRow& row, std::ostream* out) {
    *out << row.name;
}

class PlacementTest : public ::testing::TestWithParam<PlacementRow> {};

TEST_P(PlacementTest, PlacesThePanel) {
    const PlacementRow& row = GetParam();
    const sp::Point topLeft = sp::origin(row.panel, flipped(row.visibleFrame));
    // The flip needs the panel's full size: flipping topLeft alone would give the top edge, not
    // the bottom-left corner that the rows expect.
    const Rect frame = flipped(Rect{topLeft.x, topLeft.y, row.panel.width, row.panel.height});
    EXPECT_THAT(frame.x, DoubleNear(row.expected.x, 1e-9));
    EXPECT_THAT(frame.y, DoubleNear(row.expected.y, 1e-9));
}

// The first row centres at (900 - 240) / 2 = 330 and lifts by 6% of 900, which is 54, to 384. With
// a panel 840 high the same sum gives 30 + 54 = 84 and a top edge at 924, so the panel is held at
// 900 - 840 = 60.
INSTANTIATE_TEST_SUITE_P(
    Positioner, PlacementTest,
    ::testing::Values(
        PlacementRow{"CentredSixPercentAboveTheMiddle", {0, 0, 1440, 900}, {640, 240}, {400, 384}},
        PlacementRow{"WithinTheVisibleFrame", {0, 70, 1440, 805}, {640, 240}, {400, 400.8}},
        PlacementRow{"OnAScreenToTheRight", {1440, 0, 1920, 1080}, {640, 240}, {2080, 484.8}},
        PlacementRow{"OnAScreenAboveTheMain", {0, 900, 1440, 900}, {640, 240}, {400, 1284}},
        PlacementRow{"LiftStopsAtTheTopEdge", {0, 0, 1440, 900}, {640, 840}, {400, 60}},
        // Taller than the display: the top edge stays inside, the bottom leaves the screen.
        PlacementRow{"TallerThanTheScreenKeepsItsTop", {0, 0, 1440, 900}, {640, 1000}, {400, -100}},
        PlacementRow{
            "TallerThanTheVisibleFrameKeepsItsTop", {0, 70, 1440, 805}, {640, 900}, {400, -25}},
        PlacementRow{
            "WiderStartsAtTheLeftEdge", {1440, 0, 1920, 1080}, {2000, 240}, {1440, 484.8}}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace ferrow
