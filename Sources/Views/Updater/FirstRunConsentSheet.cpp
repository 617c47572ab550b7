/*
 * Asks a yes-or-no question in a dialog whose texts all come from the model. Both buttons and
 * reject() lead to answer(), which records the choice in the model and then tells the presenter
 * through onComplete_. Nothing here hides the dialog, so it stays open until the presenter
 * dismisses it.
 */
#include "Views/Updater/FirstRunConsentSheet.h"

#include "Helpers/Updater/FirstRunConsentViewModel.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Components/ProminentButton.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferrow {

using palem::Spacing;

FirstRunConsentSheet::FirstRunConsentSheet(palem::FirstRunConsentViewModel& model,
                                           std::function<void(bool)> onComplete, QWidget* parent)
    : QDialog(parent), model_(model), onComplete_(std::move(onComplete)) {
    setObjectName(QStringLiteral("firstRunConsent"));
    setWindowModality(Qt::WindowModal);
    // The width may vary only between these limits; the wrapped labels below take up longer texts
    // in height.
    setMinimumWidth(minimumSheetWidth);
    setMaximumWidth(maximumSheetWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Spacing::space24, Spacing::space24, Spacing::space24,
                               Spacing::space24);
    column->setSpacing(Spacing::space16);

    auto* title =
        new palem::PanelLabel(QString::fromStdString(model_.title()), palem::Font::title2(), this);
    title->setObjectName(QStringLiteral("firstRunConsent.title"));
    title->setWordWrap(true);
    column->addWidget(title);

    auto* body =
        new palem::PanelLabel(QString::fromStdString(model_.body()), palem::Font::body(), this);
    body->setObjectName(QStringLiteral("firstRunConsent.body"));
    body->setColor(&palem::Color::textSecondary());
    body->setWordWrap(true);
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(body);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::space8);
    buttons->addStretch(1);
    auto* decline = new QPushButton(QString::fromStdString(model_.declineLabel()), this);
    decline->setObjectName(QStringLiteral("firstRunConsent.decline"));
    // Return never answers "No", whichever button has the focus.
    decline->setAutoDefault(false);
    auto* accept = new palem::ProminentButton(QString::fromStdString(model_.acceptLabel()), this);
    accept->setObjectName(QStringLiteral("firstRunConsent.accept"));
    accept->setDefault(true);
    buttons->addWidget(decline);
    buttons->addWidget(accept);
    column->addLayout(buttons);

    connect(decline, &QPushButton::clicked, this, [this] { answer(false); });
    connect(accept, &QPushButton::clicked, this, [this] { answer(true); });
}

// QDialog::reject() is deliberately not called, as it would hide the sheet before the presenter
// has acted.
void FirstRunConsentSheet::reject() {
    answer(false);
}

// The model comes first, so onComplete_ runs when the choice has already been handed over. To
// dismiss the sheet from there, use done(), accept() or hide(): close() on a visible dialog calls
// reject(), which would come back here with false.
void FirstRunConsentSheet::answer(bool allowAutomaticChecks) {
    model_.acceptOrDecline(allowAutomaticChecks);
    if (onComplete_)
        onComplete_(allowAutomaticChecks);
}

} // namespace ferrow
