#include "Views/Settings/ChoicePicker.h"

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

} // namespace ferrow
