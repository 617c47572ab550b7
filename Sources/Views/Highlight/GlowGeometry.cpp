#include "Views/Highlight/GlowGeometry.h"

#include <algorithm>
#include <cmath>

namespace ferrow {
namespace {

// The planner asks for a few points; the caps keep a wild value from making a huge window or a
// blur that takes seconds.
constexpr double largestLineWidth = 64;
constexpr double largestGlowRadius = 128;
// Window coordinates are ints, and X11 takes 16 bits; far beyond any screen is not drawn.
constexpr double farthest = 1 << 20;

double tamed(double value, double largest) {
    if (!std::isfinite(value) || value < 0)
        return 0;
    return std::min(value, largest);
}

bool reachable(double value) {
    return std::isfinite(value) && std::abs(value) <= farthest;
}

} // namespace

double glowMargin(double lineWidth, double glowRadius) {
    return 2 * glowRadius + lineWidth + 2;
}

std::optional<GlowGeometry> glowGeometry(const WindowOutline& outline) {
    const Rect& frame = outline.frame;
    if (!reachable(frame.x) || !reachable(frame.y) || !reachable(frame.width) ||
        !reachable(frame.height) || frame.width <= 0 || frame.height <= 0)
        return std::nullopt;

    const double lineWidth = tamed(outline.lineWidth, largestLineWidth);
    const double glowRadius = tamed(outline.glowRadius, largestGlowRadius);
    const double margin = glowMargin(lineWidth, glowRadius);
    // Whole pixels that hold the grown frame; the outline keeps the frame's fractions.
    const int left = static_cast<int>(std::floor(frame.minX() - margin));
    const int top = static_cast<int>(std::floor(frame.minY() - margin));
    const int right = static_cast<int>(std::ceil(frame.maxX() + margin));
    const int bottom = static_cast<int>(std::ceil(frame.maxY() + margin));

    const QRectF line(frame.x + lineWidth / 2 - left, frame.y + lineWidth / 2 - top,
                      std::max(0.0, frame.width - lineWidth),
                      std::max(0.0, frame.height - lineWidth));
    const double radius =
        std::min(tamed(outline.cornerRadius, farthest), std::min(line.width(), line.height()) / 2);
    return GlowGeometry{
        QRect(left, top, right - left, bottom - top), line, radius, lineWidth, glowRadius, margin};
}

} // namespace ferrow
