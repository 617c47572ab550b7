/*
 * Gives a widget a fading background highlight from outside, by filtering its events. Enter, Leave
 * and Hide set where presence_ is heading, each step of that animation asks the view to repaint,
 * and the Paint event then draws the highlight at the strength reached.
 */
#include "PalemDesign/Components/PalemHoverEffect.h"

#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Tokens/PalemMotion.h"
#include "PalemDesign/Utilities/AnimatedValue.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace palem {

PalemHoverEffect::PalemHoverEffect(QWidget& view) : QObject(&view), view_(view) {
    configure(presence_, Animation::fadeQuick(), 0);
    connect(&presence_, &QVariantAnimation::valueChanged, &view_, [this] { view_.update(); });
    view_.installEventFilter(this);
}

double PalemHoverEffect::presence() const {
    return presence_.currentValue().toDouble();
}

void PalemHoverEffect::follow(bool hovering) {
    if (hovering == hovering_)
        return;
    hovering_ = hovering;
    animateTo(presence_, hovering ? 1.0 : 0.0);
}

bool PalemHoverEffect::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &view_)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        follow(true);
        break;
    case QEvent::Leave:
    // Hiding counts as leaving, so a view hidden under the pointer does not keep its hover state.
    case QEvent::Hide:
        follow(false);
        break;
    case QEvent::Paint:
        // Before the view's own painting, so the highlight lies behind its content.
        paintBackground();
        break;
    default:
        break;
    }
    // The event must go on to the view; answering true for Paint would leave its content undrawn.
    return false;
}

void PalemHoverEffect::paintBackground() {
    const double strength = presence();
    if (strength <= 0)
        return;
    // This painter ends when the method returns, before the view opens its own, as a widget takes
    // only one painter at a time.
    QPainter painter(&view_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(strength);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(view_.rect()), Radius::medium, Radius::medium);
    painter.fillPath(shape, Color::surfaceTertiary().resolved(view_));
}

PalemHoverEffect& palemHoverEffect(QWidget& view) {
    return *new PalemHoverEffect(view);
}

} // namespace palem
