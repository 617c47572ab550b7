#pragma once

#include <QObject>
#include <QVariantAnimation>

class QAbstractButton;
class QPainter;
class QRectF;

namespace palem {

// The library's pressed feedback: while the button is held down (by the pointer or Space) it
// shrinks to 97 % about its centre, and springs back on release. It changes nothing else.
class PalemPressStyle final : public QObject {
    Q_OBJECT

public:
    static constexpr double pressedScale = 0.97;

    // Follows the button's presses for the button's life.
    explicit PalemPressStyle(QAbstractButton& button);

    // The scale now, 1 at rest.
    double scale() const;
    // Scales the painter about the centre of `bounds` by the scale now.
    void apply(QPainter& painter, const QRectF& bounds) const;

private:
    void follow(bool pressed);

    QAbstractButton& button_;
    QVariantAnimation scale_;
};

} // namespace palem
