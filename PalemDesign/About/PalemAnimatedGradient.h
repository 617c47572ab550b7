#pragma once

#include "PalemDesign/About/PalemGradientSweep.h"

#include <QColor>
#include <QWidget>

#include <vector>

namespace palem {

// A background whose linear gradient swings its axis between top-left to bottom-right and
// top-right to bottom-left, one sweep in `sweepSeconds`, for as long as it is on screen. It has
// no Reduce Motion rule of its own.
class PalemAnimatedGradient final : public QWidget {
    Q_OBJECT

public:
    PalemAnimatedGradient(std::vector<QColor> colors, double sweepSeconds,
                          PalemGradientSweep::Clock clock = nullptr, QWidget* parent = nullptr);

    QPointF gradientStart() const { return {sweep_.phase(), 0}; }
    QPointF gradientEnd() const { return {1 - sweep_.phase(), 1}; }
    PalemGradientSweep& sweep() { return sweep_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::vector<QColor> colors_;
    PalemGradientSweep sweep_;
};

} // namespace palem
