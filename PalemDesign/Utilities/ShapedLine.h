#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>

class QPainter;
class QRectF;

namespace palem {

// One line of text, shaped when it is set and drawn as often as its widget repaints. It looks
// as QPainter::drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text)
// does, with the paragraph direction given: at the rectangle's left edge, centred in its
// height, clipped to it only when it overflows.
class ShapedLine {
public:
    void setText(const QString& text, const QFont& font, Qt::LayoutDirection direction);
    // `text` elided at the right to fit `width`, as elidedLine() elides it; shaped once when
    // it fits already.
    void setElidedText(const QString& text, const QFont& font, double width,
                       Qt::LayoutDirection direction);
    QString text() const { return layout_.text(); }
    void draw(QPainter& painter, const QRectF& rect) const;

private:
    QTextLayout layout_;
    double height_ = 0;
    double width_ = 0;
};

} // namespace palem
