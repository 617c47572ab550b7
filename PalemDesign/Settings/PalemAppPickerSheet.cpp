#include "PalemDesign/Settings/PalemAppPickerSheet.h"

namespace palem {

struct PalemAppPickerSheet::Parts {
    std::vector<PalemAppPickerItem> items;
    Selection selection;
};

PalemAppPickerSheet::PalemAppPickerSheet(std::vector<PalemAppPickerItem> items, Selection selection,
                                         const QString&, std::function<void()>, QWidget* parent)
    : QDialog(parent),
      parts_(std::make_unique<Parts>(Parts{std::move(items), std::move(selection)})) {}

PalemAppPickerSheet::~PalemAppPickerSheet() = default;

const PalemAppPickerSheet::Selection& PalemAppPickerSheet::selection() const {
    return parts_->selection;
}
void PalemAppPickerSheet::setSelection(Selection selection) {
    parts_->selection = std::move(selection);
}
const std::vector<PalemAppPickerItem>& PalemAppPickerSheet::items() const {
    return parts_->items;
}
std::vector<PalemAppPickerItem> PalemAppPickerSheet::visibleItems() const {
    return parts_->items;
}
PalemSettingsSearchField* PalemAppPickerSheet::searchField() const {
    return nullptr;
}
QPushButton* PalemAppPickerSheet::selectAllButton() const {
    return nullptr;
}
QPushButton* PalemAppPickerSheet::deselectAllButton() const {
    return nullptr;
}
QPushButton* PalemAppPickerSheet::doneButton() const {
    return nullptr;
}
QLabel* PalemAppPickerSheet::countLabel() const {
    return nullptr;
}
QListView* PalemAppPickerSheet::list() const {
    return nullptr;
}

} // namespace palem
