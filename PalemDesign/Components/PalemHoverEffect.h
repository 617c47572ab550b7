#pragma once

#include <QObject>
#include <QVariantAnimation>

class QWidget;

namespace palem {

// Lights up a view's background with the tertiary surface, in a rounded rectangle over exactly
// its frame, while the pointer is over it, fading in and out quickly. Any inset comes from the
// view's own margins.
class PalemHoverEffect final : public QObject {
    Q_OBJECT

public:
    // Follows the pointer over the view for the view's life.
    explicit PalemHoverEffect(QWidget& view);

    bool isHovering() const { return hovering_; }
    // How far the highlight has faded in, 0 to 1.
    double presence() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(bool hovering);
    void paintBackground();

    QWidget& view_;
    bool hovering_ = false;
    QVariantAnimation presence_;
};

// Gives the view a hover highlight; answers the effect, which the view owns.
PalemHoverEffect& palemHoverEffect(QWidget& view);

} // namespace palem
