/*
 * Ties a gradient sweep to the widget's visibility: showing starts it, hiding stops it, and each
 * repaint places the axis by the sweep's current phase.
 */
#include "PalemDesign/About/PalemAnimatedGradient.h"

#include <QPainter>

namespace palem {

PalemAnimatedGradient::PalemAnimatedGradient(std::vector<QColor> colors, double sweepSeconds,
                                             PalemGradientSweep::Clock clock, QWidget* parent)
    : QWidget(parent), colors_(std::move(colors)), sweep_(sweepSeconds, *this, std::move(clock)) {}

void PalemAnimatedGradient::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PalemGradientSweep::paint(painter, rect(), colors_, gradientStart(), gradientEnd());
}

void PalemAnimatedGradient::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Time spent hidden still counts: a later show picks up the phase the clock has reached.
    sweep_.start();
}

void PalemAnimatedGradient::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    sweep_.stop();
}

} // namespace palem
