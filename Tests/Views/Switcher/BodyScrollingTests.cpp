/*
 * Checks leastScrollShowing against a table of spans that lie inside, above, below or partly
 * outside a fixed view, and one that is taller than the view. Each row gives the current scroll
 * value and the span, and the single parameterised test compares the result with the row's
 * expected value.
 */
#include "Views/Switcher/BodyScrolling.h"

#include "Tests/Support/ViewTesting.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ferrow {
namespace {

// A view 100 high, scrolled to `value`, asked to show the span from `top` to `bottom`.
struct ScrollRow {
    const char* name;
    int value;
    double top;
    double bottom;
    int expected;
};

void PrintTo(const ScrollRow& row, std::ostream* out) {
    *out << row.name;
}

// At scroll value 50 the view covers 50 to 150, which is the range most rows are built around.
constexpr int viewHeight = 100;

class LeastScrollTest : public ::testing::TestWithParam<ScrollRow> {};

TEST_P(LeastScrollTest, MovesOnlyAsFarAsTheSpanNeeds) {
    const ScrollRow& row = GetParam();
    EXPECT_EQ(leastScrollShowing(row.value, viewHeight, row.top, row.bottom), row.expected);
}

// A span above gives its top, a span below its bottom minus 100: 190 gives 90. Fractions round
// outwards so no part of the span is cut off: 190.25 - 100 is 90.25 and becomes 91, while a top of
// 20.5 becomes 20.
INSTANTIATE_TEST_SUITE_P(
    , LeastScrollTest,
    ::testing::Values(ScrollRow{"inViewStays", 50, 60, 90, 50},
                      ScrollRow{"touchingBothEdgesStays", 50, 50, 150, 50},
                      ScrollRow{"aboveScrollsUpToItsTop", 50, 20, 40, 20},
                      ScrollRow{"partlyAboveScrollsUpToItsTop", 50, 40, 70, 40},
                      ScrollRow{"belowScrollsDownToItsBottom", 50, 170, 190, 90},
                      ScrollRow{"partlyBelowScrollsDownToItsBottom", 50, 130, 160, 60},
                      ScrollRow{"fractionalTopRoundsDown", 50, 20.5, 40, 20},
                      ScrollRow{"fractionalBottomRoundsUp", 50, 170, 190.25, 91},
                      ScrollRow{"tallerThanTheViewFromBelowShowsItsBottom", 0, 50, 250, 150}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ferrow
