/*
 * Stacks an optional header, a bordered card and an optional footer in one widget, appends it to
 * the form and hands the card's still empty layout back for the caller to fill.
 */
#include "Views/Settings/SettingsFormSection.h"

#include "PalemDesign/Components/PalemCard.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QVBoxLayout>

namespace ferrow {

using palem::Spacing;

QWidget* addSettingsSection(QVBoxLayout& form, QWidget& owner, QWidget* header,
                            QVBoxLayout*& content, QWidget* footer) {
    auto* section = new QWidget(&owner);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::space8);
    // Adding to the column reparents the widget to the section, so callers may pass a header
    // without a parent.
    if (header)
        column->addWidget(header);
    auto* inside = new QWidget;
    content = new QVBoxLayout(inside);
    content->setContentsMargins(Spacing::space12, Spacing::space12, Spacing::space12,
                                Spacing::space12);
    content->setSpacing(Spacing::space12);
    column->addWidget(new palem::PalemCard(inside, true, section));
    if (footer)
        column->addWidget(footer);
    form.addWidget(section);
    return section;
}

} // namespace ferrow
