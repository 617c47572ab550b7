#pragma once

#include <QBoxLayout>

#include <algorithm>
#include <vector>

namespace ferrow {

// Brings a layout's rows in line with a list, by key, so a row keeps its state (focus, a
// recording under way) while its item stays. The rows of items that went leave the layout first
// and are handed to `drop`; a row whose item stays is updated in place (`Row::update(item)`)
// and moved only when it is not at its item's place; a new item gets `make(item)`. Answers the
// rows in list order. `sameKey(row, item)` tells a row's item.
template <typename Row, typename Item, typename SameKey, typename Make, typename Drop>
std::vector<Row*> reconcileRows(QBoxLayout& layout, std::vector<Row*> shown,
                                const std::vector<Item>& items, SameKey sameKey, Make make,
                                Drop drop) {
    std::erase_if(shown, [&](Row* row) {
        const bool stays = std::any_of(items.begin(), items.end(),
                                       [&](const Item& item) { return sameKey(*row, item); });
        if (stays)
            return false;
        layout.removeWidget(row);
        drop(row);
        return true;
    });
    std::vector<Row*> kept;
    std::vector<Row*> made;
    for (const auto& item : items) {
        const auto found =
            std::find_if(shown.begin(), shown.end(), [&](Row* row) { return sameKey(*row, item); });
        Row* row = nullptr;
        if (found == shown.end()) {
            row = make(item);
            made.push_back(row);
        } else {
            row = *found;
            shown.erase(found);
            row->update(item);
        }
        const int index = static_cast<int>(kept.size());
        if (layout.indexOf(row) != index) {
            layout.removeWidget(row);
            layout.insertWidget(index, row);
        }
        kept.push_back(row);
    }
    // Shown now rather than on the layout's next turn: the layout is then worked out once, with
    // the new rows, instead of first without them, which would move and size every row twice.
    for (Row* row : made)
        row->show();
    return kept;
}

} // namespace ferrow
