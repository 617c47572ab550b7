// The Order pane over the real settings store on counted defaults, with its pin list over the
// installed apps of desktop files in a temporary data folder, driven by mouse and keyboard.
#include "Views/Settings/OrderSettingsView.h"

#include "Engine/Settings/AppListModel.h"
#include "Engine/Settings/OrderSettingsModel.h"
#include "Foundation/MainQueue.h"
#include "PalemDesign/Components/PalemSymbolButton.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Settings/PalemAppPickerSheet.h"
#include "PalemDesign/Settings/PalemSettingsNote.h"
#include "Tests/Support/Backdrop.h"
#include "Tests/Support/DesktopAppCatalogue.h"
#include "Tests/Support/FakeAppListing.h"
#include "Tests/Support/QueueDriver.h"
#include "Tests/Support/ViewModelHarness.h"
#include "Tests/Support/ViewTesting.h"
#include "Views/Settings/ChoicePicker.h"
#include "Views/Settings/OrderPinsSection.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow {
namespace {

using palem::PalemSymbolButton;
using Pins = std::vector<AppRef>;

// The width the settings window leaves its panes beside the sidebar.
constexpr int paneWidth = 520;

// The fixture installs these five in an order that is not alphabetical, so the sorted names
// expected from the picker cannot come from the order of installation.
const AppRef mail{"com.apple.mail", "Mail"};
const AppRef notes{"com.apple.Notes", "Notes"};
const AppRef draft{"org.example.Draft", "Draft"};
const AppRef terminal{"org.example.Terminal", "Terminal"};
const AppRef calendar{"org.example.Calendar", "Calendar"};
// Pinned once, no longer installed.
const AppRef gone{"org.example.Gone", "Gone & Back"};

// Handling one event may post another, so the events are processed three times. The number is
// fixed, so a widget that keeps posting events cannot hang a test.
void pump() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Holds the whole chain from the counted defaults through the settings store and the pin list to
// the pane. A test calls open() first, as the window and the pane do not exist before it; the
// helpers then find widgets by object name and drive them like a user.
class OrderPane : public ::testing::Test {
protected:
    OrderPane() {
        for (const auto& app : {mail, notes, draft, terminal, calendar})
            install(app.bundleID, app.name);
        catalogue.running = {draft.bundleID};
    }
    ~OrderPane() override {
        // The window and its deferred deletions are finished here, while the models the pane
        // refers to still exist as members.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void install(const std::string& id, const std::string& name) { catalogue.add(id, name); }

    // Shows the pane over the stored pins in a window of its own, as the settings window would
    // hold it; the catalogue it asks for on showing is loaded.
    void open(Pins pins = {}, const std::function<void(FerrowSettings&)>& more = {}) {
        // The pins are stored before the pane is built, so its first drawing already shows them. A
        // test may call open() again: the assignment to window below destroys the previous window
        // together with its pane.
        settings.update([&](FerrowSettings& s) {
            s.pins = std::move(pins);
            if (more)
                more(s);
        });
        window = std::make_unique<testing::Backdrop>();
        pane = new OrderSettingsView(*shownModel);
        window->layout()->addWidget(pane);
        // The width is fixed and the height follows the size hint, which is right only once the
        // pane is in the layout.
        window->resize(paneWidth, window->sizeHint().height());
        window->show();
        settle();
        // Reset last, after the seeding write and the first showing, so that a test counts just
        // what it causes itself.
        defaults.writes = announcements = 0;
    }
    // Widget events can put jobs on the queue, and those jobs can in turn post widget events, so
    // the queue runs between two rounds of events. After a user action, the settings and the rows
    // are compared only once this has run.
    void settle() {
        pump();
        testing::runUntilIdle(queue);
        pump();
    }

public:
    // A missing widget is recorded as a failure and null is returned, so this cannot be used to
    // check that something is absent.
    template <typename T> T* find(const QString& name) const {
        auto* found = pane->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    template <typename T> T* find(const char* name) const { return find<T>(QString(name)); }
    // The role is "up", "down" or "remove", appended to the object name of the app's row.
    PalemSymbolButton* pinButton(const AppRef& app, const char* role) const {
        return find<PalemSymbolButton>(QStringLiteral("settings.order.pin.") +
                                       QString::fromStdString(app.bundleID) + "." + role);
    }
    QWidget* pinRow(const AppRef& app) const {
        return find<QWidget>(QStringLiteral("settings.order.pin.") +
                             QString::fromStdString(app.bundleID));
    }
    // The rows as drawn from top to bottom: number and name.
    std::vector<std::string> shownRows() const {
        std::vector<std::pair<int, std::string>> rows;
        // A row is the widget named for its app that carries the two move actions.
        for (auto* shown : pane->findChildren<QWidget*>()) {
            // The row's buttons share its name prefix, so the two actions are what tells the row
            // apart from them. Rows that are hidden but not yet deleted are left out.
            if (!shown->objectName().startsWith(QStringLiteral("settings.order.pin.")) ||
                shown->actions().size() != 2 || !shown->isVisible())
                continue;
            const auto labels = shown->findChildren<palem::PanelLabel*>();
            if (labels.size() < 2)
                continue;
            // Relies on the number label being added to the row before the name label. The y
            // position is taken relative to the pane, so rows at any depth compare correctly.
            rows.push_back({shown->mapTo(pane, QPoint()).y(),
                            (labels[0]->text() + " " + labels[1]->shownText()).toStdString()});
        }
        // Children are found in an order that need not match the layout after a move. Sorting by y
        // gives the order the user sees.
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> result;
        for (auto& [y, text] : rows)
            result.push_back(std::move(text));
        return result;
    }
    void click(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // A right click's request for the widget's context menu.
    static void askForContextMenu(QWidget& widget) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, widget.rect().center(),
                                widget.mapToGlobal(widget.rect().center()));
        // sendEvent returns only when the handler has, and the callers go on with the menu still
        // up. They depend on the menu opening without an event loop of its own.
        QApplication::sendEvent(&widget, &event);
    }
    // The actions of the menu a right click on the widget opens; the menu is closed again.
    static QList<QAction*> contextMenuActions(QWidget& widget) {
        askForContextMenu(widget);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return {};
        // Copied before the menu closes. The pointers remain usable afterwards when they are the
        // row's own actions, which the test of the moves checks by comparing the two lists.
        const auto actions = menu->actions();
        menu->close();
        pump();
        return actions;
    }
    // Goes through the real button, and gives null when no sheet is open afterwards.
    palem::PalemAppPickerSheet* openPicker() {
        click(find<QPushButton>("settings.order.pinAnApp"));
        return pane->pins().picker();
    }
    // The names of the picker's rows, in order.
    static QStringList names(const palem::PalemAppPickerSheet& picker) {
        QStringList shown;
        for (const auto& item : picker.items())
            shown << item.name;
        return shown;
    }
    // Ticks or unticks the picker's row of `app` as a user would, with the mouse.
    static void toggle(palem::PalemAppPickerSheet& picker, const AppRef& app) {
        // The position among the visible items is used as the row in the list's model, so both
        // have to keep the same order.
        const auto items = picker.visibleItems();
        const auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) {
            return item.id == QString::fromStdString(app.bundleID);
        });
        ASSERT_NE(found, items.end()) << app.bundleID;
        auto* list = picker.list();
        ASSERT_NE(list, nullptr);
        const auto index = list->model()->index(int(found - items.begin()), 0);
        // Item views take their mouse events on the viewport, and visualRect is in viewport
        // coordinates. A click sent to the list itself would miss the row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        pump();
    }

protected:
    // The declaration order matters: each object is handed references to earlier ones, and reverse
    // destruction takes the users down first.
    testing::CountingUserDefaults defaults;
    SettingsStore settings{defaults};
    testing::DesktopAppCatalogue catalogue;
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    AppListModel pinList{{.settings = settings,
                          .appList = catalogue.listing(),
                          .field = &FerrowSettings::pins,
                          .mainQueue = queue}};
    OrderSettingsModel model{{.settings = settings, .pinList = pinList}};
    // The model the pane shows.
    OrderSettingsModel* shownModel = &model;
    // Declared before the subscription that increments it, so it outlives the callback.
    int announcements = 0;
    platform::AnyCancellable listening =
        settings.objectWillChange().sink([this] { ++announcements; });
    std::unique_ptr<testing::Backdrop> window;
    OrderSettingsView* pane = nullptr;
};

void pressOn(ChoicePicker* picker, Qt::Key key) {
    ASSERT_NE(picker, nullptr);
    picker->setFocus();
    QTest::keyClick(picker, key);
    pump();
}

// A picker moved to one entry from the keyboard, as a user would without opening it.
void pick(ChoicePicker* picker, int index) {
    ASSERT_NE(picker, nullptr);
    picker->setFocus();
    // Starting from Home makes the index absolute whatever entry was current: index 2 is Home,
    // Down, Down.
    QTest::keyClick(picker, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(picker, Qt::Key_Down);
    pump();
}

TEST_F(OrderPane, EachNoteFollowsItsPickerAtOnce) {
    open();
    struct Row {
        const char* picker;
        int index;
        const char* note;
        const char* text;
    };
    // Within each picker every step lands on an entry other than the one before, so a note that
    // failed to update would still show the previous text. Both sequences end on entry 0.
    const Row rows[] = {
        {"settings.order.arrange", 1, "settings.order.arrangeNote",
         "Strictly by last use. Nothing learned, nothing moved."},
        {"settings.order.arrange", 2, "settings.order.arrangeNote",
         "Your previous window, then the apps you use most."},
        {"settings.order.arrange", 0, "settings.order.arrangeNote",
         "Your previous window, then your likely next, then the rest by last use."},
        {"settings.order.firstStop", 1, "settings.order.firstStopNote",
         "A quick Alt+Tab goes where you usually go next, when Ferrow is sure."},
        {"settings.order.firstStop", 0, "settings.order.firstStopNote",
         "A quick Alt+Tab always goes back to where you just were."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.picker) + " " + std::to_string(row.index));
        pick(find<ChoicePicker>(row.picker), row.index);
        EXPECT_EQ(find<palem::PalemSettingsNote>(row.note)->text(), row.text);
    }
    // The last picks were entry 0 of each picker, so the stored values show that the choices
    // reached the settings and not only the notes.
    EXPECT_EQ(settings.current().arrange, ArrangeMode::adaptive);
    EXPECT_EQ(settings.current().firstStop, FirstStop::previousWindow);
}

TEST_F(OrderPane, PickersStoreTheirValues) {
    // Stored before the pane opens, so the "2 seconds" below proves that the picker starts from
    // the settings and not from its own first entry.
    open({}, [](FerrowSettings& s) { s.briefVisitSeconds = 2; });
    EXPECT_EQ(find<ChoicePicker>("settings.order.briefVisits")->currentText(), "2 seconds");
    EXPECT_EQ(find<ChoicePicker>("settings.order.likelyNext")->currentText(), "1 suggestion");

    // The last and the first entries, one keystroke each.
    pressOn(find<ChoicePicker>("settings.order.likelyNext"), Qt::Key_End);
    EXPECT_EQ(settings.current().likelyNextCount, 3);
    pressOn(find<ChoicePicker>("settings.order.briefVisits"), Qt::Key_Home);
    EXPECT_EQ(settings.current().briefVisitSeconds, 0);
    EXPECT_EQ(find<ChoicePicker>("settings.order.briefVisits")->currentText(), "Off");
    // One write for each of the two keystrokes; merely reading the pickers adds none.
    EXPECT_EQ(defaults.writes, 2);
}

TEST_F(OrderPane, NoPinsLeaveOnlyTheButton) {
    open();
    EXPECT_TRUE(shownRows().empty());
    EXPECT_TRUE(find<QPushButton>("settings.order.pinAnApp")->isVisible());
    EXPECT_EQ(find<QPushButton>("settings.order.pinAnApp")->text(), "Pin an App\u2026");
    EXPECT_EQ(defaults.writes, 0) << "showing the pane writes nothing";
}

// Which moves each row offers, in its buttons and its context menu alike.
TEST_F(OrderPane, MovesAreOfferedOnlyWhereTheyArePossible) {
    struct Row {
        Pins pins;
        AppRef app;
        bool up;
        bool down;
    };
    // A single pin is first and last at once, so it can move neither way. With three pins, the
    // first, the middle and the last cover the other combinations.
    const Row rows[] = {{{mail}, mail, false, false},
                        {{mail, notes, draft}, mail, false, true},
                        {{mail, notes, draft}, notes, true, true},
                        {{mail, notes, draft}, draft, true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.app.name + " of " + std::to_string(row.pins.size()));
        // Each row of the table gets a fresh window and counters set back to zero.
        open(row.pins);
        auto* up = pinButton(row.app, "up");
        auto* down = pinButton(row.app, "down");
        EXPECT_EQ(up->isEnabled(), row.up);
        EXPECT_EQ(down->isEnabled(), row.down);
        const auto actions = pinRow(row.app)->actions();
        ASSERT_EQ(actions.size(), 2);
        EXPECT_EQ(actions[0]->text(), "Move Up");
        EXPECT_EQ(actions[0]->isEnabled(), row.up);
        EXPECT_EQ(actions[1]->text(), "Move Down");
        EXPECT_EQ(actions[1]->isEnabled(), row.down);
        // Compares pointers: the menu has to offer the row's own actions, so their enabled state
        // cannot differ from what was checked above.
        EXPECT_EQ(contextMenuActions(*pinRow(row.app)), actions);
        EXPECT_EQ(up->accessibleName().toStdString(), "Move " + row.app.name + " up");
        EXPECT_EQ(down->accessibleName().toStdString(), "Move " + row.app.name + " down");
        // A disabled button takes no click: nothing moves.
        if (!row.up)
            click(up);
        if (!row.down)
            click(down);
        EXPECT_EQ(settings.current().pins, row.pins);
        EXPECT_EQ(defaults.writes, 0);
    }
}

TEST_F(OrderPane, MovingAndRemovingRenumberTheRows) {
    open({mail, notes, draft});
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"1 Mail", "2 Notes", "3 Draft"}));

    // Moving Notes down from second place swaps it with Draft, which leaves Notes last and gives
    // Draft a neighbour above.
    click(pinButton(notes, "down"));
    EXPECT_EQ(settings.current().pins, (Pins{mail, draft, notes}));
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"1 Mail", "2 Draft", "3 Notes"}));
    EXPECT_FALSE(pinButton(notes, "down")->isEnabled()) << "now last";
    EXPECT_TRUE(pinButton(draft, "up")->isEnabled());

    // Triggers the row's Move Down action, the path the context menu takes, and not the button.
    // Mail goes from first to second place.
    pinRow(mail)->actions()[1]->trigger();
    settle();
    EXPECT_EQ(settings.current().pins, (Pins{draft, mail, notes}));

    click(pinButton(mail, "remove"));
    EXPECT_EQ(settings.current().pins, (Pins{draft, notes}));
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"1 Draft", "2 Notes"}));
    // Two moves and one removal, each stored with exactly one write and announced once.
    EXPECT_EQ(defaults.writes, 3);
    EXPECT_EQ(announcements, 3);
}

// A pin removed elsewhere while its row's menu is open: the refresh drops the row and its menu.
TEST_F(OrderPane, APinRemovedWhileItsMenuIsOpenTakesTheMenuWithItsRow) {
    open({mail, notes});
    QWidget* row = pinRow(mail);
    ASSERT_NE(row, nullptr);
    bool menuWasOpen = false;
    // The timer fires while the menu is open, either in the events of settle() or in any loop
    // before it. Its lambda refers to local variables, so it has to run before the test ends; the
    // pane as context cancels it if the pane is destroyed first.
    QTimer::singleShot(0, pane, [&] {
        menuWasOpen = qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
        pinList.remove(mail);
        settle();
    });
    askForContextMenu(*row);
    settle();
    // Without this the test would also pass if no menu had ever opened.
    EXPECT_TRUE(menuWasOpen);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(settings.current().pins, (Pins{notes}));
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"1 Notes"}));
}

TEST_F(OrderPane, ThePickerOpensWithThePinsTickedAndDoneAppendsByName) {
    open({notes});
    auto* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // The selection holds identifiers, not names, so two apps of the same name stay distinct.
    EXPECT_EQ(picker->selection(), QSet<QString>{QString::fromStdString(notes.bundleID)});
    EXPECT_EQ(names(*picker), (QStringList{"Calendar", "Draft", "Mail", "Notes", "Terminal"}));

    // Ticked in reverse alphabetical order, so that the stored result can tell sorting by name
    // from the order of the clicks.
    toggle(*picker, terminal);
    toggle(*picker, calendar);
    EXPECT_EQ(defaults.writes, 0) << "only Done changes anything";
    ASSERT_NE(picker->doneButton(), nullptr);
    click(picker->doneButton());
    // The existing pin keeps its place and the new ones follow it sorted by name: Calendar before
    // Terminal, although Terminal was ticked first.
    EXPECT_EQ(settings.current().pins, (Pins{notes, calendar, terminal}));
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"1 Notes", "2 Calendar", "3 Terminal"}));
    EXPECT_EQ(pane->pins().picker(), nullptr);
    // Both new pins are stored in one update, so listeners hear of them once.
    EXPECT_EQ(announcements, 1);
}

// The pane over installed apps that are listed only when the test answers the scan.
class OrderPaneWithLateScan : public OrderPane {
protected:
    OrderPaneWithLateScan() {
        // Set before open() shows the pane, so the scan that showing starts is held back. Pointing
        // shownModel at the late model here makes the inherited open() build the pane over it.
        listing.answersAtOnce = false;
        shownModel = &lateModel;
    }
    // The window belongs to the base class, whose destructor runs only after the members below are
    // gone. It is closed here so that the pane does not outlive the late model it refers to.
    ~OrderPaneWithLateScan() override { window.reset(); }

    testing::FakeAppListing listing;
    // A second pin list over the same settings and the same field as the base's, differing only in
    // where the installed apps come from.
    AppListModel latePinList{{.settings = settings,
                              .appList = listing,
                              .field = &FerrowSettings::pins,
                              .mainQueue = queue}};
    OrderSettingsModel lateModel{{.settings = settings, .pinList = latePinList}};
};

// Opened before the installed apps are listed, the picker fills when they are, its ticks kept,
// and Done pins over the apps it then shows.
TEST_F(OrderPaneWithLateScan, ThePickerFillsWhenTheInstalledAppsAnswer) {
    open({notes});
    // Showing the pane has asked for the apps exactly once, and the request is still open.
    ASSERT_EQ(listing.pendingCount(), 1u);
    auto* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(names(*picker), QStringList{"Notes"}) << "only the pins until the scan answers";

    listing.answer(0, {{mail}, {notes}, {draft, true}, {terminal}, {calendar}});
    settle();
    // Compares the pointer, so a sheet that was closed and opened anew with the same contents
    // would fail.
    ASSERT_EQ(pane->pins().picker(), picker) << "the same sheet stays open";
    EXPECT_EQ(names(*picker), (QStringList{"Calendar", "Draft", "Mail", "Notes", "Terminal"}));
    // The answer replaces the list of apps but must not touch the ticks, here the one pin that was
    // set on opening.
    EXPECT_EQ(picker->selection(), QSet<QString>{QString::fromStdString(notes.bundleID)});

    toggle(*picker, terminal);
    toggle(*picker, calendar);
    click(picker->doneButton());
    EXPECT_EQ(settings.current().pins, (Pins{notes, calendar, terminal}));
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"1 Notes", "2 Calendar", "3 Terminal"}));
}

TEST_F(OrderPane, DoneWithoutAChangeAndAnyOtherWayOutPersistNothing) {
    open({mail, notes});
    auto* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker->doneButton(), nullptr);
    click(picker->doneButton());
    // Done with the same ticks gives the same pins, and no write or announcement may follow from
    // it.
    EXPECT_EQ(defaults.writes, 0);
    EXPECT_EQ(announcements, 0);

    picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // Unticks Mail, so that Escape has a real change to throw away.
    toggle(*picker, mail);
    QTest::keyClick(picker, Qt::Key_Escape);
    settle();
    EXPECT_EQ(settings.current().pins, (Pins{mail, notes}));
    EXPECT_EQ(defaults.writes, 0);

    // The pointer is fetched again after each opening, as the earlier sheet has been closed.
    picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selection().size(), 2) << "the ticks start afresh from the pins";
}

// Names come from desktop files and the stored record: plain text on one line, no mnemonic.
TEST_F(OrderPane, AppNamesShowAsPlainTextAndAnUninstalledPinKeepsItsStoredName) {
    const AppRef markup{"org.example.Markup", "<b>Bold</b>"};
    const AppRef twoLines{"org.example.Lines", "Two\nLines"};
    // Only this one is installed. The other two names can come just from the stored pins, so both
    // sources of names are covered.
    install(markup.bundleID, markup.name);
    open({gone, markup, twoLines});
    // The ampersand is neither swallowed as a mnemonic nor doubled, the tags show as typed, and
    // the line break becomes a space.
    EXPECT_EQ(shownRows(),
              (std::vector<std::string>{"1 Gone & Back", "2 <b>Bold</b>", "3 Two Lines"}));
    for (auto* label : pane->findChildren<palem::PanelLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text();
    EXPECT_EQ(pinButton(gone, "remove")->accessibleName(), "Remove Gone & Back");
    EXPECT_EQ(pinButton(twoLines, "up")->accessibleName(), "Move Two Lines up");

    auto* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // Records that the item was found, since the checks inside the loop would pass unnoticed if it
    // were missing.
    bool listed = false;
    for (const auto& item : picker->items())
        if (item.id == QString::fromStdString(gone.bundleID)) {
            listed = true;
            EXPECT_EQ(item.name, "Gone & Back");
            EXPECT_FALSE(item.isRunning);
        }
    EXPECT_TRUE(listed) << "a pin no longer installed is still offered, ticked";
    EXPECT_TRUE(picker->selection().contains(QString::fromStdString(gone.bundleID)));
}

// The row's remove button of an app unpinned elsewhere meanwhile, and moves past the ends.
TEST_F(OrderPane, StaleRemovalsAndImpossibleMovesAnnounceNothing) {
    open({mail, notes});
    // The offset is -1 for up and +1 for down. The first pin cannot go up, the last cannot go
    // down, and Terminal is not pinned at all, so none of these calls changes anything.
    model.movePin(mail, -1);
    model.movePin(notes, +1);
    model.movePin(terminal, +1);
    // Removing an app that is not pinned has to leave the list alone without storing it again.
    pinList.remove(terminal);
    settle();
    EXPECT_EQ(announcements, 0);
    EXPECT_EQ(defaults.writes, 0);
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"1 Mail", "2 Notes"}));
}

TEST_F(OrderPane, ShowingThePaneLoadsTheInstalledApps) {
    open();
    EXPECT_EQ(pinList.catalog().size(), 5u);
    // Added after the first listing, so it can appear only if the next showing scans again.
    install("org.example.Later", "Later");
    pane->hide();
    pane->show();
    settle();
    // The five apps of the fixture and the one just added: 5 + 1 = 6.
    EXPECT_EQ(pinList.catalog().size(), 6u) << "each showing lists the apps again";
    EXPECT_EQ(defaults.writes, 0);
}

TEST_F(OrderPane, Screenshots) {
    open({mail, notes, draft}, [](FerrowSettings& s) { s.briefVisitSeconds = 1; });
    // A focus frame would otherwise show in the images and depend on which widget happened to take
    // the focus on opening.
    if (auto* focused = QApplication::focusWidget())
        focused->clearFocus();
    EXPECT_TRUE(testing::saveLightAndDark(*window, QStringLiteral("OrderSettingsView"),
                                          QStringLiteral("threePins"),
                                          [](palem::AppearanceKind) { pump(); }));
}

} // namespace
} // namespace ferrow
