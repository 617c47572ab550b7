/*
 * Lays one word-wrapping label edge to edge in a widget. The constructor styles the label first
 * and then passes its text through setText, so the shown text and the accessible name are written
 * together.
 */
#include "PalemDesign/Settings/PalemSettingsNote.h"

#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"

#include <QVBoxLayout>

namespace palem {

PalemSettingsNote::PalemSettingsNote(const QString& text, QWidget* parent)
    : QWidget(parent), label_(new PanelLabel(this)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    label_->setFont(Font::caption());
    label_->setColor(&Color::textSubdued());
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    label_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    stack->addWidget(label_);
    setText(text);
}

void PalemSettingsNote::setText(const QString& text) {
    // The label is the only store of the text, so a repeated value returns before anything is
    // touched.
    if (text == label_->text())
        return;
    label_->setText(text);
    label_->setAccessibleName(text);
}

QString PalemSettingsNote::text() const {
    return label_->text();
}

} // namespace palem
