/*
 * Draws a push button entirely by itself: a rounded fill, an optional symbol and a title centred
 * as one block, and a focus ring. The colours come from the variant at each paint, and the press
 * style alters the painter before anything is drawn. The size hint and both rectangles rest on the
 * same content width, so they must change together.
 */
#include "PalemDesign/Components/PalemButton.h"

#include "PalemDesign/Components/PalemPressStyle.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/FocusRing.h"
#include "PalemDesign/Utilities/SystemSymbol.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace palem {
namespace {

constexpr int symbolSize = 13;
constexpr int symbolGap = Spacing::space8;
// Above and below the title, off the spacing scale.
constexpr int verticalPadding = 9;
// Kept free on all four sides of the fill, which leaves room for the focus ring.
constexpr int margin = static_cast<int>(focusRingWidth);
constexpr double disabledOpacity = 0.5;

} // namespace

PalemButton::PalemButton(const QString& label, std::string icon, PalemButtonVariant variant,
                         QWidget* parent)
    : QPushButton(label, parent), icon_(std::move(icon)), variant_(variant),
      press_(new PalemPressStyle(*this)) {
    setFont(Font::headline());
    // Keeps Return in a dialog from pressing the button merely because it has focus.
    setAutoDefault(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double PalemButton::contentWidth() const {
    const double title = QFontMetricsF(font()).horizontalAdvance(text());
    // A title 60 wide with a symbol gives 13 + 8 + 60 = 81; without one the gap goes too.
    return icon_.empty() ? title : symbolSize + symbolGap + title;
}

QRectF PalemButton::symbolRect() const {
    if (icon_.empty())
        return {};
    // In a button 200 wide, content of 81 starts at 59.5.
    const double left = (width() - contentWidth()) / 2;
    return {left, (height() - symbolSize) / 2.0, double(symbolSize), double(symbolSize)};
}

QRectF PalemButton::titleRect() const {
    const double title = QFontMetricsF(font()).horizontalAdvance(text());
    // Measured back from the right end of the centred block: (200 + 81) / 2 - 60 = 80.5, which is
    // the symbol's 59.5 plus 13 and 8. Without a symbol the title itself is centred.
    const double left = (width() + contentWidth()) / 2 - title;
    return {left, double(margin), title, double(height() - 2 * margin)};
}

QSize PalemButton::sizeHint() const {
    const int width = int(std::ceil(contentWidth())) + 2 * margin;
    return {width, fontMetrics().height() + 2 * verticalPadding + 2 * margin};
}

QSize PalemButton::minimumSizeHint() const {
    return sizeHint();
}

void PalemButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    const QRectF shape = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    // Must come before the drawing, so that fill, symbol, title and ring are all affected alike.
    press_->apply(painter, shape);

    const PalemButtonColors colors = colorsFor(variant_);
    QPainterPath fill;
    fill.addRoundedRect(shape, Radius::large, Radius::large);
    painter.fillPath(fill, colors.fill.resolved(*this));

    const QColor ink = colors.text.resolved(*this);
    if (!icon_.empty())
        SystemSymbol::draw(painter, symbolRect(), icon_, ink);
    painter.setFont(font());
    painter.setPen(ink);
    painter.drawText(titleRect(), Qt::AlignCenter | Qt::TextSingleLine, text());

    if (hasFocus())
        drawFocusRing(painter, *this, shape, Radius::large);
}

} // namespace palem
