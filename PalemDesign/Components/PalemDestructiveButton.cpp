/*
 * Draws a compact button in the danger colours with a fixed height and a width that follows its
 * title. The state is read at each paint: it sets one opacity for everything drawn after it, and
 * focus adds a ring on top. There is no animation, so a press shows at the next repaint.
 */
#include "PalemDesign/Components/PalemDestructiveButton.h"

#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Utilities/FocusRing.h"

#include <QPainter>
#include <QPainterPath>

namespace palem {
namespace {

// The button's lengths off the spacing and radius scales.
constexpr int sidePadding = 10;
constexpr double cornerRadius = 6;
constexpr double pressedOpacity = 0.7;
constexpr double disabledOpacity = 0.5;

} // namespace

PalemDestructiveButton::PalemDestructiveButton(const QString& title, QWidget* parent)
    : QPushButton(title, parent) {
    setFont(Font::body());
    // Both flags are cleared, because a dialog may otherwise make an auto-default button its
    // default when it gains focus.
    setAutoDefault(false);
    setDefault(false);
    setFixedHeight(buttonHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PalemDestructiveButton::sizeHint() const {
    // A title 80 wide gives 80 + 2 * 10 = 100 by 22.
    return {fontMetrics().horizontalAdvance(text()) + 2 * sidePadding, buttonHeight};
}

void PalemDestructiveButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled is tested first, so the two opacities are never combined.
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    else if (isDown())
        painter.setOpacity(pressedOpacity);
    // The fill reaches the widget's edges, with no margin kept for a ring.
    const QRectF shape(rect());
    QPainterPath fill;
    fill.addRoundedRect(shape, cornerRadius, cornerRadius);
    painter.fillPath(fill, Color::dangerBackground().resolved(*this));
    painter.setFont(font());
    painter.setPen(Color::dangerText().resolved(*this));
    painter.drawText(shape.adjusted(sidePadding, 0, -sidePadding, 0),
                     Qt::AlignCenter | Qt::TextSingleLine, text());
    if (hasFocus())
        // Inside the edge: the button has no room around it.
        drawFocusRing(
            painter, *this,
            shape.adjusted(focusRingWidth, focusRingWidth, -focusRingWidth, -focusRingWidth),
            cornerRadius - focusRingWidth);
}

} // namespace palem
