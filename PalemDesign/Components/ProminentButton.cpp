/*
 * Paints a push button by hand as a rounded, accent-coloured shape with white text, while
 * QPushButton still supplies the pressed, enabled and focus states that paintEvent reads. The
 * height is fixed and the width hint comes from the text.
 */
#include "PalemDesign/Components/ProminentButton.h"

#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QPainter>
#include <QPainterPath>

namespace palem {
namespace {

// The button's corner, between the scale's small and medium radii.
constexpr double cornerRadius = 5;
constexpr int horizontalPadding = Spacing::space20;

} // namespace

ProminentButton::ProminentButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setFont(Font::caption());
    setFixedHeight(buttonHeight);
    setCursor(Qt::PointingHandCursor);
}

QSize ProminentButton::sizeHint() const {
    // The padding is added once, so it is the total for both sides; the centred text leaves half
    // of it on each.
    return {fontMetrics().horizontalAdvance(text()) + horizontalPadding, buttonHeight};
}

void ProminentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = FerrowColor::accent().resolved(*this);
    if (isDown())
        fill = fill.darker(115);
    // Only the fill turns translucent when disabled; the text below is still drawn in solid white.
    if (!isEnabled())
        fill.setAlphaF(0.4f);
    QPainterPath shape;
    // The half-pixel inset puts the 1-wide focus outline on pixel centres and keeps it inside the
    // widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, fill);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        painter.drawPath(shape);
    }
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace palem
