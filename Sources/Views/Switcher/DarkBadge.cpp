/*
 * Measures and paints a small badge of an optional symbol and a text, and keeps a transparent
 * child widget above a tile's other children for painting on top of them. Painting takes its frame
 * from size() and centres the content in it, so both must add up the content width in the same
 * way. The layer calls a paint function given by its owner and follows the tile through an event
 * filter.
 */
#include "Views/Switcher/DarkBadge.h"

#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/SystemSymbol.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ferrow {

namespace {

constexpr double symbolSize = 8;
constexpr double spacing = 3;
constexpr double horizontalPadding = palem::Spacing::space4;
constexpr double minimumSide = 16;

// The tag's size: semibold for numbers, medium for states.
const QFont& textFont(QFont::Weight weight) {
    return weight == QFont::Medium ? palem::Font::tag() : palem::Font::tagSemibold();
}

QColor fill() {
    QColor color = QColor::fromRgbF(0.08f, 0.08f, 0.09f);
    color.setAlphaF(0.74f);
    return color;
}

} // namespace

QSizeF DarkBadge::size() const {
    const QFontMetricsF metrics(textFont(weight));
    double width = metrics.horizontalAdvance(QString::fromStdString(text));
    // The gap counts only between a symbol and a text: a symbol alone is 8 wide, not 11.
    if (systemImage)
        width += symbolSize + (text.empty() ? 0 : spacing);
    const double height = std::max(metrics.height(), symbolSize);
    return {std::max(minimumSide, std::ceil(width + 2 * horizontalPadding)),
            std::max(minimumSide, std::ceil(height))};
}

void DarkBadge::paint(QPainter& painter, QPointF origin) const {
    const QSizeF badge = size();
    const QRectF frame(origin, badge);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(frame, palem::Radius::small, palem::Radius::small);
    painter.fillPath(shape, fill());

    const QFont& font = textFont(weight);
    const QFontMetricsF metrics(font);
    const QString label = QString::fromStdString(text);
    double contentWidth = metrics.horizontalAdvance(label);
    if (systemImage)
        contentWidth += symbolSize + (text.empty() ? 0 : spacing);
    // Centred by the unrounded content width, so what the rounding or the 16 minimum adds is split
    // evenly between both sides.
    double x = frame.center().x() - contentWidth / 2;
    if (systemImage) {
        const QRectF symbol(x, frame.center().y() - symbolSize / 2, symbolSize, symbolSize);
        palem::SystemSymbol::draw(painter, symbol, *systemImage, Qt::white);
        x += symbolSize + spacing;
    }
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(x, frame.top(), contentWidth, frame.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
    painter.restore();
}

BadgeLayer::BadgeLayer(QWidget& tile, std::function<void(QPainter&)> paint)
    : QWidget(&tile), paint_(std::move(paint)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // The filter hears only later resizes, so the first geometry is set here.
    setGeometry(tile.rect());
    tile.installEventFilter(this);
    raise();
}

bool BadgeLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            // Stays above icons added later.
            raise();
    }
    // Returning false lets the tile handle the event as well.
    return false;
}

void BadgeLayer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint_(painter);
}

} // namespace ferrow
