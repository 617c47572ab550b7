#pragma once

#include "Models/WindowOutline.h"

#include <QRect>
#include <QRectF>

#include <optional>

namespace ferrow {

// Where the glow window goes and where its outline lies inside it.
struct GlowGeometry {
    QRect panel;         // global, top-left origin, like the outline's frame
    QRectF outline;      // the stroke's centre line, in panel coordinates
    double cornerRadius; // no more than half the outline's shorter side
    double lineWidth;
    double glowRadius;
    double margin; // room around the frame for the stroke and the glow's blur

    friend bool operator==(const GlowGeometry&, const GlowGeometry&) = default;
};

// Room around the frame for the stroke and the glow, whose blur spreads twice its radius.
double glowMargin(double lineWidth, double glowRadius);

// None when the frame cannot be drawn: not finite, without area, or beyond a window's reach.
std::optional<GlowGeometry> glowGeometry(const WindowOutline& outline);

} // namespace ferrow
