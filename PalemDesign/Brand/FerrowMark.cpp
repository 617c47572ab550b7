/*
 * Paints the mark in layers, each over the last: dark tile, halo, ring glow, ring, glyph. The
 * measures are fractions of the size, so the mark keeps its proportions. The widget renders the
 * layers into a pixmap and copies that on later repaints, while direct callers of the static paint
 * run every stroke each time.
 */
#include "PalemDesign/Brand/FerrowMark.h"

#include "PalemDesign/Brand/FerrowGlyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace palem {

namespace {

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QPen ringPen(const QColor& color, double width) {
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

// A soft glow of `radius` around the ring: wider, fainter strokes stacked so that the
// opacity falls off from the line outwards. Painters have no cheap blur of their own.
void drawRingGlow(QPainter& painter, const QPainterPath& ring, double lineWidth, double radius,
                  const QColor& color, double opacity) {
    constexpr int steps = 8;
    // Close to the line all eight strokes overlap; at the outer edge only the widest is left. An
    // opacity of 0.6 gives each stroke 0.075, which stacks to about 0.46 beside the line.
    for (int step = steps; step >= 1; --step) {
        const double spread = radius * step / steps;
        // A pen is centred on its path, so reaching `spread` further on both sides takes twice
        // that in width.
        painter.strokePath(ring,
                           ringPen(withAlpha(color, opacity / steps), lineWidth + 2 * spread));
    }
}

} // namespace

FerrowMarkView::FerrowMarkView(double size, QWidget* parent) : QWidget(parent), size_(size) {
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

const QColor& FerrowMarkView::ringColor() {
    static const QColor color = QColor::fromRgbF(0.545f, 0.361f, 0.965f);
    return color;
}

const QColor& FerrowMarkView::glyphColor() {
    static const QColor color = QColor::fromRgbF(0.702f, 0.616f, 0.984f);
    return color;
}

const QColor& FerrowMarkView::background() {
    static const QColor color = QColor::fromRgbF(0.102f, 0.106f, 0.118f);
    return color;
}

void FerrowMarkView::paint(QPainter& painter, const QRectF& bounds, double size) {
    const double s = size;
    const QRectF tile(bounds.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 0.2237 * s, 0.2237 * s);
    painter.fillPath(tilePath, background());

    // The radius reaches past the middle of each edge, 0.5 from the centre, so a faint tint
    // remains there. Filling the tile's path keeps the halo inside the rounded corners.
    QRadialGradient halo(tile.center(), 0.62 * s);
    halo.setColorAt(0, withAlpha(ringColor(), 0.3));
    halo.setColorAt(1, withAlpha(ringColor(), 0));
    painter.fillPath(tilePath, halo);

    const double inset = 0.085 * s;
    const double ringRadius = 0.19 * s * 0.83;
    QPainterPath ring;
    // At size 100 the ring runs 8.5 inside the tile's edge and its glow reaches 4.2 outwards, so
    // the glow stays on the tile.
    ring.addRoundedRect(tile.adjusted(inset, inset, -inset, -inset), ringRadius, ringRadius);
    const double lineWidth = 0.024 * s;
    drawRingGlow(painter, ring, lineWidth, 0.03 * s, ringColor(), 0.6);
    painter.strokePath(ring, ringPen(ringColor(), lineWidth));

    const double glyph = 0.62 * s;
    FerrowGlyphView::paint(
        painter, QRectF(tile.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)), 2.1,
        glyphColor());
    painter.restore();
}

// The glow is many strokes: drawn once per size and kept, so that a parent repainting often
// (the About header's moving gradient) costs a picture, not the strokes.
void FerrowMarkView::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // Both are compared, so a resize or a move to a screen of another scale redraws the picture.
    if (cache_.size() != pixels || cache_.devicePixelRatio() != ratio) {
        cache_ = QPixmap(pixels);
        // Set before the painter opens, so that paint can work in widget units while the pixmap
        // holds device pixels.
        cache_.setDevicePixelRatio(ratio);
        // A new pixmap's contents are undefined, and the area outside the rounded tile has to stay
        // clear.
        cache_.fill(Qt::transparent);
        QPainter painter(&cache_);
        paint(painter, QRectF(QPointF(), QSizeF(size())), size_);
    }
    QPainter(this).drawPixmap(0, 0, cache_);
}

} // namespace palem
