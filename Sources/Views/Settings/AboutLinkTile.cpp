/*
 * Paints a flat clickable tile by hand: a rounded plate, a symbol centred near its top and the
 * title under it, all from one accent colour. The size hint adds up the same paddings that
 * painting steps through from top to bottom, so a change to one must be made in the other. The
 * held state and the focus come from QAbstractButton; painting only reads them.
 */
#include "Views/Settings/AboutLinkTile.h"

#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/FocusRing.h"
#include "PalemDesign/Utilities/SystemSymbol.h"

#include <QPainter>
#include <QPainterPath>

namespace ferrow {

namespace {

using palem::Spacing;

constexpr int symbolSize = 14;
// The plate: the accent at this strength.
constexpr double plateOpacity = 0.14;

} // namespace

AboutLinkTile::AboutLinkTile(const QString& title, std::string symbol, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)) {
    setText(title);
    setAccessibleName(title);
    setFont(palem::Font::tag());
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the tile, but a click does not give it the focus, so a mouse press alone brings
    // up no ring.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize AboutLinkTile::sizeHint() const {
    const QFontMetrics metrics(font());
    const int ring = 2 * static_cast<int>(palem::focusRingWidth);
    return {metrics.horizontalAdvance(text()) + 2 * Spacing::space8 + ring,
            Spacing::space8 + symbolSize + Spacing::space4 + metrics.height() + Spacing::space8 +
                ring};
}

void AboutLinkTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr double ring = palem::focusRingWidth;
    // The plate gives up one ring width on each side, which is the room the size hint adds as
    // `ring`.
    const QRectF plate = QRectF(rect()).adjusted(ring, ring, -ring, -ring);
    QColor accent = palem::FerrowColor::accent().resolved(*this);
    QColor fill = accent;
    // Holding the tile doubles the plate's alpha from 0.14 to 0.28; the symbol and title keep the
    // full accent.
    fill.setAlphaF(static_cast<float>(plateOpacity * (isDown() ? 2 : 1)));
    QPainterPath shape;
    shape.addRoundedRect(plate, palem::Radius::medium, palem::Radius::medium);
    painter.fillPath(shape, fill);

    const QRectF symbolRect(plate.center().x() - symbolSize / 2.0, plate.top() + Spacing::space8,
                            symbolSize, symbolSize);
    palem::SystemSymbol::draw(painter, symbolRect, symbol_, accent);
    painter.setFont(font());
    painter.setPen(accent);
    const QRectF titleRect(plate.left(), symbolRect.bottom() + Spacing::space4, plate.width(),
                           QFontMetricsF(font()).height());
    painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text());
    if (hasFocus())
        palem::drawFocusRing(painter, *this, plate, palem::Radius::medium);
}

} // namespace ferrow
