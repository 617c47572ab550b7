/*
 * Shapes a single line of text when it is set and paints that stored layout on later repaints.
 * Setting the text also records the line's height and natural width; eliding compares that width
 * with the space given, and drawing uses both numbers to centre and clip.
 */
#include "PalemDesign/Utilities/ShapedLine.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>

namespace palem {

void ShapedLine::setText(const QString& text, const QFont& font, Qt::LayoutDirection direction) {
    // Laid out as drawText lays out one unwrapped line, so that drawing it looks the same.
    layout_.clearLayout();
    layout_.setText(text);
    layout_.setFont(font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout_.setTextOption(option);
    layout_.setCacheEnabled(true);
    height_ = width_ = 0;
    if (text.isEmpty())
        return;
    layout_.beginLayout();
    QTextLine line = layout_.createLine();
    if (line.isValid()) {
        // This width leaves ordinary text no reason to wrap, so the one line made here holds it
        // all.
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        height_ = line.ascent() + line.descent();
        width_ = line.naturalTextWidth();
    }
    layout_.endLayout();
}

void ShapedLine::setElidedText(const QString& text, const QFont& font, double width,
                               Qt::LayoutDirection direction) {
    setText(text, font, direction);
    if (width_ > std::max(0.0, width))
        setText(QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(0.0, width)), font,
                direction);
}

void ShapedLine::draw(QPainter& painter, const QRectF& rect) const {
    if (layout_.lineCount() == 0)
        return;
    const QPointF origin(rect.x(), rect.y() + (rect.height() - height_) / 2);
    const bool overflows = !rect.contains(QRectF(origin, QSizeF(width_, height_)));
    if (overflows) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    layout_.lineAt(0).draw(&painter, origin);
    if (overflows)
        painter.restore();
}

} // namespace palem
