/*
 * Decides which items a search shows and how a set of chosen ids changes. visibleIndices() holds
 * the matching rule and filter() builds on it, so the two agree. The selection functions take the
 * set by value and return the result, leaving the caller's own set as it was.
 */
#include "PalemDesign/Settings/PalemAppPickerLogic.h"

namespace palem::PalemAppPickerLogic {

namespace {

bool matches(const PalemAppPickerItem& item, const QString& query) {
    return item.name.contains(query, Qt::CaseInsensitive) ||
           item.detail.contains(query, Qt::CaseInsensitive);
}

} // namespace

std::vector<int> visibleIndices(const std::vector<PalemAppPickerItem>& items,
                                const QString& query) {
    const QString trimmed = query.trimmed();
    std::vector<int> indices;
    indices.reserve(items.size());
    for (std::size_t index = 0; index < items.size(); ++index) {
        // The blank test comes first, so no item is searched for a blank query.
        if (trimmed.isEmpty() || matches(items[index], trimmed))
            indices.push_back(static_cast<int>(index));
    }
    return indices;
}

std::vector<PalemAppPickerItem> filter(const std::vector<PalemAppPickerItem>& items,
                                       const QString& query) {
    std::vector<PalemAppPickerItem> visible;
    for (int index : visibleIndices(items, query))
        visible.push_back(items[static_cast<std::size_t>(index)]);
    return visible;
}

Selection selectAll(Selection selection, const std::vector<PalemAppPickerItem>& visible) {
    // A set ignores an id it already holds, so repeated ids do no harm.
    for (const auto& item : visible)
        selection.insert(item.id);
    return selection;
}

Selection deselectAll(Selection selection, const std::vector<PalemAppPickerItem>& visible) {
    for (const auto& item : visible)
        selection.remove(item.id);
    return selection;
}

Selection toggle(const QString& id, Selection selection) {
    // remove() reports whether the id was there, so one lookup both tests and removes.
    if (!selection.remove(id))
        selection.insert(id);
    return selection;
}

} // namespace palem::PalemAppPickerLogic
