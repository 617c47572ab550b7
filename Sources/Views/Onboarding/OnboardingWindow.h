#pragma once

#include <QWidget>

#include <memory>

namespace palem {
class PalemOnboardingShell;
}

namespace ferrow {

class OnboardingViewModel;

// The first-run window's root: the five steps in the design library's onboarding shell, tinted
// with the product's accent. It owns its model, follows the shell's step into it, and keeps the
// permission poll running exactly while the permission step is on screen in a shown window.
class OnboardingWindow final : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingWindow(std::unique_ptr<OnboardingViewModel> model,
                              QWidget* parent = nullptr);
    ~OnboardingWindow() override;

    OnboardingViewModel& model() const { return *model_; }
    palem::PalemOnboardingShell& shell() const { return *shell_; }

    // The view of a step index; an empty one outside 0 to 4.
    QWidget* content(int step);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void stepCameOnScreen(int step);
    void refreshTint();

    std::unique_ptr<OnboardingViewModel> model_;
    palem::PalemOnboardingShell* shell_;
};

} // namespace ferrow
