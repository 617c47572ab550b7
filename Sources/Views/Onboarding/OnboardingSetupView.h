#pragma once

#include "Foundation/Subject.h"
#include "Views/Shared/QueuedRefresh.h"

#include <QWidget>

#include <array>

class QAbstractButton;

namespace ferrow {

class ChoiceCard;
class OnboardingViewModel;

// The fourth step: the switcher's modifier, the order and the panel's style. The choices stay
// in the model until "Get Started"; what is shown is always the model's.
class OnboardingSetupView final : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingSetupView(OnboardingViewModel& model, QWidget* parent = nullptr);

    ChoiceCard* commandCard() const { return command_; }
    ChoiceCard* optionCard() const { return option_; }
    ChoiceCard* adaptiveCard() const { return adaptive_; }
    ChoiceCard* recentCard() const { return recent_; }
    // Previews, List, Icons.
    const std::array<QAbstractButton*, 3>& styleSegments() const { return segments_; }

private:
    QWidget* makeStylePicker();
    void refresh();

    OnboardingViewModel& model_;
    ChoiceCard* command_;
    ChoiceCard* option_;
    ChoiceCard* adaptive_;
    ChoiceCard* recent_;
    std::array<QAbstractButton*, 3> segments_{};
    // Last: its subscription ends first.
    QueuedRefresh queuedRefresh_{*this, [this] { refresh(); }};
};

} // namespace ferrow
