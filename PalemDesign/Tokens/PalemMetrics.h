#pragma once

namespace palem {

// Corner radii, in logical pixels.
struct Radius {
    static constexpr double small = 4;
    static constexpr double medium = 8;
    static constexpr double large = 12;
};

// Spacing steps, in logical pixels; there is deliberately no 6 or 10.
struct Spacing {
    static constexpr int space2 = 2;
    static constexpr int space4 = 4;
    static constexpr int space8 = 8;
    static constexpr int space12 = 12;
    static constexpr int space16 = 16;
    static constexpr int space20 = 20;
    static constexpr int space24 = 24;
};

} // namespace palem
