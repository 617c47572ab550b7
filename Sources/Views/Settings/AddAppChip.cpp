/*
 * Draws the outlined chip with a plus and a fixed title, using the height and corner radius of
 * AppChip so that the two line up in one list. The size hint and the painting count the same
 * paddings from the left edge and must change together. Pressing and focus are QAbstractButton's
 * state, read at each paint.
 */
#include "Views/Settings/AddAppChip.h"

#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Utilities/FocusRing.h"
#include "PalemDesign/Utilities/SystemSymbol.h"
#include "Views/Settings/AppChip.h"

#include <QPainter>
#include <QPainterPath>

namespace ferrow {

namespace {

using palem::Color;

// The add chip's own measures, off the spacing scale.
constexpr int symbolSize = 10;
constexpr int itemSpacing = 5;
constexpr int leadingPadding = 7;
constexpr int trailingPadding = 9;
constexpr double outlineWidth = 0.5;
// A plain button dims while it is held.
constexpr double pressedOpacity = 0.7;

// The one source of the title for measuring, painting and accessibility, so the measured width
// fits the drawn text. It is built on first use and lives on, which makes the returned reference
// valid at any time.
const QString& title() {
    static const QString text = QStringLiteral("Add App\u2026");
    return text;
}

} // namespace

AddAppChip::AddAppChip(QWidget* parent) : QAbstractButton(parent) {
    setText(title());
    setAccessibleName(title());
    setFont(palem::Font::calloutRegular());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

// The fixed parts come to 7 + 10 + 5 + 9 = 31, so a title 60 wide gives a chip 91 by 26.
QSize AddAppChip::sizeHint() const {
    const int textWidth = fontMetrics().horizontalAdvance(title());
    return {leadingPadding + symbolSize + itemSpacing + textWidth + trailingPadding,
            AppChip::chipHeight};
}

void AddAppChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(pressedOpacity);
    const QRectF bounds(rect());
    // A pen is centred on its path, so the outline moves in by half its width, 0.25, to stay whole
    // inside the widget. The radius shrinks equally, from 6 to 5.75, to keep the corners
    // concentric.
    const double inset = outlineWidth / 2;
    painter.setPen(QPen(Color::border().resolved(*this), outlineWidth));
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset),
                            AppChip::cornerRadius - inset, AppChip::cornerRadius - inset);

    const QColor color = Color::textSubdued().resolved(*this);
    // At the hinted height of 26 the plus spans 7 to 17 across and 8 to 18 down; the title then
    // starts at 22.
    const QRectF symbol(leadingPadding, (bounds.height() - symbolSize) / 2, symbolSize, symbolSize);
    palem::SystemSymbol::draw(painter, symbol, "plus", color);
    painter.setPen(color);
    painter.setFont(font());
    const QRectF textArea(symbol.right() + itemSpacing, 0,
                          bounds.width() - symbol.right() - itemSpacing, bounds.height());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title());
    if (hasFocus()) {
        // Undoes the dimming of a held chip, so the focus ring is drawn at full strength.
        painter.setOpacity(1);
        // Inside the bounds, which clip anything drawn past them.
        const double ring = palem::focusRingWidth;
        palem::drawFocusRing(painter, *this, bounds.adjusted(ring, ring, -ring, -ring),
                             AppChip::cornerRadius - ring);
    }
}

} // namespace ferrow
