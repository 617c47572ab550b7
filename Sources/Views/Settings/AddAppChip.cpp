#include "Views/Settings/AddAppChip.h"

namespace ferrow {

AddAppChip::AddAppChip(QWidget* parent) : QAbstractButton(parent) {}
QSize AddAppChip::sizeHint() const {
    return {};
}
void AddAppChip::paintEvent(QPaintEvent*) {}

} // namespace ferrow
