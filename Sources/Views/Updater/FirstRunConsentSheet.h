#pragma once

#include <QDialog>

#include <functional>

namespace palem {
class FirstRunConsentViewModel;
}

namespace ferrow {

// The one-time question whether the app may check for and install updates on its own. "No" is
// the cancel action (Escape, and closing the sheet), "Yes, Automatically" the default (Return).
// Each writes its answer through the model, then hands it to `onComplete`; the sheet does not
// dismiss itself, its presenter does that in `onComplete`. Opened window-modal with open().
class FirstRunConsentSheet final : public QDialog {
    Q_OBJECT
public:
    static constexpr int minimumSheetWidth = 420;
    static constexpr int maximumSheetWidth = 520;

    // The model must outlive the sheet.
    FirstRunConsentSheet(palem::FirstRunConsentViewModel& model,
                         std::function<void(bool allowAutomaticChecks)> onComplete,
                         QWidget* parent = nullptr);

    // Escape and the window's close answer "No".
    void reject() override;

private:
    void answer(bool allowAutomaticChecks);

    palem::FirstRunConsentViewModel& model_;
    std::function<void(bool)> onComplete_;
};

} // namespace ferrow
