#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QTimer>

#include <functional>
#include <vector>

class QPainter;
class QWidget;

namespace palem {

// A member of the widget it drives. The endless back-and-forth of an animated gradient: its phase
// eases from 0 to 1 in one sweep and back in the next. It repaints only the widget it drives, on a
// frame timer that runs only while the sweep does, so a hidden or still gradient costs nothing.
class PalemGradientSweep final : public QObject {
    Q_OBJECT

public:
    // Seconds on a monotonic clock; tests hand in one they move.
    using Clock = std::function<double()>;

    static constexpr int frameMilliseconds = 33;

    // None: the steady clock.
    PalemGradientSweep(double sweepSeconds, QWidget& target, Clock clock = nullptr);

    // The phase after `elapsed` seconds of sweeps of `sweepSeconds` each.
    static double phaseAt(double elapsed, double sweepSeconds);

    // Fills `area` with a linear gradient through `colors`, evenly spaced, along the axis from
    // `start` to `end` in unit coordinates of the area.
    static void paint(QPainter& painter, const QRect& area, const std::vector<QColor>& colors,
                      QPointF start, QPointF end);

    // Starts the sweeps at phase 0, or resumes them where the clock has got to.
    void start();
    void stop();
    // Stops at phase 0, the axis from corner to corner.
    void rest();
    bool isRunning() const { return timer_.isActive(); }
    double phase() const { return phase_; }
    // One frame while running: reads the clock and repaints the target; the frame timer calls
    // it.
    void advance();

private:
    double sweepSeconds_;
    QWidget& target_;
    Clock clock_;
    QTimer timer_;
    double phase_ = 0;
    double origin_ = 0;
    bool started_ = false;
};

} // namespace palem
