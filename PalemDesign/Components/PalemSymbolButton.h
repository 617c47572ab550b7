#pragma once

#include "PalemDesign/Tokens/PalemMotion.h"

#include <QAbstractButton>
#include <QVariantAnimation>

#include <functional>
#include <string>

class QLineEdit;

namespace palem {

class DynamicColor;

// A borderless button that is one system symbol, centred in a square whose whole area takes
// clicks: the clear button of the search fields and the inline edit label's pencil. It comes
// and goes at once, or with a transition played over an animation.
class PalemSymbolButton final : public QAbstractButton {
    Q_OBJECT

public:
    PalemSymbolButton(std::string symbol, int symbolSize, int side, const DynamicColor& color,
                      QWidget* parent = nullptr);

    // How it enters (and, mirrored, leaves); none: at once.
    void setTransition(Transition::Effect effect, const Animation& motion);
    void setOpacity(double opacity);
    // Shown, or on its way to being shown.
    void setPresent(bool present);
    bool isPresent() const { return present_; }

    const std::string& symbol() const { return symbol_; }
    // How far it has entered, 0 to 1.
    double presence() const { return presence_.currentValue().toDouble(); }

    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    int symbolSize_;
    int side_;
    const DynamicColor& color_;
    double opacity_ = 1;
    bool present_ = true;
    Transition::Effect effect_;
    const Animation* motion_ = nullptr;
    QVariantAnimation presence_;
};

// Makes the button the field's clear button: present while the field holds any text, however it
// got there; a press empties the field, then calls `cleared`.
void makeClearButton(PalemSymbolButton& button, QLineEdit& field, std::function<void()> cleared);

} // namespace palem
