/*
 * Connects a combo box to a stored value through two functions that the templated constructor
 * fills in: select_ writes the picked entry and current_ finds the entry to show. Two helpers lay
 * the picker out beside its title, with or without a note.
 */
#include "Views/Settings/ChoicePicker.h"

#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Settings/PalemSettingsNote.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ferrow {

ChoicePicker::ChoicePicker(const QString& title, QWidget* parent)
    : QComboBox(parent), title_(title) {
    setAccessibleName(title_);
    // activated comes only from the user's own choice, so setting the index in code writes
    // nothing.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (select_)
            select_(index);
    });
}

void ChoicePicker::refresh() {
    const int index = current_ ? current_() : -1;
    if (index == currentIndex())
        return;
    // Keeps listeners to index changes from taking a refresh for a choice.
    const QSignalBlocker blocker(this);
    setCurrentIndex(index);
}

QHBoxLayout* titledChoicePicker(ChoicePicker* picker, const char* name, QWidget& owner) {
    picker->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout;
    row->addWidget(new palem::PanelLabel(picker->title(), owner.font(), &owner), 1);
    row->addWidget(picker);
    return row;
}

QVBoxLayout* titledChoicePicker(ChoicePicker* picker, const char* name,
                                palem::PalemSettingsNote* note, QWidget& owner) {
    note->setObjectName(QString::fromLatin1(name) + QStringLiteral("Note"));
    auto* stack = new QVBoxLayout;
    stack->setSpacing(palem::Spacing::space4);
    stack->addLayout(titledChoicePicker(picker, name, owner));
    stack->addWidget(note);
    return stack;
}

} // namespace ferrow
