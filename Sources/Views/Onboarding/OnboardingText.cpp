/*
 * Builds the centred label that the onboarding steps share, using setText() for text that may wrap
 * or contain line breaks and setLine() for a single line.
 */
#include "Views/Onboarding/OnboardingText.h"

#include "PalemDesign/Components/PanelLabel.h"

namespace ferrow {

palem::PanelLabel* centredText(const QString& text, const QFont& font,
                               const palem::DynamicColor& color, QWidget* parent, bool wraps) {
    auto* label = new palem::PanelLabel(parent);
    label->setFont(font);
    label->setColor(&color);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(wraps);
    if (wraps)
        label->setText(text);
    else
        label->setLine(text);
    return label;
}

} // namespace ferrow
