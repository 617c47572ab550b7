#include "PalemDesign/Utilities/Hairline.h"

#include "PalemDesign/Tokens/PalemColor.h"

#include <QPainter>
#include <QWidget>

namespace palem {

void drawHairline(QPainter& painter, const QWidget& widget, Qt::Edge edge) {
    const double top = edge == Qt::BottomEdge ? widget.height() - hairlineWidth : 0;
    painter.fillRect(QRectF(0, top, widget.width(), hairlineWidth),
                     Color::separator().resolved(widget));
}

} // namespace palem
