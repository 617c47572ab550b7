/*
 * Shows the closing message and a sentence that spells out the shortcut in use. The constructor
 * lays out a symbol, a title and an empty label, subscribes to the model's change signal and then
 * calls refresh() to fill the label. Later changes reach refresh() through queuedRefresh_, and it
 * rebuilds the sentence from the model's modifier choice.
 */
#include "Views/Onboarding/OnboardingCompleteView.h"

#include "Engine/Onboarding/OnboardingViewModel.h"
#include "Helpers/Palem/PalemShortcut.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Components/PanelSymbol.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "Views/Onboarding/OnboardingText.h"

#include <QVBoxLayout>

namespace ferrow {

namespace {

using palem::PalemShortcut;
using palem::Spacing;

// OnboardingSetupView.cpp holds the same constant; change both together, or the two steps name
// different keys.
constexpr std::uint16_t tabKey = 48;

} // namespace

OnboardingCompleteView::OnboardingCompleteView(OnboardingViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("onboarding.complete"));
    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(0);
    stack->addStretch(1);
    stack->addWidget(
        new palem::PanelSymbol("checkmark.circle", symbolSize, &palem::Color::successText(), this),
        0, Qt::AlignHCenter);
    stack->addSpacing(Spacing::space20);
    auto* title = centredText(QStringLiteral("You\u2019re All Set!"), palem::Font::display(),
                              palem::Color::text(), this);
    stack->addWidget(title);
    stack->addSpacing(Spacing::space8);
    // Left empty for refresh() to fill, and created before that call because refresh() reads it.
    // It wraps because the sentence contains a line break.
    sentence_ =
        centredText(QString(), palem::Font::body(), palem::Color::textSubdued(), this, true);
    stack->addWidget(sentence_);
    stack->addSpacing(Spacing::space24);
    stack->addStretch(1);
    setAccessibleName(title->text());

    queuedRefresh_.subscribe(model_.objectWillChange);
    refresh();
}

// Depends only on its argument. True picks the command modifier, the one the setup step calls alt;
// false picks option.
QString OnboardingCompleteView::sentence(bool usesCommandTab) {
    const auto modifier =
        usesCommandTab ? PalemShortcut::Modifiers::command : PalemShortcut::Modifiers::option;
    const auto shortcut =
        QString::fromStdString(PalemShortcut{tabKey, modifier}.compactDescription());
    const auto held = QString::fromStdString(modifier.compactDescription());
    return QStringLiteral("Tap ") + shortcut + QStringLiteral(" to jump back. Hold ") + held +
           QStringLiteral(" to see every window.\nFerrow also lives in your system tray.");
}

QString OnboardingCompleteView::shownSentence() const {
    return sentence_->text();
}

// Comparing first means that a change elsewhere in the model doesn't touch the label.
void OnboardingCompleteView::refresh() {
    const QString text = sentence(model_.usesCommandTab());
    if (sentence_->text() != text)
        sentence_->setText(text);
}

} // namespace ferrow
