/*
 * Lays out a picker made elsewhere next to a label with its title in the owner's font; the caller
 * must place the returned layout, which has no parent yet.
 */
#include "Views/Settings/TitledPicker.h"

#include "PalemDesign/Components/PanelLabel.h"
#include "Views/Settings/ChoicePicker.h"

#include <QHBoxLayout>

namespace ferrow {

QHBoxLayout* titledPicker(ChoicePicker* picker, const char* name, QWidget& owner) {
    picker->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout;
    row->addWidget(new palem::PanelLabel(picker->title(), owner.font(), &owner), 1);
    row->addWidget(picker);
    return row;
}

} // namespace ferrow
