#pragma once

#include <QDialog>

#include <functional>

namespace ferrow {

// Asks before every setting but the pins and the rules goes back to its default. Cancel is the
// cancel action (Escape, and closing the sheet); Reset has no key, so Return chooses nothing.
// The sheet only calls back: its presenter closes it. Opened window-modal with open().
class GeneralResetConfirmation final : public QDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 260;

    GeneralResetConfirmation(std::function<void()> onCancel, std::function<void()> onConfirm,
                             QWidget* parent = nullptr);

    // Escape and the window's close run onCancel, as Cancel does.
    void reject() override;

private:
    std::function<void()> onCancel_;
    std::function<void()> onConfirm_;
};

} // namespace ferrow
