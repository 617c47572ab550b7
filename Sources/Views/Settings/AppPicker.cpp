/*
 * Translates between the list model's entries and the picker sheet's items, and runs the sheet.
 * Identifiers go in as QString and come back as standard strings, so the caller sees only the
 * model's types. Opening returns at once; the result arrives later through the callback, after the
 * sheet has been accepted.
 */
#include "Views/Settings/AppPicker.h"

#include "PalemDesign/Settings/PalemAppPickerSheet.h"
#include "Views/Settings/FerrowSheetStyle.h"
#include "Views/Shared/AppIconProvider.h"

#include <QPointer>

#include <memory>

namespace ferrow {

namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

AppListModel::Selection toSelection(const QSet<QString>& ids) {
    AppListModel::Selection selection;
    selection.reserve(static_cast<std::size_t>(ids.size()));
    for (const auto& id : ids)
        selection.insert(id.toStdString());
    return selection;
}

} // namespace

// Makes one item per entry and drops none; an empty list gives an empty result.
std::vector<palem::PalemAppPickerItem>
appPickerItems(const std::vector<AppListModel::Entry>& entries) {
    std::vector<palem::PalemAppPickerItem> items;
    items.reserve(entries.size());
    for (const auto& entry : entries) {
        items.push_back({.id = text(entry.id()),
                         .name = text(entry.app.name),
                         .detail = text(entry.id()),
                         .icon =
                             [id = entry.id()] {
                                 // The closure holds its own copy of the identifier, so it stays
                                 // usable after `entries` is gone. A null result from the provider
                                 // becomes an empty icon.
                                 const QIcon* icon = AppIconProvider::shared().icon(id);
                                 return icon ? *icon : QIcon();
                             },
                         .isRunning = entry.running});
    }
    return items;
}

palem::PalemAppPickerSheet* openAppPicker(QWidget& presenter,
                                          const std::vector<AppListModel::Entry>& entries,
                                          const AppListModel::Selection& selection,
                                          std::function<void(AppListModel::Selection)> onDone) {
    QSet<QString> ticked;
    ticked.reserve(static_cast<qsizetype>(selection.size()));
    for (const auto& id : selection)
        ticked.insert(text(id));
    // Done reads the sheet it belongs to, which exists only once it is made.
    auto self = std::make_shared<QPointer<palem::PalemAppPickerSheet>>();
    // The sheet keeps this closure, so the closure refers back to it through a QPointer, which
    // owns nothing and turns null once the sheet is destroyed. The shared holder lets the closure
    // see the pointer that is filled in after construction.
    auto done = [self, onDone = std::move(onDone)] {
        auto* sheet = self->data();
        if (!sheet)
            return;
        // The ticks are copied out before accept(), which closes the sheet and so starts its
        // deletion. `onDone` then runs with the sheet already closed and may be empty.
        auto ticked = toSelection(sheet->selection());
        sheet->accept();
        if (onDone)
            onDone(std::move(ticked));
    };
    auto* sheet = new palem::PalemAppPickerSheet(appPickerItems(entries), std::move(ticked),
                                                 QStringLiteral("Search apps\u2026"),
                                                 std::move(done), presenter.window());
    *self = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    ferrowSheetStyle(*sheet);
    // Unlike exec(), open() does not wait. The returned pointer dangles once the sheet has closed
    // and deleted itself, so a caller that keeps it should hold it in a QPointer.
    sheet->open();
    return sheet;
}

} // namespace ferrow
