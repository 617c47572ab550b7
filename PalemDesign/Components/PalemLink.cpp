/*
 * Paints one line of text as a link and turns the base button's clicks into `activated`, passing
 * on the address given at construction. The address is the link's own, but the colour is kept as a
 * reference, so the colour object must outlive the link.
 */
#include "PalemDesign/Components/PalemLink.h"

#include "PalemDesign/Tokens/DynamicColor.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/FocusRing.h"

#include <QPainter>

#include <cmath>

namespace palem {

namespace {
// A pressed link dims, as the desktop's links do.
constexpr float pressedOpacity = 0.7f;
} // namespace

PalemLink::PalemLink(const QString& text, QUrl url, const QFont& font, const DynamicColor& color,
                     QWidget* parent)
    : QAbstractButton(parent), url_(std::move(url)), color_(color) {
    setText(text);
    setFont(font);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { emit activated(url_); });
}

// Leaves room for the focus ring on both sides, rounded up: a ring 2.5 wide would add 3 pixels a
// side, 6 in all.
QSize PalemLink::sizeHint() const {
    const QFontMetrics metrics(font());
    const int ring = static_cast<int>(std::ceil(focusRingWidth));
    return {metrics.horizontalAdvance(text()) + 2 * ring, metrics.height() + 2 * ring};
}

void PalemLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    QColor color = color_.resolved(*this);
    // Scales the colour's own alpha, so a colour at 0.5 is drawn at 0.35.
    if (isDown())
        color.setAlphaF(color.alphaF() * pressedOpacity);
    painter.setPen(color);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    if (hasFocus())
        drawFocusRing(painter, *this,
                      QRectF(rect()).adjusted(focusRingWidth, focusRingWidth, -focusRingWidth,
                                              -focusRingWidth),
                      Radius::small);
}

} // namespace palem
