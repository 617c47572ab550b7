/*
 * Computes tile and panel widths from a fixed table of sizes. forSize picks a row; the lane and
 * grid widths both build on tileWidth and rowOf and add their own padding.
 */
#include "Models/SwitcherMetrics.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ferrow {

namespace {

constexpr double tileSpacing = 2;
constexpr double sectionPadding = 12;
constexpr double lanesPadding = 8;
constexpr double gridPadding = 20;
// Drawn between neighbouring lanes; without it a panel exactly this wide clips its last lane.
constexpr double laneSeparator = 0.5;

// In the order of SwitcherSize.
constexpr std::array<SwitcherMetrics, 3> table{{
    {124, 66, 64, 44, 30, 560},
    {140, 80, 78, 56, 34, 640},
    {176, 100, 96, 72, 40, 720},
}};

// Spacing goes between tiles only, so count must be at least 1: zero would give -2. lanesWidth
// skips empty sections and columns() returns at least 1.
double rowOf(double count, double tileWidth) {
    return count * tileWidth + tileSpacing * (count - 1);
}

} // namespace

const SwitcherMetrics& SwitcherMetrics::forSize(SwitcherSize size) {
    return table.at(static_cast<std::size_t>(size));
}

double SwitcherMetrics::tileWidth(SwitcherStyle style) const {
    return style == SwitcherStyle::icons ? iconTileWidth : previewWidth + 12;
}

double SwitcherMetrics::lanesWidth(const std::vector<LaneSection>& sections,
                                   SwitcherStyle style) const {
    double width = lanesPadding;
    bool first = true;
    for (const auto& section : sections) {
        if (section.items.empty())
            continue;
        // The first lane with items gets no separator. Medium previews with lanes of 3 and 1
        // items: 8 + 460 + 12 + 0.5 + 152 + 12 = 644.5.
        if (!std::exchange(first, false))
            width += laneSeparator;
        width +=
            rowOf(static_cast<double>(section.items.size()), tileWidth(style)) + sectionPadding;
    }
    return width;
}

int SwitcherMetrics::columns(SwitcherStyle style, double maxWidth) const {
    // Medium previews limited to 1000 points get floor(980 / 154) = 6 columns, and gridWidth then
    // returns 6 * 152 + 10 + 20 = 942.
    const double fitting = std::floor((maxWidth - gridPadding) / (tileWidth(style) + tileSpacing));
    // Compared as doubles first: a huge limit must not overflow the conversion.
    return fitting < 1 ? 1 : static_cast<int>(std::min(fitting, 1e6));
}

double SwitcherMetrics::gridWidth(SwitcherStyle style, double maxWidth) const {
    return rowOf(columns(style, maxWidth), tileWidth(style)) + gridPadding;
}

} // namespace ferrow
