#include "Views/Onboarding/OnboardingWelcomeView.h"

#include "PalemDesign/Brand/FerrowMark.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QVBoxLayout>

namespace ferrow {

OnboardingWelcomeView::OnboardingWelcomeView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("onboarding.welcome"));
    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(0);
    stack->addStretch(1);
    stack->addWidget(new palem::FerrowMarkView(markSize, this), 0, Qt::AlignHCenter);
    stack->addSpacing(palem::Spacing::space24);
    auto* title =
        new palem::PanelLabel(QStringLiteral("Welcome to Ferrow"), palem::Font::display(), this);
    title->setColor(&palem::Color::text());
    title->setAlignment(Qt::AlignCenter);
    stack->addWidget(title);
    stack->addSpacing(palem::Spacing::space8);
    auto* line = new palem::PanelLabel(this);
    line->setFont(palem::Font::body());
    line->setColor(&palem::Color::textSubdued());
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    line->setText(QStringLiteral("Switch to the window you meant.\n"
                                 "Predictable first, adaptive where you allow it."));
    stack->addWidget(line);
    stack->addStretch(1);
    setAccessibleName(title->text());
}

} // namespace ferrow
