#include "Models/SwitcherMetrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrow {
namespace {

TEST(SwitcherMetricsTest, EachSizeHasItsRow) {
    using S = SwitcherSize;
    EXPECT_EQ(SwitcherMetrics::forSize(S::small), (SwitcherMetrics{124, 66, 64, 44, 30, 560}));
    EXPECT_EQ(SwitcherMetrics::forSize(S::medium), (SwitcherMetrics{140, 80, 78, 56, 34, 640}));
    EXPECT_EQ(SwitcherMetrics::forSize(S::large), (SwitcherMetrics{176, 100, 96, 72, 40, 720}));
}

// Sections holding this many items each.
std::vector<LaneSection> sections(const std::vector<int>& counts) {
    std::vector<LaneSection> result;
    for (int count : counts) {
        LaneSection section;
        for (int i = 0; i < count; ++i) {
            SwitcherItem item;
            item.target = WindowTarget{static_cast<WindowNumber>(i)};
            section.items.push_back(item);
        }
        result.push_back(section);
    }
    return result;
}

struct LanesCase {
    std::string label;
    SwitcherSize size;
    SwitcherStyle style;
    std::vector<int> counts;
    double expected;
};

class SwitcherLanesWidthTest : public ::testing::TestWithParam<LanesCase> {};

TEST_P(SwitcherLanesWidthTest, AddsTilesSpacingPaddingAndSeparators) {
    const auto& row = GetParam();
    EXPECT_DOUBLE_EQ(SwitcherMetrics::forSize(row.size).lanesWidth(sections(row.counts), row.style),
                     row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwitcherLanesWidthTest,
    ::testing::Values(
        LanesCase{"NoSections", SwitcherSize::medium, SwitcherStyle::previews, {}, 8},
        LanesCase{"OnlyEmptySections", SwitcherSize::large, SwitcherStyle::icons, {0, 0}, 8},
        LanesCase{"TwoPreviewLanes", SwitcherSize::medium, SwitcherStyle::previews, {1, 3}, 644.5},
        LanesCase{"EmptySectionTakesNoRoomNorSeparator",
                  SwitcherSize::medium,
                  SwitcherStyle::previews,
                  {1, 0, 3},
                  644.5},
        LanesCase{"EmptyFirstSectionAddsNoSeparator",
                  SwitcherSize::medium,
                  SwitcherStyle::previews,
                  {0, 1, 3},
                  644.5},
        LanesCase{"ThreeLanesCountTwoSeparators",
                  SwitcherSize::medium,
                  SwitcherStyle::previews,
                  {1, 1, 1},
                  3 * (152 + 12) + 8 + 2 * 0.5},
        LanesCase{"FiveIcons", SwitcherSize::small, SwitcherStyle::icons, {5}, 348},
        LanesCase{"ListStyleMeasuresPreviewTiles",
                  SwitcherSize::large,
                  SwitcherStyle::list,
                  {2},
                  188 * 2 + 2 + 12 + 8}),
    [](const auto& info) { return info.param.label; });

struct GridCase {
    std::string label;
    SwitcherSize size;
    SwitcherStyle style;
    double maxWidth;
    int columns;
    double width;
};

class SwitcherGridTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(SwitcherGridTest, FitsWholeColumns) {
    const auto& row = GetParam();
    const auto& metrics = SwitcherMetrics::forSize(row.size);
    EXPECT_EQ(metrics.columns(row.style, row.maxWidth), row.columns);
    EXPECT_DOUBLE_EQ(metrics.gridWidth(row.style, row.maxWidth), row.width);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwitcherGridTest,
    ::testing::Values(
        GridCase{"LargePreviews", SwitcherSize::large, SwitcherStyle::previews, 1200, 6, 1158},
        GridCase{"ExactFit", SwitcherSize::small, SwitcherStyle::icons, 20 + 3 * 66, 3, 216},
        GridCase{"JustShortOfTwo", SwitcherSize::large, SwitcherStyle::previews, 399, 1, 208},
        GridCase{"JustTwo", SwitcherSize::large, SwitcherStyle::previews, 400, 2, 398},
        GridCase{"NarrowerThanOneTile", SwitcherSize::medium, SwitcherStyle::icons, 50, 1, 98},
        GridCase{"Zero", SwitcherSize::medium, SwitcherStyle::previews, 0, 1, 172},
        GridCase{"Negative", SwitcherSize::small, SwitcherStyle::list, -500, 1, 156}),
    [](const auto& info) { return info.param.label; });

} // namespace
} // namespace ferrow
