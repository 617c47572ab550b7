/*
 * Builds a fixed greeting from a mark, a title and a short summary. Everything happens in the
 * constructor; there is no model to follow and nothing to refresh.
 */
#include "Views/Onboarding/OnboardingWelcomeView.h"

#include "PalemDesign/Brand/FerrowMark.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "Views/Onboarding/OnboardingText.h"

#include <QVBoxLayout>

namespace ferrow {

OnboardingWelcomeView::OnboardingWelcomeView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("onboarding.welcome"));
    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(0);
    // This stretch and the equal one at the end keep the block vertically centred at any height.
    stack->addStretch(1);
    stack->addWidget(new palem::FerrowMarkView(markSize, this), 0, Qt::AlignHCenter);
    stack->addSpacing(palem::Spacing::space24);
    auto* title = centredText(QStringLiteral("Welcome to Ferrow"), palem::Font::display(),
                              palem::Color::text(), this);
    stack->addWidget(title);
    stack->addSpacing(palem::Spacing::space8);
    // The wrapping form is asked for because the text carries its own line break.
    stack->addWidget(centredText(QStringLiteral("Switch to the window you meant.\n"
                                                "Predictable first, adaptive where you allow it."),
                                 palem::Font::body(), palem::Color::textSubdued(), this, true));
    stack->addStretch(1);
    // Read back from the label, so the greeting is written only once.
    setAccessibleName(title->text());
}

} // namespace ferrow
