/*
 * Draws a symbol and one line of text in a tinted capsule sized to its content. New content is
 * stored, then the layout is asked for room and the chip for a repaint. The size hint and the
 * painting use the same elided text, so the width asked for fits what is drawn.
 */
#include "PalemDesign/Components/ChipLabel.h"

#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/SystemSymbol.h"

#include <QPainter>
#include <QPainterPath>

namespace palem {
namespace {

// The capsule: 20 high, its symbol at 10, neither on the spacing scale.
constexpr int chipHeight = 20;
constexpr int chipSymbolSize = 10;
constexpr int chipPadding = Spacing::space8;
constexpr int chipSpacing = Spacing::space4;
// A rule's caption holds an app name; past this the chip elides rather than crowd the header.
constexpr int chipMaxTextWidth = 260;

// Measures with the font the constructor gives the widget. Change the two together, or the text
// would be cut for one font and drawn in another.
QString chipText(const QString& text) {
    return QFontMetrics(Font::captionMedium()).elidedText(text, Qt::ElideRight, chipMaxTextWidth);
}

} // namespace

ChipLabel::ChipLabel(std::string systemImage, QString text, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(Font::captionMedium());
    setContent(std::move(systemImage), std::move(text));
}

void ChipLabel::setContent(std::string systemImage, QString text) {
    if (systemImage == systemImage_ && text == text_)
        return;
    systemImage_ = std::move(systemImage);
    text_ = std::move(text);
    // The accessible name keeps the full text even where the chip shows it elided.
    setAccessibleName(text_);
    // The size policy is fixed, so the layout has to ask for the hint again; a repaint alone would
    // keep the old width.
    updateGeometry();
    update();
}

QSize ChipLabel::sizeHint() const {
    const int textWidth = QFontMetrics(font()).horizontalAdvance(chipText(text_));
    return {chipPadding + chipSymbolSize + chipSpacing + textWidth + chipPadding, chipHeight};
}

void ChipLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QPainterPath capsule;
    // A radius of half the height turns the short ends into half circles.
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, FerrowColor::accentTint().resolved(*this));

    const QColor accent = FerrowColor::accent().resolved(*this);
    const QRectF symbol(chipPadding, (bounds.height() - chipSymbolSize) / 2, chipSymbolSize,
                        chipSymbolSize);
    SystemSymbol::draw(painter, symbol, systemImage_, accent);
    painter.setPen(accent);
    painter.setFont(font());
    // At the hinted width, what remains here is exactly the text's own advance.
    const QRectF textArea(symbol.right() + chipSpacing, 0,
                          bounds.width() - symbol.right() - chipSpacing - chipPadding,
                          bounds.height());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     chipText(text_));
}

} // namespace palem
