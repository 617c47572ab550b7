/*
 * Shows two permission rows under a shield symbol, all following the model's grants. The
 * constructor builds them from the current grants, subscribes to the model's change signal and
 * calls refresh(). From then on refresh() passes both grants to the rows, while the symbol follows
 * Accessibility alone. The rows' buttons reach the settings through the model's router.
 */
#include "Views/Onboarding/OnboardingPermissionView.h"

#include "Engine/Onboarding/OnboardingViewModel.h"
#include "PalemDesign/Components/PalemPermissionRow.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Components/PanelSymbol.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "Protocols/AppRouting.h"
#include "Views/Onboarding/OnboardingText.h"

#include <QVBoxLayout>

namespace ferrow {

namespace {

using palem::Spacing;

// Each action takes the router first; once it is gone the button does nothing.
std::function<void()> through(OnboardingViewModel& model, void (AppRouting::*open)()) {
    // The router is looked up at each press, not when the row is built. The model is captured by
    // reference, so the returned function must not outlive it. Taking a member pointer lets one
    // helper serve both rows.
    return [&model, open] {
        if (auto router = model.router())
            (router.get()->*open)();
    };
}

} // namespace

// On this desktop both grants read as granted, so the rows show "Granted" and no link to a
// settings app is offered: there is none to open.
OnboardingPermissionView::OnboardingPermissionView(OnboardingViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("onboarding.permissions"));
    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(0);
    stack->addStretch(1);
    // Records which symbol is on screen, so that refresh() can tell when it no longer matches. It
    // is set first because the symbol's name and colour are chosen from it.
    symbolGranted_ = model_.accessibilityGranted();
    symbol_ = new palem::PanelSymbol(
        symbolGranted_ ? "checkmark.shield" : "shield", symbolSize,
        symbolGranted_ ? &palem::Color::successText() : &palem::Color::warningText(), this);
    stack->addWidget(symbol_, 0, Qt::AlignHCenter);
    stack->addSpacing(Spacing::space20);
    stack->addWidget(centredText(QStringLiteral("Permissions"), palem::Font::display(),
                                 palem::Color::text(), this));
    stack->addSpacing(Spacing::space8);
    stack->addWidget(
        centredText(QStringLiteral("Ferrow needs one permission. The second is your choice."),
                    palem::Font::body(), palem::Color::textSubdued(), this));
    stack->addSpacing(Spacing::space20);

    // A container of fixed width gives both rows the same width and lets them be centred as one
    // block.
    auto* rows = new QWidget(this);
    rows->setFixedWidth(rowsWidth);
    auto* list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(Spacing::space8);
    accessibility_ = new palem::PalemPermissionRow(
        QStringLiteral("Accessibility"),
        QStringLiteral("Lets Ferrow see your windows and bring one forward."),
        model_.accessibilityGranted(), QStringLiteral("Granted"), QStringLiteral("Allow"),
        through(model_, &AppRouting::openAccessibilitySettings), rows);
    accessibility_->setObjectName(QStringLiteral("onboarding.permission.accessibility"));
    screenRecording_ = new palem::PalemPermissionRow(
        QStringLiteral("Screen Recording \u00B7 optional"),
        QStringLiteral("Only for window previews. Nothing is recorded or saved. Skip it for "
                       "icons and titles."),
        model_.screenRecordingGranted(), QStringLiteral("Granted"), QStringLiteral("Allow"),
        through(model_, &AppRouting::openScreenRecordingSettings), rows);
    screenRecording_->setObjectName(QStringLiteral("onboarding.permission.screenRecording"));
    list->addWidget(accessibility_);
    list->addWidget(screenRecording_);
    stack->addWidget(rows, 0, Qt::AlignHCenter);
    stack->addStretch(1);

    queuedRefresh_.subscribe(model_.objectWillChange);
    refresh();
}

// The rows are updated before the early return, so a Screen Recording change gets through when
// Accessibility stays the same. For example, if only Screen Recording turns on, both rows are set,
// granted still equals symbolGranted_, and the symbol is left alone.
void OnboardingPermissionView::refresh() {
    accessibility_->setGranted(model_.accessibilityGranted());
    screenRecording_->setGranted(model_.screenRecordingGranted());
    const bool granted = model_.accessibilityGranted();
    if (granted == symbolGranted_)
        return;
    symbolGranted_ = granted;
    // A symbol keeps its colour; the other state gets a new one in the same place.
    auto* replacement = new palem::PanelSymbol(
        granted ? "checkmark.shield" : "shield", symbolSize,
        granted ? &palem::Color::successText() : &palem::Color::warningText(), this);
    // replaceWidget() hands back the old layout item, which the caller must delete. Deleting the
    // item doesn't delete the widget it held, so the old symbol needs its own delete.
    delete layout()->replaceWidget(symbol_, replacement);
    // A reference obtained earlier from symbol() is no longer valid after this, so callers should
    // ask again after a refresh.
    delete symbol_;
    symbol_ = replacement;
}

} // namespace ferrow
