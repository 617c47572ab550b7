/*
 * Draws a meter as two capsules, the track and the filled part over it, and keeps the accessible
 * text in step. Each fraction passes through clamped() before it is stored, so painting can use it
 * unchecked.
 */
#include "Views/Settings/SettingsMeterBar.h"

#include "PalemDesign/Tokens/PalemColor.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ferrow {
namespace {

void fillCapsule(QPainter& painter, const QRectF& rect, const QColor& colour) {
    // Half the shorter side keeps the ends round and the radius within the shape: a fill 3 wide
    // and 6 high gets 1.5.
    const double radius = std::min(rect.width(), rect.height()) / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(rect, radius, radius);
    painter.fillPath(capsule, colour);
}

} // namespace

SettingsMeterBar::SettingsMeterBar(double fraction, QString label, QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(barHeight);
    setLabel(std::move(label));
    // Set directly, because setFraction(0) would match the initial 0 and return before writing the
    // description.
    fraction_ = clamped(fraction);
    setAccessibleDescription(percentText(fraction_));
}

void SettingsMeterBar::setFraction(double fraction) {
    fraction = clamped(fraction);
    if (fraction == fraction_)
        return;
    fraction_ = fraction;
    setAccessibleDescription(percentText(fraction_));
    update();
}

void SettingsMeterBar::setLabel(QString label) {
    label_ = std::move(label);
    setAccessibleName(label_);
}

double SettingsMeterBar::clamped(double fraction) {
    // A NaN has to be caught first: it compares false with both bounds, so std::clamp would pass
    // it through.
    if (std::isnan(fraction))
        return 0;
    return std::clamp(fraction, 0.0, 1.0);
}

QString SettingsMeterBar::percentText(double fraction) {
    // Rounds to the nearest whole number, so 0.996 reads as 100 percent although the bar is not
    // quite full.
    const long percent = std::lround(clamped(fraction) * 100);
    return QString::number(percent) + QStringLiteral(" percent");
}

void SettingsMeterBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    fillCapsule(painter, track, palem::Color::surfaceTertiary().resolved(*this));
    const double filled = track.width() * fraction_;
    if (filled <= 0)
        return;
    // Right to left, the fill starts at the far end: on a track 120 wide, 0.25 fills 30 from x =
    // 90.
    const double left = layoutDirection() == Qt::RightToLeft ? track.right() - filled : 0;
    fillCapsule(painter, QRectF(left, 0, filled, track.height()),
                palette().color(QPalette::Highlight));
}

} // namespace ferrow
