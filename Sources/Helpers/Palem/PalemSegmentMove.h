#pragma once

#include <optional>

namespace palem {

// A step from the keyboard through a segmented switch's segments.
enum class PalemSegmentMove { previous, next, first, last };

// The segment a step selects among `count`, from `selected` (outside 0 ... count - 1 when none
// is); none when the step leaves the selection as it is: at an end, or with no segments.
std::optional<int> segmentAfter(PalemSegmentMove move, int selected, int count);

} // namespace palem
