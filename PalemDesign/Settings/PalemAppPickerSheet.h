#pragma once

#include "PalemDesign/Settings/PalemAppPickerItem.h"

#include <QDialog>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QListView;
class QPushButton;
class QLabel;

namespace palem {

class PalemSettingsSearchField;

// Chooses several applications from a long list: a search field, "Select All" and "Deselect All"
// for the rows the search shows, the count of the whole selection, one checkbox row per shown
// item, and Done. The caller owns the items and reads the selection; the sheet edits it and
// reports Done, and its presenter closes it. Escape or closing the window rejects it without
// calling `onDone`. Opened window-modal with open().
class PalemAppPickerSheet final : public QDialog {
    Q_OBJECT

public:
    using Selection = QSet<QString>;

    static constexpr int sheetWidth = 400;
    static constexpr int sheetHeight = 470;

    // `items` in display order; the sheet never reorders them.
    PalemAppPickerSheet(std::vector<PalemAppPickerItem> items, Selection selection,
                        const QString& searchPlaceholder, std::function<void()> onDone,
                        QWidget* parent = nullptr);
    ~PalemAppPickerSheet() override;

    const Selection& selection() const;
    void setSelection(Selection selection);
    const std::vector<PalemAppPickerItem>& items() const;
    // New rows while open (a catalogue that arrived late); the selection and the query stay.
    void setItems(std::vector<PalemAppPickerItem> items);
    // The items the query shows, in order.
    std::vector<PalemAppPickerItem> visibleItems() const;

    PalemSettingsSearchField* searchField() const;
    QPushButton* selectAllButton() const;
    QPushButton* deselectAllButton() const;
    QPushButton* doneButton() const;
    QLabel* countLabel() const;
    QListView* list() const;

signals:
    // Every toggle and bulk action, with the whole new selection.
    void selectionEdited(const QSet<QString>& selection);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes a selection the user made: stores it and tells the caller.
    void edit(Selection selection);
    void refreshCount();

    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace palem
