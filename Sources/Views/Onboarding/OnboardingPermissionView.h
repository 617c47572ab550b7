#pragma once

#include "Foundation/Subject.h"
#include "Views/Shared/QueuedRefresh.h"

#include <QWidget>

namespace palem {
class PalemPermissionRow;
class PanelSymbol;
} // namespace palem

namespace ferrow {

class OnboardingViewModel;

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
    const palem::PanelSymbol& symbol() const { return *symbol_; }

private:
    void refresh();

    OnboardingViewModel& model_;
    palem::PanelSymbol* symbol_ = nullptr;
    palem::PalemPermissionRow* accessibility_;
    palem::PalemPermissionRow* screenRecording_;
    bool symbolGranted_ = false;
    // Last: its subscription ends first.
    QueuedRefresh queuedRefresh_{*this, [this] { refresh(); }};
};

} // namespace ferrow
