#include "PalemDesign/Utilities/Hairline.h"

#include "PalemDesign/Tokens/PalemColor.h"

#include <QPainter>
#include <QWidget>

namespace palem {

void drawHairline(QPainter& painter, const QWidget& widget, Qt::Edge edge) {
    const QColor colour = Color::separator().resolved(widget);
    if (edge == Qt::LeftEdge || edge == Qt::RightEdge) {
        const double left = edge == Qt::RightEdge ? widget.width() - hairlineWidth : 0;
        painter.fillRect(QRectF(left, 0, hairlineWidth, widget.height()), colour);
        return;
    }
    const double top = edge == Qt::BottomEdge ? widget.height() - hairlineWidth : 0;
    painter.fillRect(QRectF(0, top, widget.width(), hairlineWidth), colour);
}

} // namespace palem
