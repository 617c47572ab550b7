/*
 * Builds a closing page with a success symbol above a title and hint. The two equal stretches,
 * before the symbol and after the text block, share the spare height and so keep the content
 * vertically centred; the widgets belong to the page.
 */
#include "PalemDesign/Onboarding/PalemOnboardingCompleteView.h"

#include "PalemDesign/Onboarding/PalemOnboardingHeroSymbol.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QVBoxLayout>

namespace palem {

PalemOnboardingCompleteView::PalemOnboardingCompleteView(QString hint, QWidget* parent)
    : QWidget(parent) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(Spacing::space24, 0, Spacing::space24, 0);
    stack->setSpacing(Spacing::space24);
    stack->addStretch(1);
    symbol_ = new PalemOnboardingHeroSymbol("checkmark.circle.fill", symbolSize, &Color::success(),
                                            {}, this);
    stack->addWidget(symbol_, 0, Qt::AlignHCenter);

    auto* block = makeTitleBlock(QStringLiteral("You\u2019re All Set!"), hint, this);
    stack->addWidget(block);
    stack->addStretch(1);
}

} // namespace palem
