#pragma once

#include <QWidget>

namespace ferrow {

// The first step: the product's mark, the greeting and what Ferrow is for.
class OnboardingWelcomeView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int markSize = 96;
    explicit OnboardingWelcomeView(QWidget* parent = nullptr);
};

} // namespace ferrow
