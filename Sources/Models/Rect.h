#pragma once

#include <optional>

namespace ferrow {

// A rectangle in global display coordinates: origin top-left of the main display, y downward.
// Values come from outside (Accessibility, the window server), so nothing here assumes they are
// finite or that sizes are positive.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }

    bool isFinite() const;
    // The same area with a non-negative width and height; the origin moves to the true corner.
    Rect standardized() const;
    // The overlap of both standardised rectangles: a zero-size rectangle when they only touch,
    // none when they are apart or either one is not finite.
    std::optional<Rect> intersection(const Rect& other) const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace ferrow
