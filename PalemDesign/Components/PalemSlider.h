#pragma once

#include "Helpers/Palem/PalemSliderScale.h"
#include "PalemDesign/Tokens/DynamicColor.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace palem {

class PalemSliderLabel;
class PalemSliderTrack;

// The library's numeric slider: a drawn track whose drag snaps to the step, and a value label
// with the unit that the user can type a number into.
class PalemSlider final : public QWidget {
    Q_OBJECT

public:
    struct Configuration {
        // The upper bound must lie above the lower and the step be positive; when they do not,
        // PalemSliderScale says what happens.
        double lower = 0;
        double upper = 1;
        double step = 0.1;
        // Shown after the number, one space apart; empty for none.
        QString suffix{};
        // Digits after the point; 0 or less shows an integer.
        int fractionDigits = 0;
        // None: the palette's accent.
        std::optional<DynamicColor> tintColor{};
    };

    PalemSlider(double value, Configuration configuration, QWidget* parent = nullptr);

    // The bound value as it is outside.
    void refresh(double value);
    double value() const { return value_; }
    const PalemSliderScale& scale() const { return scale_; }

    PalemSliderTrack* track() const { return track_; }
    PalemSliderLabel* label() const { return label_; }

signals:
    // The user dragged or typed a new value.
    void edited(double value);

private:
    void userChanged(double value);

    PalemSliderScale scale_;
    double value_;
    PalemSliderTrack* track_;
    PalemSliderLabel* label_;
};

} // namespace palem
