#pragma once

#include <QString>
#include <QWidget>

namespace ferrow {

// A thin capsule meter: the accent fills `fraction` of the track from the leading edge. It is
// read as its label, with the fraction as a whole percentage.
class SettingsMeterBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 6;

    SettingsMeterBar(double fraction, QString label, QWidget* parent = nullptr);

    void setFraction(double fraction);
    void setLabel(QString label);

    // Always within 0 to 1.
    double fraction() const { return fraction_; }
    const QString& label() const { return label_; }

    // NaN counts as empty; anything outside 0 to 1 is held to the nearer end.
    static double clamped(double fraction);
    // "42 percent".
    static QString percentText(double fraction);

    QSize sizeHint() const override { return {120, barHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_ = 0;
    QString label_;
};

} // namespace ferrow
