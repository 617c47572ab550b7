/*
 * Paints one line with a lane's symbol and its caption, both in the same colour. Symbol and colour
 * are looked up from the lane at each paint, so only the lane and the text are stored. Changing
 * them through setSection() asks for a new layout as well as a repaint, because the caption's
 * width feeds sizeHint().
 */
#include "Views/Switcher/LaneCaption.h"

#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Utilities/OneLine.h"
#include "PalemDesign/Utilities/SystemSymbol.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace ferrow {

namespace {

constexpr double captionHeight = 18;
constexpr double padding = 6;
constexpr double symbolSize = 9;
constexpr double spacing = 5;

// Measuring and painting both take the font from here, so the hinted width fits the drawn text.
QFont captionFont() {
    QFont font;
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

LaneCaption::LaneCaption(LaneSection section, QWidget* parent)
    : QWidget(parent), lane_(section.lane), caption_(std::move(section.caption)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(captionHeight));
}

void LaneCaption::setSection(const LaneSection& section) {
    if (section.lane == lane_ && section.caption == caption_)
        return;
    lane_ = section.lane;
    caption_ = section.caption;
    updateGeometry();
    update();
}

std::string_view LaneCaption::symbol(Lane lane) {
    // Without a default case, a compiler can warn when a lane is added but given no symbol.
    switch (lane) {
    case Lane::previous:
        return "arrow.uturn.backward";
    case Lane::tabs:
        return "rectangle.stack";
    case Lane::pinned:
        return "pin";
    case Lane::likelyNext:
        return "sparkles";
    case Lane::recent:
        return "clock";
    case Lane::results:
        return "magnifyingglass";
    }
    return {};
}

const palem::DynamicColor& LaneCaption::color(Lane lane) {
    return lane == Lane::likelyNext ? palem::FerrowColor::accent() : palem::Color::textSubdued();
}

QSize LaneCaption::sizeHint() const {
    const QFontMetricsF metrics(captionFont());
    // A text 60 wide hints 86: 12 of padding, 9 for the symbol, 5 for the gap and the text.
    const double width =
        2 * padding + symbolSize + spacing + metrics.horizontalAdvance(palem::oneLine(caption_));
    return {static_cast<int>(std::ceil(width)), static_cast<int>(captionHeight)};
}

void LaneCaption::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = color(lane_).resolved(*this);
    const QRectF bounds = QRectF(rect()).adjusted(padding, 0, -padding, 0);
    const QRectF symbolRect(bounds.left(), bounds.center().y() - symbolSize / 2, symbolSize,
                            symbolSize);
    palem::SystemSymbol::draw(painter, symbolRect, symbol(lane_), ink);

    const QFont font = captionFont();
    const QRectF textRect = bounds.adjusted(symbolSize + spacing, 0, 0, 0);
    // The Preferred width policy lets a layout make the caption narrower than its hint, so the
    // text is elided to the room it really has.
    const QString text =
        QFontMetricsF(font).elidedText(palem::oneLine(caption_), Qt::ElideRight, textRect.width());
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

} // namespace ferrow
