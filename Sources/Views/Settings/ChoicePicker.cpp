#include "Views/Settings/ChoicePicker.h"

#include "PalemDesign/Components/PanelLabel.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

namespace ferrow {

ChoicePicker::ChoicePicker(const QString& title, QWidget* parent)
    : QComboBox(parent), title_(title) {
    setAccessibleName(title_);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (select_)
            select_(index);
    });
}

void ChoicePicker::refresh() {
    const int index = current_ ? current_() : -1;
    if (index == currentIndex())
        return;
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

} // namespace ferrow
