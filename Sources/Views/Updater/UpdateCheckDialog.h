#pragma once

#include "Helpers/Updater/UpdateCheckPresenting.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <string>

namespace ferrow {

// The small window that answers a check the user asked for: a downloaded update with its three
// answers ("Install on Quit", the default; "Skip This Version"; "Remind Me Later", also Escape
// and closing the window), "You're up to date", or the check's error. An answer is given once.
class UpdateCheckDialog final : public QDialog {
    Q_OBJECT
public:
    using Choice = palem::UpdateCheckPresenting::Choice;
    enum class Kind { update, upToDate, error };

    static constexpr int dialogWidth = 420;

    // `text` is the update's display version, or the error's description; plain text.
    UpdateCheckDialog(Kind kind, const std::string& text, std::function<void(Choice)> onAnswer,
                      QWidget* parent = nullptr);

    void reject() override;

private:
    void answer(Choice choice);

    Kind kind_;
    std::function<void(Choice)> answer_;
};

// Shows each outcome in a new dialog, closing the one still open, non-modal, deleted on close.
class UpdateCheckDialogPresenter final : public palem::UpdateCheckPresenting {
public:
    explicit UpdateCheckDialogPresenter(QWidget* parent = nullptr) : parent_(parent) {}
    ~UpdateCheckDialogPresenter() override;

    void showUpdate(const std::string& displayVersion, std::function<void(Choice)> answer) override;
    void showUpToDate() override;
    void showError(const std::string& description) override;

    UpdateCheckDialog* current() const { return current_; }

private:
    void show(UpdateCheckDialog* dialog);

    QPointer<QWidget> parent_;
    QPointer<UpdateCheckDialog> current_;
};

} // namespace ferrow
