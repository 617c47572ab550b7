/*
 * Presents a searchable checklist of applications in a window-modal dialog and holds the set of
 * chosen ids. The items, selection and query live in one Parts object; the list model refers to
 * that data and keeps just the row order of the current search. Clicks, the Space key and the bulk
 * buttons compute a new set with the logic functions and pass it to edit(), which stores it
 * through setSelection() and then emits a signal. A search or new items rebuild the row order and
 * leave the selection alone. A delegate paints the rows straight from the items.
 */
#include "PalemDesign/Settings/PalemAppPickerSheet.h"

#include "PalemDesign/Components/PalemSettingsSearchField.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Components/ProminentButton.h"
#include "PalemDesign/Settings/PalemAppPickerLogic.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/Hairline.h"
#include "PalemDesign/Utilities/OneLine.h"
#include "PalemDesign/Utilities/SystemSymbol.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace palem {

namespace {

namespace Logic = PalemAppPickerLogic;

// The sheet's specified measures, off the spacing scale.
constexpr int barPadding = 10;
constexpr int bulkBarVerticalPadding = 6;
constexpr int rowSpacing = 10;
constexpr int rowVerticalPadding = 6;
constexpr int iconSide = 32;
constexpr double placeholderRadius = 7;
// The title-3 size, at which the checkbox symbol is drawn.
constexpr int checkboxSize = 20;
constexpr int runningDot = 6;
constexpr int nameDetailSpacing = 1;
// 32 for the icon plus 6 above and below makes 44.
constexpr int rowHeight = iconSide + 2 * rowVerticalPadding;

// A bar of the sheet, parted from its neighbours by hairlines on the given edges.
class Bar final : public QWidget {
public:
    Bar(Qt::Edges edges, QWidget* parent) : QWidget(parent), edges_(edges) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Just these two edges are looked at; a left or right flag draws nothing.
        for (auto edge : {Qt::TopEdge, Qt::BottomEdge}) {
            if (edges_.testFlag(edge))
                drawHairline(painter, *this, edge);
        }
    }

private:
    Qt::Edges edges_;
};

// The rows the query shows, over the sheet's items and selection.
class PickerRows final : public QAbstractListModel {
public:
    // Both arguments are kept as references to the sheet's own data, so nothing is copied or
    // synchronised. In return, the sheet must call show() or selectionChanged() after a change, or
    // the view keeps painting the old state.
    PickerRows(const std::vector<PalemAppPickerItem>& items, const Logic::Selection& selection,
               QObject* parent)
        : QAbstractListModel(parent), items_(items), selection_(selection) {}

    // `change`, when given, replaces the items the rows index, inside the same reset.
    void show(std::vector<int> visible, const std::function<void()>& change = {}) {
        // The items and the row order change between the two reset calls, so the view cannot ask
        // for a row while they disagree. With ten items cut to three, an old row order could still
        // point at item 9.
        beginResetModel();
        if (change)
            change();
        visible_ = std::move(visible);
        endResetModel();
    }
    const std::vector<int>& visible() const { return visible_; }
    const PalemAppPickerItem& item(const QModelIndex& index) const {
        // Goes from row to item position to item: with visible_ holding 2 and 5, row 1 is
        // items_[5]. The index must be valid, as nothing is checked here.
        return items_[static_cast<std::size_t>(visible_[static_cast<std::size_t>(index.row())])];
    }
    bool isSelected(const QModelIndex& index) const { return selection_.contains(item(index).id); }
    // Every row's check state may have changed.
    void selectionChanged() {
        // An empty list has no last row to name in the signal.
        if (!visible_.empty())
            emit dataChanged(this->index(0), this->index(rowCount() - 1), {Qt::CheckStateRole});
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // The list is flat, so a valid parent has no children.
        return parent.isValid() ? 0 : static_cast<int>(visible_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const auto& row = item(index);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            // The delegate paints from the item itself; this text serves other readers of the
            // model, such as assistive technology and the view's type-to-find.
            return oneLine(row.name);
        case Qt::AccessibleDescriptionRole:
            // The running dot is colour alone, so its meaning is added in words: a detail of
            // "Editor" is described as "Editor, Running". The translation is looked up in the
            // sheet's context.
            return row.isRunning ? oneLine(row.detail) + QStringLiteral(", ") +
                                       PalemAppPickerSheet::tr("Running")
                                 : oneLine(row.detail);
        case Qt::CheckStateRole:
            // Read from the shared selection on each request, so no check state is stored per row.
            return isSelected(index) ? Qt::Checked : Qt::Unchecked;
        default:
            return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Tells views and assistive technology that the row has a checkbox. The model does not
        // implement setData(), so toggling goes through the sheet's click and key handlers.
        return QAbstractListModel::flags(index) | Qt::ItemIsUserCheckable;
    }

private:
    const std::vector<PalemAppPickerItem>& items_;
    const Logic::Selection& selection_;
    std::vector<int> visible_;
};

// Draws one row: checkbox, icon or placeholder, name over detail, the running dot, and the
// divider under it. Texts are drawn as plain single lines.
class PickerRowDelegate final : public QStyledItemDelegate {
public:
    // The view owns the delegate and also supplies the appearance and pixel ratio for painting.
    PickerRowDelegate(const PickerRows& rows, QWidget& view)
        : QStyledItemDelegate(&view), rows_(rows), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // The width follows the view and the height is fixed, which the list's uniform item sizes
        // rely on.
        return {option.rect.width(), rowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const auto& item = rows_.item(index);
        const bool selected = rows_.isSelected(index);
        const QRect row = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);

        // x moves along as each part is placed. For a row starting at 0 the checkbox spans 10 to
        // 30, the icon 40 to 72, and the texts begin at 82.
        double x = row.left() + barPadding;
        const double middle = row.top() + row.height() / 2.0;
        const QRectF checkbox(x, middle - checkboxSize / 2.0, checkboxSize, checkboxSize);
        SystemSymbol::draw(*painter, checkbox, selected ? "checkmark.square.fill" : "square",
                           (selected ? Color::accent() : Color::textSubdued()).resolved(view_));
        x = checkbox.right() + rowSpacing;

        const QRectF iconFrame(x, middle - iconSide / 2.0, iconSide, iconSide);
        drawIcon(*painter, item, iconFrame);
        x = iconFrame.right() + rowSpacing;

        // QRect::right() is one less than the true edge, hence the 1. In a row 300 wide from 0,
        // the content ends at 290.
        double right = row.right() + 1 - barPadding;
        if (item.isRunning) {
            // The dot takes 284 to 290 in that row, and the texts then stop at 274 so that they
            // cannot run under it.
            const QRectF dot(right - runningDot, middle - runningDot / 2.0, runningDot, runningDot);
            painter->setPen(Qt::NoPen);
            painter->setBrush(Color::success().resolved(view_));
            painter->drawEllipse(dot);
            right = dot.left() - rowSpacing;
        }
        // The width is held at 0 or more when the fixed parts leave no room.
        drawTexts(*painter, item, QRectF(x, row.top(), std::max(0.0, right - x), row.height()));
        // The view uses the same painter for the next row, so its pen, brush, font and hints are
        // put back.
        painter->restore();

        // The divider that follows every row.
        painter->fillRect(
            QRectF(row.left(), row.bottom() + 1 - hairlineWidth, row.width(), hairlineWidth),
            Color::separator().resolved(view_));
    }

private:
    void drawIcon(QPainter& painter, const PalemAppPickerItem& item, const QRectF& frame) const {
        // The source is called at each paint of the row and its result is not kept, so a slow
        // source slows scrolling.
        const QIcon icon = item.icon ? item.icon() : QIcon();
        if (!icon.isNull()) {
            // Stretched to the frame, as a resizable image.
            const QPixmap picture = icon.pixmap(frame.size().toSize(), view_.devicePixelRatioF());
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // The whole pixmap is the source rectangle, so an icon that comes back smaller than
            // asked still fills the frame.
            painter.drawPixmap(frame, picture, QRectF(picture.rect()));
            return;
        }
        QPainterPath placeholder;
        placeholder.addRoundedRect(frame, placeholderRadius, placeholderRadius);
        painter.fillPath(placeholder, Color::surfaceTertiary().resolved(view_));
    }

    void drawTexts(QPainter& painter, const PalemAppPickerItem& item, const QRectF& area) const {
        const QFontMetricsF nameMetrics(Font::body());
        const QFontMetricsF detailMetrics(Font::tagRegular());
        // The two lines and the gap are centred as one block: heights of 16 and 12 with the gap of
        // 1 make 29, which leaves 7.5 above in a row of 44.
        const double height = nameMetrics.height() + nameDetailSpacing + detailMetrics.height();
        const double top = area.top() + (area.height() - height) / 2;
        painter.setFont(Font::body());
        painter.setPen(Color::text().resolved(view_));
        // The text is elided to the same width it is drawn in, using the same font, so a long name
        // ends in an ellipsis before the dot or edge.
        painter.drawText(QRectF(area.left(), top, area.width(), nameMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         elidedLine(item.name, Font::body(), area.width()));
        painter.setFont(Font::tagRegular());
        painter.setPen(Color::textSubdued().resolved(view_));
        painter.drawText(QRectF(area.left(), top + nameMetrics.height() + nameDetailSpacing,
                                area.width(), detailMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         elidedLine(item.detail, Font::tagRegular(), area.width()));
    }

    const PickerRows& rows_;
    QWidget& view_;
};

// A small bordered button of the bulk bar, as high as the prominent one.
QPushButton* bulkButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFont(Font::caption());
    button->setFixedHeight(ProminentButton::buttonHeight);
    // Push buttons in a dialog are auto-default, and a focused one would take Return away from
    // Done.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Holds the sheet's data and pointers to its widgets. The widgets belong to their Qt parents, so
// the raw pointers here delete nothing. Being allocated once on the heap, it gives the items and
// selection a fixed address for the list model's references.
struct PalemAppPickerSheet::Parts {
    std::vector<PalemAppPickerItem> items;
    Selection selection;
    std::function<void()> onDone;
    // Remembered so that setItems() can apply the current search to new items.
    QString query;
    PalemSettingsSearchField* search = nullptr;
    QPushButton* selectAll = nullptr;
    QPushButton* deselectAll = nullptr;
    PanelLabel* count = nullptr;
    QListView* list = nullptr;
    PickerRows* rows = nullptr;
    ProminentButton* done = nullptr;
};

PalemAppPickerSheet::PalemAppPickerSheet(std::vector<PalemAppPickerItem> items, Selection selection,
                                         const QString& searchPlaceholder,
                                         std::function<void()> onDone, QWidget* parent)
    : QDialog(parent), parts_(std::make_unique<Parts>()) {
    auto& parts = *parts_;
    // The data is in place before the model below binds to it.
    parts.items = std::move(items);
    parts.selection = std::move(selection);
    parts.onDone = std::move(onDone);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Choose Apps"));
    setFixedSize(sheetWidth, sheetHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* searchBar = new Bar(Qt::BottomEdge, this);
    auto* searchRow = new QHBoxLayout(searchBar);
    searchRow->setContentsMargins(Spacing::space8, Spacing::space8, Spacing::space8,
                                  Spacing::space8);
    parts.search = new PalemSettingsSearchField(QString(), searchPlaceholder, searchBar);
    searchRow->addWidget(parts.search);
    column->addWidget(searchBar);

    auto* bulkBar = new Bar(Qt::BottomEdge, this);
    auto* bulkRow = new QHBoxLayout(bulkBar);
    bulkRow->setContentsMargins(barPadding, bulkBarVerticalPadding, barPadding,
                                bulkBarVerticalPadding);
    bulkRow->setSpacing(Spacing::space8);
    parts.selectAll = bulkButton(tr("Select All"), bulkBar);
    parts.deselectAll = bulkButton(tr("Deselect All"), bulkBar);
    parts.count = new PanelLabel(QString(), Font::caption(), bulkBar);
    parts.count->setColor(&Color::textSubdued());
    bulkRow->addWidget(parts.selectAll);
    bulkRow->addWidget(parts.deselectAll);
    bulkRow->addStretch(1);
    bulkRow->addWidget(parts.count);
    column->addWidget(bulkBar);

    // Binds to the members of Parts, not to the constructor's arguments. Later code must therefore
    // assign to those members and not swap in another Parts.
    parts.rows = new PickerRows(parts.items, parts.selection, this);
    parts.list = new QListView(this);
    parts.list->setFrameShape(QFrame::NoFrame);
    parts.list->setUniformItemSizes(true);
    // Qt's own selection is switched off because the chosen ids are the selection here. The view
    // still keeps a current row, which the Space key acts on.
    parts.list->setSelectionMode(QAbstractItemView::NoSelection);
    parts.list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    parts.list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    parts.list->setModel(parts.rows);
    parts.list->setItemDelegate(new PickerRowDelegate(*parts.rows, *parts.list));
    // Key presses reach the list before the dialog, so Space has to be caught by a filter on the
    // list.
    parts.list->installEventFilter(this);
    column->addWidget(parts.list, 1);

    auto* bottomBar = new Bar(Qt::TopEdge, this);
    auto* bottomRow = new QHBoxLayout(bottomBar);
    bottomRow->setContentsMargins(barPadding, Spacing::space8, barPadding, Spacing::space8);
    bottomRow->addStretch(1);
    parts.done = new ProminentButton(tr("Done"), bottomBar);
    // Return anywhere in the dialog presses Done, unless the focused widget consumes the key.
    parts.done->setDefault(true);
    bottomRow->addWidget(parts.done);
    column->addWidget(bottomBar);

    // Changes which rows are listed, not what is chosen: ids the search hides stay selected and
    // stay in the count.
    connect(parts.search, &PalemSettingsSearchField::edited, this, [this](const QString& text) {
        parts_->query = text;
        parts_->rows->show(PalemAppPickerLogic::visibleIndices(parts_->items, text));
    });
    // Works on the rows listed at the moment of the click, so during a search "Select All" adds
    // the matches alone.
    connect(parts.selectAll, &QPushButton::clicked, this,
            [this] { edit(Logic::selectAll(parts_->selection, visibleItems())); });
    connect(parts.deselectAll, &QPushButton::clicked, this,
            [this] { edit(Logic::deselectAll(parts_->selection, visibleItems())); });
    connect(parts.list, &QListView::clicked, this, [this](const QModelIndex& index) {
        // Clicking anywhere in a row toggles it, not just on the checkbox.
        edit(Logic::toggle(parts_->rows->item(index).id, parts_->selection));
    });
    // Neither accepts nor closes the dialog itself; that is left to the callback. An empty
    // callback is skipped.
    connect(parts.done, &QPushButton::clicked, this, [this] {
        if (parts_->onDone)
            parts_->onDone();
    });

    // No search edit or selection change has happened yet, so the rows and the count are filled in
    // by hand.
    parts.rows->show(Logic::visibleIndices(parts.items, QString()));
    refreshCount();
}

PalemAppPickerSheet::~PalemAppPickerSheet() = default;

const PalemAppPickerSheet::Selection& PalemAppPickerSheet::selection() const {
    return parts_->selection;
}

// The silent way in: it updates the checkboxes and the count but emits nothing, so an owner can
// write back a selection it was just told of without starting a loop. Ids are not checked against
// the items; an unknown one is kept and counted.
void PalemAppPickerSheet::setSelection(Selection selection) {
    if (selection == parts_->selection)
        return;
    parts_->selection = std::move(selection);
    // The model reads the selection by reference, so the new value has to be stored before the
    // view is told to repaint.
    parts_->rows->selectionChanged();
    refreshCount();
}

// The path for user changes. An edit that alters nothing, such as "Select All" when all listed
// rows are chosen, emits no signal.
void PalemAppPickerSheet::edit(Selection selection) {
    if (selection == parts_->selection)
        return;
    setSelection(std::move(selection));
    // Emitted last, so a listener that reads the sheet finds the new selection and count.
    emit selectionEdited(parts_->selection);
}

void PalemAppPickerSheet::refreshCount() {
    // Counts the whole selection, not the listed rows: with five ids chosen and two of them in the
    // search result it still says 5.
    parts_->count->setLine(tr("%1 selected").arg(parts_->selection.size()));
}

const std::vector<PalemAppPickerItem>& PalemAppPickerSheet::items() const {
    return parts_->items;
}

void PalemAppPickerSheet::setItems(std::vector<PalemAppPickerItem> items) {
    // Computed from the new items while they are still in the argument, since the next line moves
    // them away.
    auto visible = Logic::visibleIndices(items, parts_->query);
    // The callback runs before show() returns, so capturing the local by reference holds. The
    // selection is not trimmed: ids whose items are gone stay chosen, and show as checked again if
    // the items return.
    parts_->rows->show(std::move(visible), [&] { parts_->items = std::move(items); });
}

// Copies the listed items in row order, in the form the bulk functions take.
std::vector<PalemAppPickerItem> PalemAppPickerSheet::visibleItems() const {
    std::vector<PalemAppPickerItem> visible;
    for (int index : parts_->rows->visible())
        visible.push_back(parts_->items[static_cast<std::size_t>(index)]);
    return visible;
}

bool PalemAppPickerSheet::eventFilter(QObject* watched, QEvent* event) {
    // Space toggles the current row, as a checkbox list does; Return stays the sheet's Done.
    if (watched == parts_->list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = parts_->list->currentIndex();
        // Space with a modifier, or with no current row, is passed on to the base class.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier &&
            current.isValid()) {
            edit(Logic::toggle(parts_->rows->item(current).id, parts_->selection));
            // Returning true stops the key here, so the list view does not handle the same press
            // again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

PalemSettingsSearchField* PalemAppPickerSheet::searchField() const {
    return parts_->search;
}

QPushButton* PalemAppPickerSheet::selectAllButton() const {
    return parts_->selectAll;
}

QPushButton* PalemAppPickerSheet::deselectAllButton() const {
    return parts_->deselectAll;
}

QPushButton* PalemAppPickerSheet::doneButton() const {
    return parts_->done;
}

QLabel* PalemAppPickerSheet::countLabel() const {
    return parts_->count;
}

QListView* PalemAppPickerSheet::list() const {
    return parts_->list;
}

} // namespace palem
