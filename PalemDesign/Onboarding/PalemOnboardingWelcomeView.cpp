/*
 * Stacks the animated symbol over a title block in a vertical column; both start their own entries
 * when first shown, so this page runs no animation itself.
 */
#include "PalemDesign/Onboarding/PalemOnboardingWelcomeView.h"

#include "PalemDesign/Onboarding/PalemOnboardingHeroSymbol.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QVBoxLayout>

namespace palem {

PalemOnboardingWelcomeView::PalemOnboardingWelcomeView(
    QString appName, std::string icon, QString subtitle,
    std::optional<std::vector<QColor>> iconGradient, QWidget* parent)
    : QWidget(parent), appName_(std::move(appName)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(Spacing::space24, 0, Spacing::space24, 0);
    stack->setSpacing(Spacing::space24);
    // This stretch and the equal one at the end centre the pair vertically.
    stack->addStretch(1);
    // The colour is null, so without a gradient the symbol falls back to the palette's highlight.
    symbol_ = new PalemOnboardingHeroSymbol(std::move(icon), symbolSize, nullptr,
                                            iconGradient.value_or(std::vector<QColor>{}), this);
    stack->addWidget(symbol_, 0, Qt::AlignHCenter);

    auto* block = makeTitleBlock(this->title(), subtitle, this);
    stack->addWidget(block);
    stack->addStretch(1);
}

QString PalemOnboardingWelcomeView::title() const {
    return QStringLiteral("Welcome to ") + appName_;
}

} // namespace palem
