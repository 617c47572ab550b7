/*
 * Turns elapsed clock time into an eased phase and asks the driven widget to repaint when that
 * phase changes. The first start fixes the origin of time; each tick then works the phase out
 * afresh from the clock, so late or missed frames add up to no drift. The widget reads the phase
 * as it paints and passes its axis ends to the shared fill.
 */
#include "PalemDesign/About/PalemGradientSweep.h"

#include "PalemDesign/Tokens/PalemMotion.h"

#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include <chrono>
#include <cmath>

namespace palem {

namespace {

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

PalemGradientSweep::PalemGradientSweep(double sweepSeconds, QWidget& target, Clock clock)
    : sweepSeconds_(sweepSeconds), target_(target),
      clock_(clock ? std::move(clock) : Clock(steadySeconds)) {
    timer_.setInterval(frameMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &PalemGradientSweep::advance);
}

double PalemGradientSweep::phaseAt(double elapsed, double sweepSeconds) {
    // The negated comparisons also catch NaN, which is never greater than 0.
    if (!(sweepSeconds > 0) || !(elapsed > 0) || !std::isfinite(elapsed))
        return 0;
    // Two sweeps make a round trip. With sweeps of 6 seconds, 9 seconds is 1.5 sweeps and folds
    // back to 0.5.
    const double sweeps = std::fmod(elapsed / sweepSeconds, 2.0);
    const double forward = sweeps <= 1 ? sweeps : 2 - sweeps;
    const Animation ease{.curve = Animation::Curve::easeInOut, .duration = sweepSeconds};
    return ease.progress(forward);
}

void PalemGradientSweep::paint(QPainter& painter, const QRect& area,
                               const std::vector<QColor>& colors, QPointF start, QPointF end) {
    if (colors.empty())
        return;
    const auto at = [&](QPointF unit) {
        return QPointF(area.x() + unit.x() * area.width(), area.y() + unit.y() * area.height());
    };
    QLinearGradient gradient(at(start), at(end));
    // Three colours sit at 0, 0.5 and 1; a single one sits at 0, which avoids dividing by zero.
    const auto last = static_cast<double>(colors.size() - 1);
    for (std::size_t index = 0; index < colors.size(); ++index)
        gradient.setColorAt(last > 0 ? static_cast<double>(index) / last : 0, colors[index]);
    painter.fillRect(area, gradient);
}

void PalemGradientSweep::start() {
    if (!started_) {
        started_ = true;
        origin_ = clock_();
    }
    timer_.start();
}

void PalemGradientSweep::stop() {
    timer_.stop();
}

void PalemGradientSweep::rest() {
    stop();
    if (phase_ == 0)
        return;
    phase_ = 0;
    target_.update();
}

void PalemGradientSweep::advance() {
    // Callers can reach this too; once stopped, the phase stays put.
    if (!isRunning())
        return;
    const double next = phaseAt(clock_() - origin_, sweepSeconds_);
    if (next == phase_)
        return;
    phase_ = next;
    target_.update();
}

} // namespace palem
