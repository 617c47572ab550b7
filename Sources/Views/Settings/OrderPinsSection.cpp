/*
 * Draws the pinned apps as rows that edit the model rather than themselves. A move, a removal or
 * the picker's Done goes to the model or its pin list, and the rows follow when a change signal
 * schedules the queued refresh. That refresh reads the pins again and lets reconcileRows match
 * rows to pins by bundle identifier. Showing the section asks for the catalogue, which comes back
 * through the pin list's signal and so also reaches an open picker.
 */
#include "Views/Settings/OrderPinsSection.h"

#include "Engine/Settings/OrderSettingsModel.h"
#include "PalemDesign/Components/PalemSymbolButton.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Settings/PalemAppPickerSheet.h"
#include "PalemDesign/Settings/PalemSettingsNote.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/OneLine.h"
#include "Views/Settings/AppPicker.h"
#include "Views/Settings/SettingsFormSection.h"
#include "Views/Settings/SettingsSectionHeader.h"
#include "Views/Shared/AppIconView.h"
#include "Views/Shared/KeyedRows.h"
#include "Views/Shared/QueuedRefresh.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace ferrow {

namespace {

using palem::Spacing;

// Between a row's parts, off the spacing scale.
constexpr int rowSpacing = 10;
// The whole gap between the name and the move buttons, not an addition to rowSpacing.
constexpr int nameGap = Spacing::space8;
constexpr double iconSize = 20;
// The position number's frame; wider numbers widen every row's frame alike.
constexpr int positionWidth = 10;
// The move buttons' frame; Material's chevrons fill about half of their em square, so a 14 px
// glyph draws an 8-point chevron.
constexpr QSize moveFrame{16, 10};
constexpr int moveSymbolSize = 14;
// A move that is not possible shows dimmed.
constexpr double impossibleMoveOpacity = 0.3;
constexpr int removeSymbolSize = 14;
constexpr int removeSide = 20;

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// One pinned app: its number, icon and name, its move buttons and its remove button, and a
// context menu with the two moves.
class OrderPinRow final : public QWidget {
public:
    // Leaves the number and name blank, so a new row needs update() before it is shown. The
    // callbacks read app_ when they run and so act on the entry last given to update().
    OrderPinRow(OrderSettingsModel& model, const AppRef& app, QWidget* parent)
        : QWidget(parent), model_(model), app_(app) {
        const QString stem = QStringLiteral("settings.order.pin.") + text(app.bundleID);
        setObjectName(stem);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(rowSpacing);
        position_ = new palem::PanelLabel(QString(), palem::Font::monoCaption(), this);
        position_->setColor(&palem::Color::textSubdued());
        line->addWidget(position_, 0, Qt::AlignVCenter);
        icon_ = new AppIconView(app, iconSize, this);
        line->addWidget(icon_, 0, Qt::AlignVCenter);
        name_ = new palem::PanelLabel(QString(), font(), this);
        // The only part with a stretch: the name takes the spare width and keeps the buttons at
        // the trailing edge.
        line->addWidget(name_, 1, Qt::AlignVCenter);
        // The layout already puts rowSpacing between the name and the buttons, so the spacer holds
        // just the difference. For a nameGap of 8 that is 8 - 10 = -2, which brings the gap from
        // 10 down to 8.
        line->addSpacing(nameGap - rowSpacing);

        auto* moves = new QVBoxLayout;
        moves->setSpacing(0);
        up_ = moveButton("chevron.up", -1, stem + QStringLiteral(".up"));
        down_ = moveButton("chevron.down", +1, stem + QStringLiteral(".down"));
        moves->addWidget(up_);
        moves->addWidget(down_);
        line->addLayout(moves);

        remove_ = new palem::PalemSymbolButton("xmark.circle", removeSymbolSize, removeSide,
                                               palem::Color::textSubdued(), this);
        remove_->setObjectName(stem + QStringLiteral(".remove"));
        // Tab reaches the button, but a click leaves the focus where it was.
        remove_->setFocusPolicy(Qt::TabFocus);
        connect(remove_, &QAbstractButton::clicked, this,
                [this] { model_.pinList().remove(app_); });
        line->addWidget(remove_, 0, Qt::AlignVCenter);

        moveUp_ = new QAction(tr("Move Up"), this);
        connect(moveUp_, &QAction::triggered, this, [this] { model_.movePin(app_, -1); });
        moveDown_ = new QAction(tr("Move Down"), this);
        connect(moveDown_, &QAction::triggered, this, [this] { model_.movePin(app_, +1); });
        // Adding the actions to the row puts them in actions(), from which the context menu is
        // filled, in this order.
        addAction(moveUp_);
        addAction(moveDown_);
    }

    // The key by which refresh() finds the row that belongs to a pin.
    const std::string& bundleID() const { return app_.bundleID; }

    // The stored entry for this identifier, its place and the number of pins.
    void update(const AppRef& app, int index, int count, int numberWidth) {
        app_ = app;
        icon_->setApp(app);
        // The index counts from zero, so the first pin shows 1.
        position_->setText(QString::number(index + 1));
        position_->setFixedWidth(numberWidth);
        const QString name = palem::oneLine(app.name);
        name_->setLine(name);
        up_->setAccessibleName(tr("Move %1 up").arg(name));
        down_->setAccessibleName(tr("Move %1 down").arg(name));
        remove_->setAccessibleName(tr("Remove %1").arg(name));
        // Of three pins, index 0 can only move down and index 2 only up, as 2 < 2 fails; a single
        // pin can do neither. The buttons and the menu actions take the same two flags, so they
        // agree.
        const bool canMoveUp = index > 0;
        const bool canMoveDown = index < count - 1;
        setPossible(*up_, canMoveUp);
        setPossible(*down_, canMoveDown);
        moveUp_->setEnabled(canMoveUp);
        moveDown_->setEnabled(canMoveDown);
    }

protected:
    // Not exec(): a refresh may drop this row, and the menu with it, while the menu is open.
    void contextMenuEvent(QContextMenuEvent* event) override {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->setObjectName(objectName() + QStringLiteral(".menu"));
        // The menu shows the row's own actions without owning them, so they outlast each menu and
        // keep the enabled state set by update().
        menu->addActions(actions());
        menu->popup(event->globalPos());
    }

private:
    // An offset of -1 moves the pin one place towards the start, +1 one place towards the end. The
    // button is made with the frame's height as its side, and the fixed size then widens it to 16
    // by 10.
    palem::PalemSymbolButton* moveButton(const char* symbol, int offset, const QString& name) {
        auto* button = new palem::PalemSymbolButton(symbol, moveSymbolSize, moveFrame.height(),
                                                    palem::Color::textSubdued(), this);
        button->setFixedSize(moveFrame);
        button->setObjectName(name);
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &QAbstractButton::clicked, this,
                [this, offset] { model_.movePin(app_, offset); });
        return button;
    }

    // Sets the state and the look together, so that a dimmed button is also one that takes no
    // click.
    static void setPossible(palem::PalemSymbolButton& button, bool possible) {
        button.setEnabled(possible);
        button.setOpacity(possible ? 1 : impossibleMoveOpacity);
    }

    OrderSettingsModel& model_;
    AppRef app_;
    palem::PanelLabel* position_ = nullptr;
    AppIconView* icon_ = nullptr;
    palem::PanelLabel* name_ = nullptr;
    palem::PalemSymbolButton* up_ = nullptr;
    palem::PalemSymbolButton* down_ = nullptr;
    palem::PalemSymbolButton* remove_ = nullptr;
    QAction* moveUp_ = nullptr;
    QAction* moveDown_ = nullptr;
};

} // namespace

// Holds the widgets and subscriptions that refresh() works with. It is built in the section's
// initializer list, while the section's parts_ is still empty, so no refresh may run before this
// constructor has returned.
struct OrderPinsSection::Parts {
    Parts(OrderPinsSection& section, OrderSettingsModel& model)
        : queuedRefresh(section, [&section] { section.refresh(); }) {
        queuedRefresh.subscribe(model.objectWillChange);
        // The Order model forwards store changes only; a new catalogue comes from the pin list.
        catalogueChanges =
            model.pinList().objectWillChange.sink([this] { queuedRefresh.schedule(); });
    }

    QVBoxLayout* rowsLayout = nullptr;
    // The rows on screen in pin order; reconcileRows works on this list and on the layout
    // together.
    std::vector<OrderPinRow*> rows;
    QPushButton* pinAnApp = nullptr;
    // Turns null by itself when the sheet is destroyed, so it also tells whether a picker is open.
    QPointer<palem::PalemAppPickerSheet> picker;
    // What the open picker lists.
    std::vector<AppListModel::Entry> pickerEntries;
    // Last: their subscriptions end first.
    QueuedRefresh queuedRefresh;
    // Declared after the queue it schedules into, so it is destroyed before that queue.
    platform::AnyCancellable catalogueChanges;
};

OrderPinsSection::OrderPinsSection(OrderSettingsModel& model, QWidget* parent)
    : QWidget(parent), model_(model), parts_(std::make_unique<Parts>(*this, model)) {
    auto& parts = *parts_;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* content = nullptr;
    // Sets content to the layout that the rows and the button go into.
    addSettingsSection(
        *column, *this, new SettingsSectionHeader(tr("Pinned"), nullptr), content,
        new palem::PalemSettingsNote(
            tr("Pinned apps keep their place right after the previous window, in this order."),
            this));
    // The rows have a layout of their own, so the button stays below them however many come and
    // go.
    parts.rowsLayout = new QVBoxLayout;
    parts.rowsLayout->setSpacing(Spacing::space8);
    content->addLayout(parts.rowsLayout);
    parts.pinAnApp = new QPushButton(tr("Pin an App\u2026"), this);
    parts.pinAnApp->setObjectName(QStringLiteral("settings.order.pinAnApp"));
    // Otherwise a dialog could make this the button that Return presses.
    parts.pinAnApp->setAutoDefault(false);
    connect(parts.pinAnApp, &QPushButton::clicked, this, [this] { openPicker(); });
    content->addWidget(parts.pinAnApp, 0, Qt::AlignLeading);
    // Shows the pins without waiting for a first change signal. It must follow the layout's
    // creation, since it hands rowsLayout on.
    refresh();
}

// The sheet goes first: its Done reaches this section.
OrderPinsSection::~OrderPinsSection() {
    // With no sheet open the pointer is null, and deleting null does nothing.
    delete parts_->picker.data();
}

palem::PalemAppPickerSheet* OrderPinsSection::picker() const {
    return parts_->picker.data();
}

// The picker starts from the pins as stored now, so one closed without Done leaves no trace.
void OrderPinsSection::openPicker() {
    if (parts_->picker)
        return;
    auto& pinList = model_.pinList();
    // Kept so that refresh() can tell whether a later catalogue differs from what the sheet was
    // given.
    parts_->pickerEntries = pinList.pickerEntries();
    parts_->picker =
        openAppPicker(*this, parts_->pickerEntries, pinList.selection(),
                      [this](AppListModel::Selection selection) { model_.applyPins(selection); });
}

void OrderPinsSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_.pinList().loadCatalog();
}

// Runs once from the constructor and then from the queue, for pin changes and catalogue changes
// alike.
void OrderPinsSection::refresh() {
    auto& parts = *parts_;
    const auto pins = model_.pins();
    const int count = int(pins.size());
    // The count is the highest number shown, so its width serves all rows and the icons line up.
    // With 12 pins even row 1 gets the width of "12", or positionWidth if that is larger.
    const QFontMetrics numbers(palem::Font::monoCaption());
    const int numberWidth =
        std::max(positionWidth, numbers.horizontalAdvance(QString::number(count)));
    // Shared by new and kept rows, so both show their number, name and possible moves by the same
    // rules.
    const auto place = [&](OrderPinRow& row, const AppRef& app, std::size_t index) {
        row.update(app, int(index), count, numberWidth);
    };
    reconcileRows(
        *parts.rowsLayout, parts.rows, pins,
        [](const OrderPinRow& row, const AppRef& app) { return row.bundleID() == app.bundleID; },
        [&](const AppRef& app, std::size_t index) {
            auto* row = new OrderPinRow(model_, app, this);
            place(*row, app, index);
            return row;
        },
        place);
    // A catalogue that arrives while the picker is open shows in it; the ticks and search stay.
    if (parts.picker) {
        auto entries = model_.pinList().pickerEntries();
        // A refresh for a mere reorder usually brings the same entries, and the sheet is then left
        // alone.
        if (entries != parts.pickerEntries) {
            parts.picker->setItems(appPickerItems(entries));
            // Moved only after the sheet's items have been made from the entries.
            parts.pickerEntries = std::move(entries);
        }
    }
}

} // namespace ferrow
