#include "PalemDesign/Tokens/PalemMotion.h"

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace palem {
namespace {

// The spring's displacement settles below this fraction of its start.
constexpr double settledFraction = 0.001;

double angularFrequency(double response) {
    return 2 * std::numbers::pi / response;
}

double settlingTime(double response, double dampingFraction) {
    return -std::log(settledFraction) / (dampingFraction * angularFrequency(response));
}

// Segments per spring curve. Qt 6.4 evaluates a Bezier spline of more than ten segments past
// the end of its own buffers, so the knots crowd where the spring moves (the start) instead.
constexpr int springSegments = 10;

// Where knot i of the spring's spline stands in time; the two outer knots only shape the ends.
double springKnot(int i) {
    const double x = double(i) / springSegments;
    if (i < 0)
        return -x * x;
    if (i > springSegments)
        return x;
    return x * x;
}

} // namespace

int Animation::milliseconds() const {
    const double seconds =
        curve == Curve::spring ? settlingTime(response, dampingFraction) : duration;
    return int(std::lround(seconds * 1000));
}

double Animation::progress(double time) const {
    switch (curve) {
    case Curve::easeOut:
        return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(time);
    case Curve::easeInOut:
        return QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(time);
    case Curve::spring:
        break;
    }
    // An underdamped spring from 0 to 1.
    const double omega = angularFrequency(response);
    const double t = time * settlingTime(response, dampingFraction);
    const double damped = omega * std::sqrt(1 - dampingFraction * dampingFraction);
    const double decay = std::exp(-dampingFraction * omega * t);
    return 1 -
           decay * (std::cos(damped * t) + dampingFraction * omega / damped * std::sin(damped * t));
}

QEasingCurve Animation::easingCurve() const {
    if (curve == Curve::easeOut)
        return QEasingCurve(QEasingCurve::OutCubic);
    if (curve == Curve::easeInOut)
        return QEasingCurve(QEasingCurve::InOutCubic);
    // QEasingCurve has no spring: a Catmull-Rom spline through samples of one stands in.
    std::vector<QPointF> points;
    for (int i = -1; i <= springSegments + 1; ++i) {
        const double x = springKnot(i);
        points.emplace_back(x, i >= springSegments ? 1.0 : progress(std::clamp(x, 0.0, 1.0)));
    }
    QEasingCurve easing(QEasingCurve::BezierSpline);
    for (int i = 1; i <= springSegments; ++i) {
        const QPointF control1 = points[i] + (points[i + 1] - points[i - 1]) / 6;
        const QPointF control2 = points[i + 1] - (points[i + 2] - points[i]) / 6;
        easing.addCubicBezierSegment(control1, control2, points[i + 1]);
    }
    return easing;
}

const Animation& Animation::springSnappy() {
    static const Animation animation{Curve::spring, 0.3, 0.75, 0, 0};
    return animation;
}

const Animation& Animation::springGentle() {
    static const Animation animation{Curve::spring, 0.5, 0.8, 0, 0};
    return animation;
}

const Animation& Animation::springBouncy() {
    static const Animation animation{Curve::spring, 0.4, 0.6, 0, 0};
    return animation;
}

const Animation& Animation::fadeQuick() {
    static const Animation animation{Curve::easeOut, 0, 0, 0, 0.15};
    return animation;
}

const Animation& Animation::fadeSmooth() {
    static const Animation animation{Curve::easeInOut, 0, 0, 0, 0.3};
    return animation;
}

Transition Transition::palemScale() {
    const Effect effect{0.95, true, Edge::none};
    return {effect, effect};
}

Transition Transition::palemFade() {
    const Effect effect{1, true, Edge::none};
    return {effect, effect};
}

Transition Transition::palemSlideUp() {
    const Effect effect{1, true, Edge::bottom};
    return {effect, effect};
}

} // namespace palem
