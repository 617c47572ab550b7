#pragma once

#include "Foundation/Subject.h"
#include "Views/Shared/QueuedRefresh.h"

#include <QWidget>

namespace palem {
class PalemPermissionRow;
}

namespace ferrow {

class OnboardingViewModel;
class PanelSymbol;

// The third step: Accessibility (needed) and Screen Recording (optional), each granted or with
// a button that asks for it. The rows follow the model's grants, which the model re-reads once a
// second while this step is shown.
class OnboardingPermissionView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int symbolSize = 56;
    static constexpr int rowsWidth = 420;

    explicit OnboardingPermissionView(OnboardingViewModel& model, QWidget* parent = nullptr);

    palem::PalemPermissionRow* accessibilityRow() const { return accessibility_; }
    palem::PalemPermissionRow* screenRecordingRow() const { return screenRecording_; }
    const PanelSymbol& symbol() const { return *symbol_; }

private:
    void refresh();

    OnboardingViewModel& model_;
    PanelSymbol* symbol_ = nullptr;
    palem::PalemPermissionRow* accessibility_;
    palem::PalemPermissionRow* screenRecording_;
    bool symbolGranted_ = false;
    QueuedRefresh queuedRefresh_{*this, [this] { refresh(); }};
    platform::AnyCancellable subscription_;
};

} // namespace ferrow
