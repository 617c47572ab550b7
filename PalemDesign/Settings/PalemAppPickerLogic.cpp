#include "PalemDesign/Settings/PalemAppPickerLogic.h"

namespace palem::PalemAppPickerLogic {

std::vector<PalemAppPickerItem> filter(const std::vector<PalemAppPickerItem>& items,
                                       const QString&) {
    return items;
}

std::vector<int> visibleIndices(const std::vector<PalemAppPickerItem>&, const QString&) {
    return {};
}

Selection selectAll(Selection selection, const std::vector<PalemAppPickerItem>&) {
    return selection;
}

Selection deselectAll(Selection selection, const std::vector<PalemAppPickerItem>&) {
    return selection;
}

Selection toggle(const QString&, Selection selection) {
    return selection;
}

} // namespace palem::PalemAppPickerLogic
