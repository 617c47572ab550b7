/*
 * Works out where a keyboard step lands among a row of segments, without wrapping round at the
 * ends.
 */
#include "Helpers/Palem/PalemSegmentMove.h"

namespace palem {

std::optional<int> segmentAfter(PalemSegmentMove move, int selected, int count) {
    if (count <= 0)
        return std::nullopt;
    const bool none = selected < 0 || selected >= count;
    int target = selected;
    switch (move) {
    case PalemSegmentMove::first:
        target = 0;
        break;
    case PalemSegmentMove::last:
        target = count - 1;
        break;
    case PalemSegmentMove::next:
        // With nothing selected, a step enters at the end it comes from.
        target = none ? 0 : selected + 1;
        break;
    case PalemSegmentMove::previous:
        target = none ? count - 1 : selected - 1;
        break;
    }
    // With three segments, next from 2 gives 3, which is out of range, and first from 0 gives 0,
    // which changes nothing; both return none.
    if (target < 0 || target >= count || target == selected)
        return std::nullopt;
    return target;
}

} // namespace palem
