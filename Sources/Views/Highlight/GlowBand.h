#pragma once

#include "Views/Highlight/GlowGeometry.h"

#include <QColor>
#include <QImage>

#include <optional>

class QPainter;

namespace ferrow {

// How the outline looks in the current appearance.
struct GlowStyle {
    QColor color;
    double lineOpacity = 1;
    double glowOpacity = 1;

    friend bool operator==(const GlowStyle&, const GlowStyle&) = default;
};

// Paints the crisp line and the blurred glow outside it. A rounded rectangle's band is the same
// all along each straight side, so only a small piece (the corners and one pixel of each side)
// is drawn and blurred, then stretched over the panel; it is kept until the corner, widths,
// colour or pixel ratio change.
class GlowBand {
public:
    void paint(QPainter& painter, const GlowGeometry& geometry, const GlowStyle& style,
               double pixelRatio);

    // The piece last drawn, for its size.
    const QImage& piece() const { return piece_; }

private:
    // Along one axis: the piece's length, the pixel stretched over the panel's extra length,
    // and where the outline lies in the piece.
    struct Span {
        int length;
        int split;
        double outlineStart;
        double outlineLength;
        friend bool operator==(const Span&, const Span&) = default;
    };
    struct Key {
        Span horizontal;
        Span vertical;
        double cornerRadius;
        double lineWidth;
        double glowRadius;
        GlowStyle style;
        double pixelRatio;
        friend bool operator==(const Key&, const Key&) = default;
    };

    static Span span(int panelLength, double outlineStart, double outlineLength, double core);
    void drawPiece(const Key& key);

    std::optional<Key> key_;
    QImage piece_;
};

} // namespace ferrow
