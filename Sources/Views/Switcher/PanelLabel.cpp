/*
 * Draws the panel's short texts and symbols with colours looked up while painting. Each widget
 * keeps a bare pointer to its dynamic colour, which therefore has to outlive it, and falls back to
 * the palette when there is none. The label takes text, font, alignment and wrapping from QLabel
 * but paints and elides by itself.
 */
#include "Views/Switcher/PanelLabel.h"

#include "PalemDesign/Utilities/SystemSymbol.h"
#include "Views/Switcher/TileText.h"

#include <QPainter>

namespace ferrow {

PanelLabel::PanelLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

PanelLabel::PanelLabel(const QString& text, const QFont& font, QWidget* parent)
    : PanelLabel(parent) {
    setFont(font);
    setLine(text);
}

void PanelLabel::setLine(std::string_view text) {
    setLine(oneLine(text));
}

void PanelLabel::setLine(const QString& text) {
    // An equal text stops here, before setText() can trigger a new layout.
    if (text == this->text())
        return;
    setText(text);
    setAccessibleName(text);
}

QString PanelLabel::shownText() const {
    if (wordWrap())
        return text();
    // Measured in contentsRect(), the rectangle paintEvent() draws in, so the result is the text
    // on screen.
    return fontMetrics().elidedText(text(), elideMode_, contentsRect().width());
}

QSize PanelLabel::minimumSizeHint() const {
    if (wordWrap())
        return QLabel::minimumSizeHint();
    // Room for the ellipsis alone; the layout gives the rest when there is some.
    const QFontMetrics metrics = fontMetrics();
    // QLabel's own hint for unwrapped text is its full width, which would keep a layout from
    // narrowing the label.
    return {metrics.horizontalAdvance(QStringLiteral("\u2026")), metrics.height()};
}

void PanelLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    // Multiplies with whatever alpha the resolved colour has.
    painter.setOpacity(opacity_);
    painter.setPen(color_ ? color_->resolved(*this) : palette().color(QPalette::WindowText));
    const QRect area = contentsRect();
    if (wordWrap())
        painter.drawText(area, static_cast<int>(alignment()) | Qt::TextWordWrap, text());
    else
        painter.drawText(area, static_cast<int>(alignment()) | Qt::TextSingleLine, shownText());
}

} // namespace ferrow

namespace ferrow {

PanelSymbol::PanelSymbol(std::string name, int size, const palem::DynamicColor* color,
                         QWidget* parent)
    : QWidget(parent), name_(std::move(name)), size_(size), color_(color) {
    setFixedSize(size, size);
}

void PanelSymbol::setName(std::string name) {
    if (name == name_)
        return;
    name_ = std::move(name);
    update();
}

void PanelSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(opacity_);
    const QColor color = color_ ? color_->resolved(*this) : palette().color(QPalette::WindowText);
    palem::SystemSymbol::draw(painter, QRectF(rect()), name_, color);
}

} // namespace ferrow
