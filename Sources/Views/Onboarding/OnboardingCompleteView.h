#pragma once

#include "Foundation/Subject.h"
#include "Views/Shared/QueuedRefresh.h"

#include <QString>
#include <QWidget>

namespace ferrow {

class OnboardingViewModel;
}

namespace palem {
class PanelLabel;
}

namespace ferrow {

// The last step: all set, and how to use the chosen shortcut. "Get Started" is the shell's.
class OnboardingCompleteView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int symbolSize = 56;

    explicit OnboardingCompleteView(OnboardingViewModel& model, QWidget* parent = nullptr);

    // Built from the chosen modifier: "Tap Alt+Tab to jump back. Hold Alt to see every window."
    static QString sentence(bool usesCommandTab);
    QString shownSentence() const;

private:
    void refresh();

    OnboardingViewModel& model_;
    palem::PanelLabel* sentence_;
    // Last: its subscription ends first.
    QueuedRefresh queuedRefresh_{*this, [this] { refresh(); }};
};

} // namespace ferrow
