/*
 * Turns a button's pressed and released signals into an animated scale and repaints the button at
 * each step. The button's own painting has to call `apply` before it draws, or nothing is seen to
 * shrink.
 */
#include "PalemDesign/Components/PalemPressStyle.h"

#include "PalemDesign/Tokens/PalemMotion.h"
#include "PalemDesign/Utilities/AnimatedValue.h"

#include <QAbstractButton>
#include <QPainter>

namespace palem {

PalemPressStyle::PalemPressStyle(QAbstractButton& button) : QObject(&button), button_(button) {
    configure(scale_, Animation::springSnappy(), 1);
    connect(&scale_, &QVariantAnimation::valueChanged, &button_, [this] { button_.update(); });
    connect(&button_, &QAbstractButton::pressed, this, [this] { follow(true); });
    connect(&button_, &QAbstractButton::released, this, [this] { follow(false); });
}

double PalemPressStyle::scale() const {
    return scale_.currentValue().toDouble();
}

void PalemPressStyle::follow(bool pressed) {
    animateTo(scale_, pressed ? pressedScale : 1.0);
}

void PalemPressStyle::apply(QPainter& painter, const QRectF& bounds) const {
    const double factor = scale();
    const QPointF centre = bounds.center();
    // Works on points from the last call to the first: with centre 50 and factor 0.97, 0 becomes
    // -50, -48.5, then 1.5.
    painter.translate(centre);
    painter.scale(factor, factor);
    painter.translate(-centre);
}

} // namespace palem
