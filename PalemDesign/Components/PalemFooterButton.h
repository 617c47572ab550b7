#pragma once

#include "PalemDesign/Components/PalemFooterAction.h"

#include <QAbstractButton>
#include <QVariantAnimation>

namespace palem {

// The icon button of a footer action. In the key-hint bar it is plain: a 13 px symbol in a
// 22 px square. In the toolbar a 14 px symbol with 4 px around it, a rounded fill while the
// pointer is over it and a small shrink while pressed.
class PalemFooterButton final : public QAbstractButton {
    Q_OBJECT

public:
    enum class Style { keyHintBar, toolbar };

    PalemFooterButton(PalemFooterAction action, Style style, QWidget* parent = nullptr);

    // Hosts that rebuild their actions reuse the button.
    void setAction(PalemFooterAction action);
    const PalemFooterAction& action() const { return action_; }
    Style style() const { return style_; }

    bool isHovering() const { return hovering_; }
    // The scale the button is at or moving to: 0.92 while pressed, else 1.
    double targetScale() const { return isDown() && style_ == Style::toolbar ? 0.92 : 1; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);
    void animatePress();

    PalemFooterAction action_;
    Style style_;
    bool hovering_ = false;
    QVariantAnimation hoverFill_;
    QVariantAnimation pressScale_;
};

} // namespace palem
