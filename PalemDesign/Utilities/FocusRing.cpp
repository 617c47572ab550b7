/*
 * Strokes the ring around a shape and restores the painter's state afterwards.
 */
#include "PalemDesign/Utilities/FocusRing.h"

#include "PalemDesign/Tokens/PalemColor.h"

#include <QPainter>
#include <QPen>

namespace palem {

void drawFocusRing(QPainter& painter, const QWidget& widget, const QRectF& shape, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ring = Color::accent().resolved(widget);
    ring.setAlphaF(0.5f);
    painter.setPen(QPen(ring, focusRingWidth));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so moving out by half the width puts the ring's inner edge on
    // the shape: radius 8 becomes 9.
    const double out = focusRingWidth / 2;
    painter.drawRoundedRect(shape.adjusted(-out, -out, out, out), radius + out, radius + out);
    painter.restore();
}

} // namespace palem
