#include "Views/Switcher/SelectionBackground.h"

#include "PalemDesign/Brand/FerrowColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace ferrow {

void SelectionBackground::paint(QPainter& painter, const QRectF& rect,
                                const QWidget& widget) const {
    // Nothing to see when unselected; the shape's room is the caller's rectangle either way.
    if (!isSelected || rect.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, cornerRadius, cornerRadius);
    painter.fillPath(shape, palem::FerrowColor::accentTint().resolved(widget));
    if (lineWidth > 0) {
        // Stroked inside: the line's centre runs half a width in from the edge.
        const double inset = lineWidth / 2;
        const QRectF inner = rect.adjusted(inset, inset, -inset, -inset);
        const double radius = std::max(0.0, cornerRadius - inset);
        painter.setPen(QPen(palem::FerrowColor::accent().resolved(widget), lineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(inner, radius, radius);
    }
    painter.restore();
}

} // namespace ferrow
