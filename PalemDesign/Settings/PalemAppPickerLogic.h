#pragma once

#include "PalemDesign/Settings/PalemAppPickerItem.h"

#include <QSet>
#include <QString>

#include <vector>

namespace palem {

// The app picker's selection rules, pure.
namespace PalemAppPickerLogic {

using Selection = QSet<QString>;

// The items whose name, else whose detail, holds the query trimmed at both ends, without regard
// to case; all of them for a blank query. Kept in their order.
std::vector<PalemAppPickerItem> filter(const std::vector<PalemAppPickerItem>& items,
                                       const QString& query);
// The indices of `filter`'s items in `items`.
std::vector<int> visibleIndices(const std::vector<PalemAppPickerItem>& items, const QString& query);
// The selection with every visible id added; ids the query hides are left as they are.
Selection selectAll(Selection selection, const std::vector<PalemAppPickerItem>& visible);
// The selection less every visible id; hidden ids stay selected.
Selection deselectAll(Selection selection, const std::vector<PalemAppPickerItem>& visible);
// Adds the id when absent, removes it when present.
Selection toggle(const QString& id, Selection selection);

} // namespace PalemAppPickerLogic

} // namespace palem
