/*
 * Draws a plain-text label that is shortened to the width at hand. The setters only store values;
 * the work waits for paintEvent, which chooses a path. shownText renews the elided string when its
 * inputs differ from those kept in elided_. Left-aligned, left-to-right text then goes to
 * drawLine, which keeps a finished text layout in that same cache, while wrapped text and other
 * alignments go through QPainter::drawText.
 */
#include "PalemDesign/Components/PanelLabel.h"

#include "PalemDesign/Utilities/OneLine.h"

#include <QEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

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
    // Equal text returns before setText, so a caller may repeat the same value without causing a
    // new layout. The accessible name is then left as it was.
    if (text == this->text())
        return;
    setText(text);
    setAccessibleName(text);
}

PanelLabel::~PanelLabel() = default;

QString PanelLabel::shownText() const {
    if (wordWrap())
        return text();
    const QString current = text();
    const int width = contentsRect().width();
    // The stored inputs act as the cache key: text, font, width and elide mode must all match.
    // Replacing the whole Elided also drops its laid-out line, so drawLine cannot draw a layout of
    // the former text.
    if (!elided_ || elided_->width != width || elided_->mode != elideMode_ ||
        elided_->text != current || elided_->font != font())
        elided_ = Elided{current, font(), width, elideMode_,
                         fontMetrics().elidedText(current, elideMode_, width)};
    return elided_->shown;
}

bool PanelLabel::event(QEvent* event) {
    // Another screen may measure the same font differently.
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::FontChange)
        elided_.reset();
    return QLabel::event(event);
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
    else if (alignment() == (Qt::AlignLeft | Qt::AlignVCenter) &&
             layoutDirection() == Qt::LeftToRight)
        drawLine(painter, area);
    else
        painter.drawText(area, static_cast<int>(alignment()) | Qt::TextSingleLine, shownText());
}

void PanelLabel::drawLine(QPainter& painter, const QRect& area) const {
    const QString shown = shownText();
    if (shown.isEmpty())
        return;
    // Dereferencing is valid because shownText has just filled elided_. It skips the cache for
    // wrapped text, so this method must be called only when word wrap is off.
    Elided& elided = *elided_;
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 0;
    if (!elided.line || elided.lineFont != painter.font() || elided.lineDpi != dpi) {
        auto layout = std::make_unique<QTextLayout>(shown, painter.font(), painter.device());
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        // The text is already elided and a single line is created, so the line width has to exceed
        // any label's width; otherwise the end of the text would break off and go undrawn.
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        layout->endLayout();
        elided.line = std::move(layout);
        elided.lineFont = painter.font();
        elided.lineDpi = dpi;
    }
    const QTextLine line = elided.line->lineAt(0);
    const qreal height = line.ascent() + line.descent();
    const QPointF origin(area.x(), area.y() + (area.height() - height) / 2);
    // Clipped to the area only when the text's box leaves it, as drawText clips.
    const bool clips =
        !QRectF(area).contains(QRectF(origin, QSizeF(line.naturalTextWidth(), height)));
    if (clips) {
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
    }
    line.draw(&painter, origin);
    if (clips)
        painter.restore();
}

} // namespace palem
