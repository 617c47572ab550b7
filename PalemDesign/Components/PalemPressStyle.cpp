#include "PalemDesign/Components/PalemPressStyle.h"

#include "PalemDesign/Tokens/PalemMotion.h"

#include <QAbstractButton>
#include <QPainter>

namespace palem {

PalemPressStyle::PalemPressStyle(QAbstractButton& button) : QObject(&button), button_(button) {
    const Animation& spring = Animation::springSnappy();
    scale_.setDuration(spring.milliseconds());
    scale_.setEasingCurve(spring.easingCurve());
    scale_.setStartValue(1.0);
    scale_.setEndValue(1.0);
    scale_.setCurrentTime(0);
    connect(&scale_, &QVariantAnimation::valueChanged, &button_, [this] { button_.update(); });
    connect(&button_, &QAbstractButton::pressed, this, [this] { follow(true); });
    connect(&button_, &QAbstractButton::released, this, [this] { follow(false); });
}

double PalemPressStyle::scale() const {
    return scale_.currentValue().toDouble();
}

void PalemPressStyle::follow(bool pressed) {
    scale_.stop();
    scale_.setStartValue(scale());
    scale_.setEndValue(pressed ? pressedScale : 1.0);
    scale_.start();
}

void PalemPressStyle::apply(QPainter& painter, const QRectF& bounds) const {
    const double factor = scale();
    const QPointF centre = bounds.center();
    painter.translate(centre);
    painter.scale(factor, factor);
    painter.translate(-centre);
}

} // namespace palem
