#include "Models/Rect.h"

#include <algorithm>
#include <cmath>

namespace ferrow {

bool Rect::isFinite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
}

Rect Rect::standardized() const {
    Rect result = *this;
    if (result.width < 0) {
        result.x += result.width;
        result.width = -result.width;
    }
    if (result.height < 0) {
        result.y += result.height;
        result.height = -result.height;
    }
    return result;
}

std::optional<Rect> Rect::intersection(const Rect& other) const {
    if (!isFinite() || !other.isFinite())
        return std::nullopt;
    const Rect a = standardized();
    const Rect b = other.standardized();
    // Origins near the largest double can overflow to infinity at the far edge; min and max
    // keep that harmless, and the final checks drop a result that is not finite.
    const double left = std::max(a.minX(), b.minX());
    const double top = std::max(a.minY(), b.minY());
    const double right = std::min(a.maxX(), b.maxX());
    const double bottom = std::min(a.maxY(), b.maxY());
    if (right < left || bottom < top)
        return std::nullopt;
    Rect overlap{left, top, right - left, bottom - top};
    if (!overlap.isFinite())
        return std::nullopt;
    return overlap;
}

} // namespace ferrow
