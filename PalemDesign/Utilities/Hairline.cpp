#include "PalemDesign/Utilities/Hairline.h"

#include "PalemDesign/Tokens/PalemColor.h"

#include <QPainter>
#include <QWidget>

namespace palem {

void drawHairline(QPainter& painter, const QWidget& widget, Qt::Edge edge) {
    const QColor colour = Color::separator().resolved(widget);
    // Half a pixel on a 1x screen: without antialiasing the line on the far edge rounds away.
    QRectF line(0, edge == Qt::BottomEdge ? widget.height() - hairlineWidth : 0, widget.width(),
                hairlineWidth);
    if (edge == Qt::LeftEdge || edge == Qt::RightEdge)
        line = QRectF(edge == Qt::RightEdge ? widget.width() - hairlineWidth : 0, 0, hairlineWidth,
                      widget.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(line, colour);
    painter.restore();
}

} // namespace palem
