#pragma once

#include "Models/SettingsEnums.h"
#include "Models/SwitcherLayout.h"

#include <array>
#include <vector>

namespace ferrow {

// The switcher panel's size table: one row of lengths (points) per size setting, and the
// widths the panel derives from a row.
struct SwitcherMetrics {
    double previewWidth = 0;
    double previewHeight = 0;
    double iconTileWidth = 0;
    double iconSize = 0;
    double rowHeight = 0; // one list row
    double listWidth = 0; // the list style's panel, and the empty state's

    static const SwitcherMetrics& forSize(SwitcherSize size);

    // A preview tile carries a 6-point margin on each side of its picture.
    double tileWidth(SwitcherStyle style) const;
    // Sections without items take no room.
    double lanesWidth(const std::vector<LaneSection>& sections, SwitcherStyle style) const;
    // At least one column, however narrow the limit; `maxWidth` must be finite.
    int columns(SwitcherStyle style, double maxWidth) const;
    double gridWidth(SwitcherStyle style, double maxWidth) const;

    friend bool operator==(const SwitcherMetrics&, const SwitcherMetrics&) = default;
};

} // namespace ferrow
