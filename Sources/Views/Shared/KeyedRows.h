#pragma once

#include <QBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ferrow {

// A `drop` for rows whose own button may have asked for the refresh: out of sight at once,
// deleted once the click is over.
inline void dropAfterClick(QWidget* gone) {
    gone->hide();
    gone->deleteLater();
}

// Reconciles a list's rows by key: one row per item, in the items' order, from the top of
// `layout`. A row whose item is still listed is kept and updated in place (so its focus and any
// recording in it survive) and moved only when out of place; a new item gets `make(item, index)`.
// The rows of items that are gone leave the layout and are handed to `drop` (deleted unless the
// caller says otherwise: a row whose own button asked for the refresh must outlive the click).
// `matches(row, item)` says whether a row shows an item; `update(row, item, index)` brings a
// kept row up to date.
template <typename Row, typename Item, typename Matches, typename Make, typename Update,
          typename Drop = void (*)(Row*)>
void reconcileRows(
    QBoxLayout& layout, std::vector<Row*>& rows, const std::vector<Item>& items, Matches matches,
    Make make, Update update, Drop drop = [](Row* gone) { delete gone; }) {
    std::erase_if(rows, [&](Row* row) {
        const bool stays = std::any_of(items.begin(), items.end(),
                                       [&](const Item& item) { return matches(*row, item); });
        if (stays)
            return false;
        layout.removeWidget(row);
        drop(row);
        return true;
    });
    std::vector<Row*> kept;
    kept.reserve(items.size());
    std::vector<Row*> made;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const auto& item = items[index];
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [&](Row* shown) { return matches(*shown, item); });
        Row* shown = nullptr;
        if (found == rows.end()) {
            shown = make(item, index);
            made.push_back(shown);
        } else {
            shown = *found;
            rows.erase(found);
            update(*shown, item, index);
        }
        if (layout.indexOf(shown) != int(index)) {
            layout.removeWidget(shown);
            layout.insertWidget(int(index), shown);
        }
        kept.push_back(shown);
    }
    // Rows left here matched an item another row already took (a repeated key).
    for (auto* gone : rows) {
        layout.removeWidget(gone);
        drop(gone);
    }
    rows = std::move(kept);
    // Shown now rather than on the layout's next turn: the layout is then worked out once, with
    // the new rows, instead of first without them, which would move and size every row twice.
    for (Row* row : made)
        row->show();
}

} // namespace ferrow
