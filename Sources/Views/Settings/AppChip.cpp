#include "Views/Settings/AppChip.h"

#include "Views/Shared/AppIconView.h"

namespace ferrow {

class RemoveMark final : public QWidget {};

AppChip::AppChip(AppRef app, Interaction interaction, QWidget* parent)
    : QWidget(parent), app_(std::move(app)), interaction_(interaction), icon_(nullptr),
      remove_(nullptr) {}
void AppChip::setApp(AppRef app) {
    app_ = std::move(app);
}
QWidget* AppChip::removeButton() const {
    return remove_;
}
QString AppChip::removeTitle() const {
    return {};
}
QSize AppChip::sizeHint() const {
    return {};
}
void AppChip::paintEvent(QPaintEvent*) {}
void AppChip::contextMenuEvent(QContextMenuEvent*) {}
void AppChip::enterEvent(QEnterEvent*) {}
void AppChip::leaveEvent(QEvent*) {}
void AppChip::refreshName() {}

} // namespace ferrow
