/*
 * Describes the glyph once, as a path on a 24-unit grid, and strokes it at any size. The static
 * painter serves both the widget's repaint and callers that have only a painter.
 */
#include "PalemDesign/Brand/FerrowGlyph.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace palem {

QPainterPath FerrowGlyph::path(const QRectF& rect) {
    const double side = std::min(rect.width(), rect.height());
    const double u = side / 24;
    // The shorter side sets the scale and the square is centred along the longer one: a rect 48 by
    // 24 at the origin gives a unit of 1 and starts 12 in from the left.
    const QPointF origin(rect.center().x() - side / 2, rect.center().y() - side / 2);
    auto at = [&](double x, double y) { return origin + QPointF(x * u, y * u); };

    QPainterPath path;
    for (double left : {2.5, 15.0})
        path.addRoundedRect(QRectF(at(left, 14), QSizeF(6.5 * u, 6.5 * u)), 1.6 * u, 1.6 * u);
    path.moveTo(at(5.8, 10.5));
    path.cubicTo(at(7.5, 4.5), at(16.5, 4.5), at(18.2, 10.5));
    // A fresh moveTo keeps the arrowhead a subpath of its own, not joined by a line to the arc's
    // end.
    path.moveTo(at(18.4, 6.3));
    path.lineTo(at(18.4, 10.6));
    path.lineTo(at(14.1, 10.6));
    return path;
}

FerrowGlyphView::FerrowGlyphView(double size, double stroke, QWidget* parent)
    : QWidget(parent), size_(size), stroke_(stroke) {
    // Rounded up so that a fractional size is not cut off: 18.5 gets a widget of 19, and
    // paintEvent centres the 18.5 square in it.
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void FerrowGlyphView::paint(QPainter& painter, const QRectF& square, double stroke,
                            const QColor& color) {
    const double side = std::min(square.width(), square.height());
    QPen pen(color, stroke * side / 24, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(FerrowGlyph::path(square));
    painter.restore();
}

void FerrowGlyphView::setColor(std::optional<QColor> color) {
    color_ = color;
    update();
}

void FerrowGlyphView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF square(QRectF(rect()).center() - QPointF(size_ / 2, size_ / 2),
                        QSizeF(size_, size_));
    paint(painter, square, stroke_, color_.value_or(palette().color(foregroundRole())));
}

} // namespace palem
