/*
 * Wraps a single label and finds it again by type instead of keeping a pointer, so the label must
 * stay the first PanelLabel among this widget's descendants.
 */
#include "Views/Settings/SettingsFooter.h"

#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"

#include <QVBoxLayout>

namespace ferrow {

SettingsFooter::SettingsFooter(const QString& text, QWidget* parent) : QWidget(parent) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* note = new palem::PanelLabel(this);
    note->setFont(palem::Font::caption());
    note->setColor(&palem::Color::textSubdued());
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    note->setText(text);
    stack->addWidget(note);
}

QString SettingsFooter::text() const {
    return findChild<palem::PanelLabel*>()->text();
}

// Text that has not changed is skipped, so this can be called on every refresh without a needless
// relayout.
void SettingsFooter::setText(const QString& text) {
    auto* note = findChild<palem::PanelLabel*>();
    if (note->text() != text)
        note->setText(text);
}

} // namespace ferrow
