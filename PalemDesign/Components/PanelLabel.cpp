#include "PalemDesign/Components/PanelLabel.h"

#include "PalemDesign/Utilities/OneLine.h"

#include <QPainter>

namespace palem {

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
    if (text == this->text())
        return;
    setText(text);
    setAccessibleName(text);
}

QString PanelLabel::shownText() const {
    if (wordWrap())
        return text();
    return fontMetrics().elidedText(text(), elideMode_, contentsRect().width());
}

QSize PanelLabel::minimumSizeHint() const {
    if (wordWrap())
        return QLabel::minimumSizeHint();
    // Room for the ellipsis alone; the layout gives the rest when there is some.
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(QStringLiteral("\u2026")), metrics.height()};
}

void PanelLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setOpacity(opacity_);
    painter.setPen(color_ ? color_->resolved(*this) : palette().color(QPalette::WindowText));
    const QRect area = contentsRect();
    if (wordWrap())
        painter.drawText(area, static_cast<int>(alignment()) | Qt::TextWordWrap, text());
    else
        painter.drawText(area, static_cast<int>(alignment()) | Qt::TextSingleLine, shownText());
}

} // namespace palem
