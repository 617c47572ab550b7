#pragma once

namespace ferrow::platform::cf {

// Core Graphics' geometry: points, in global coordinates with the origin at the top-left corner
// of the main display and y growing downward.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace ferrow::platform::cf
