#pragma once

#include "PalemDesign/Onboarding/PalemOnboardingFeatureGrid.h"

#include <QWidget>

#include <vector>

namespace ferrow {

// The second step: six things Ferrow does, as cards that fade in one after another.
class OnboardingFeaturesView final : public QWidget {
    Q_OBJECT

public:
    static const std::vector<palem::PalemOnboardingFeature>& features();

    explicit OnboardingFeaturesView(QWidget* parent = nullptr);

    palem::PalemOnboardingFeatureGrid* grid() const { return grid_; }

private:
    palem::PalemOnboardingFeatureGrid* grid_;
};

} // namespace ferrow
