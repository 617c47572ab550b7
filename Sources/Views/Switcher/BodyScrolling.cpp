/*
 * Scrolls up to the floored top or down to the ceiled bottom, so fractional edges show whole.
 */
#include "Views/Switcher/BodyScrolling.h"

#include <cmath>

namespace ferrow {

int leastScrollShowing(int value, int viewHeight, double top, double bottom) {
    if (top < value)
        return static_cast<int>(std::floor(top));
    if (bottom > value + viewHeight)
        return static_cast<int>(std::ceil(bottom)) - viewHeight;
    return value;
}

} // namespace ferrow
