/*
 * Connects the step views to a shell and keeps the model's step and permission polling in line
 * with it. The shell gets each view from content(), and its stepChanged signal leads to
 * stepCameOnScreen(), which records the step. Polling depends on both the step and the window's
 * visibility, so stepCameOnScreen(), showEvent() and hideEvent() share its control.
 */
#include "Views/Onboarding/OnboardingWindow.h"

#include "Engine/Onboarding/OnboardingViewModel.h"
#include "PalemDesign/Environment/LegibleContrast.h"
#include "PalemDesign/Onboarding/PalemOnboardingShell.h"
#include "Views/Onboarding/OnboardingCompleteView.h"
#include "Views/Onboarding/OnboardingFeaturesView.h"
#include "Views/Onboarding/OnboardingPermissionView.h"
#include "Views/Onboarding/OnboardingSetupView.h"
#include "Views/Onboarding/OnboardingWelcomeView.h"
#include "Views/Shared/AccentTint.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferrow {

OnboardingWindow::OnboardingWindow(std::unique_ptr<OnboardingViewModel> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
    setObjectName(QStringLiteral("onboarding-view"));
    palem::palemLegibleContrast(*this, true);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    // The callbacks use model_, which the initialiser list has already set, and don't read shell_,
    // which is unassigned until this constructor returns.
    shell_ = new palem::PalemOnboardingShell(
        OnboardingViewModel::stepCount, [this] { model_->finish(); },
        [this](int step) { return content(step); }, this);
    stack->addWidget(shell_);
    connect(shell_, &palem::PalemOnboardingShell::stepChanged, this,
            [this](int step) { stepCameOnScreen(step); });
    refreshTint();
    // Focus given to the window goes to the shell's primary button.
    setFocusProxy(shell_->primaryButton());
}

// The steps hold the model by reference: they go first.
OnboardingWindow::~OnboardingWindow() {
    // Members are destroyed before the QWidget base deletes its children, so without this the step
    // views would outlive model_.
    delete shell_;
}

// Each call builds a new view with no parent, so the caller must take ownership.
QWidget* OnboardingWindow::content(int step) {
    using Step = OnboardingViewModel::Step;
    const auto known = OnboardingViewModel::stepFromRawValue(step);
    if (!known)
        return new QWidget;
    switch (*known) {
    case Step::welcome:
        return new OnboardingWelcomeView;
    case Step::features:
        return new OnboardingFeaturesView;
    case Step::permissions:
        return new OnboardingPermissionView(*model_);
    case Step::setup:
        return new OnboardingSetupView(*model_);
    case Step::complete:
        return new OnboardingCompleteView(*model_);
    }
    return new QWidget;
}

// An unknown index leaves the model's step and the polling as they were. Otherwise the step is
// recorded first, because showEvent() decides from it.
void OnboardingWindow::stepCameOnScreen(int step) {
    const auto known = OnboardingViewModel::stepFromRawValue(step);
    if (!known)
        return;
    model_->setStep(*known);
    if (*known != OnboardingViewModel::Step::permissions) {
        model_->stopPolling();
        return;
    }
    // Reads the grants at once, so the rows needn't wait for the poll. If the window is still
    // hidden, showEvent() starts the polling later.
    model_->refreshPermissions();
    if (isVisible())
        model_->startPolling();
}

// Closing the window mid-way hides it: nothing is written and the poll rests until it shows.
void OnboardingWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Covers a window shown again on the permission step, where no step change occurs to restart
    // the polling.
    if (model_->step() == OnboardingViewModel::Step::permissions) {
        model_->refreshPermissions();
        model_->startPolling();
    }
}

void OnboardingWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Runs whatever the step is, so stopPolling() must accept being called when no poll is
    // running.
    model_->stopPolling();
}

// A new palette or style needs the tint applied again; the event is still passed on to QWidget.
bool OnboardingWindow::event(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshTint();
    return QWidget::event(event);
}

// Controls inside (the step dots, focus rings) take the product's accent.
void OnboardingWindow::refreshTint() {
    tintWithProductAccent(*this);
}

} // namespace ferrow
