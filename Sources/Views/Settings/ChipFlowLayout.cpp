#include "Views/Settings/ChipFlowLayout.h"

namespace ferrow {

ChipFlowLayout::ChipFlowLayout(int spacing, QWidget* parent) : QLayout(parent), spacing_(spacing) {}
ChipFlowLayout::~ChipFlowLayout() {
    while (auto* item = takeAt(0))
        delete item;
}
ChipFlowLayout::Arrangement ChipFlowLayout::arrange(const std::vector<QSize>&, std::optional<int>,
                                                    int) {
    return {};
}
void ChipFlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}
void ChipFlowLayout::insertWidget(int, QWidget* widget) {
    addWidget(widget);
}
int ChipFlowLayout::count() const {
    return static_cast<int>(items_.size());
}
QLayoutItem* ChipFlowLayout::itemAt(int index) const {
    return items_.value(index);
}
QLayoutItem* ChipFlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}
int ChipFlowLayout::heightForWidth(int) const {
    return 0;
}
QSize ChipFlowLayout::sizeHint() const {
    return {};
}
QSize ChipFlowLayout::minimumSize() const {
    return {};
}
void ChipFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
}
std::vector<QSize> ChipFlowLayout::itemSizes() const {
    return {};
}

} // namespace ferrow
