// The Windows pane as the application shows it: the delegate over the simulated desktop, its own
// routing, and its settings store over a preferences file; the installed apps are desktop files
// in a data folder of the test's own. The controls are driven by mouse and keyboard.
#include "Views/Settings/WindowsSettingsView.h"

#include "Engine/Settings/AppListModel.h"
#include "Engine/Settings/WindowsSettingsModel.h"
#include "Foundation/FileSystem.h"
#include "PalemDesign/Components/PalemToggle.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Settings/PalemAppPickerSheet.h"
#include "PalemDesign/Settings/PalemSettingsNote.h"
#include "PalemDesign/Settings/PalemSettingsShell.h"
#include "Tests/Support/Backdrop.h"
#include "Tests/Support/DesktopAppCatalogue.h"
#include "Tests/Support/SettingsPaneControls.h"
#include "Tests/Support/ViewTesting.h"
#include "Tests/Views/App/AppDelegateScene.h"
#include "Views/Settings/AddAppChip.h"
#include "Views/Settings/AppChip.h"
#include "Views/Settings/AppChipFlow.h"
#include "Views/Settings/AppChipsView.h"
#include "Views/Settings/ChoicePicker.h"
#include "Views/Settings/SettingsModels.h"
#include "Views/Settings/SettingsTitledRow.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/Shared/AccentTint.h"
#include "Views/Shared/AppRouter.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace ferrow {
namespace {

using palem::AppearanceKind;

// The width the settings window leaves its panes beside the sidebar.
constexpr int paneWidth = 520;

// Deferred deletions are sent by hand, since processEvents alone leaves them waiting when no event
// loop is running. They go first, so an object handed to deleteLater during the rounds below is
// destroyed by the next pump, not by this one.
void pump() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // One round is not enough, because handling an event often posts another: showing a widget or
    // adding a chip posts a layout request, which in turn posts a repaint.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// One desktop file of the catalogue: its id (the file name without ".desktop") and its Name.
struct DesktopFile {
    std::string id;
    std::string name;
};

// Wraps onto a second line at the pane's width, in the order the catalogue sorts them.
const std::vector<DesktopFile> desktopFiles{
    {"org.example.Draft", "Draft"},
    {"org.gnome.Calculator", "Calculator"},
    {"org.gnome.Calendar", "Calendar"},
    {"org.gnome.Nautilus", "Files"},
    {"firefox", "Firefox"},
    {"org.gnome.TextEditor", "Text Editor"},
    {"org.gnome.Terminal", "Terminal"},
    {"org.videolan.VLC", "VLC media player"},
    {"org.example.Markup", "<b>Tools</b> & Co"},
};

// Cases call open(), with an edit of the stored settings if they need one, then reach the controls
// by object name through find() and compare the pane with the live store and the preferences file.
// Until open() has run, pane, model, neverShow and window are null.
class WindowsPane : public testing::AppDelegateScene {
protected:
    // Only prepares what the launch needs. Nothing runs yet, so a case can still put its own
    // settings into the defaults through open() before the application reads them.
    WindowsPane() {
        auto fileDefaults =
            std::make_unique<platform::FileUserDefaults>(file, std::chrono::milliseconds(0));
        // Taken before the move below, which leaves fileDefaults null. The pointer does not own
        // the object: it stays good while defaults holds it, and keeps the concrete type that
        // storedInFile() passes on.
        domain = fileDefaults.get();
        defaults = std::move(fileDefaults);
        storeOnboarded(true);
        usesOwnRouting = true;
        for (const auto& app : desktopFiles)
            installed.add(app.id, app.name);
        // The picker cases rely on this: Draft must show as running there, while a stored app that
        // is not installed must not.
        installed.running = {"org.example.Draft"};
    }
    // Users go before what they use: the window owns the pane, the pane works on the model, the
    // model on the never-show list, and the list on the settings of the launched application.
    // Resetting delegate earlier would leave the list and the model referring to a store that is
    // gone.
    ~WindowsPane() override {
        window.reset();
        model.reset();
        neverShow.reset();
        delegate.reset();
        // Whatever the resets handed to deleteLater is destroyed here, while the catalogue, the
        // defaults and the test's folder still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Launches the application and shows the pane as the settings window holds it, over the
    // application's store and a never-show list over the desktop files of a data folder of the
    // test's own, where "Draft" runs. Scans run at once; their answers come back through the
    // main queue.
    void open(const std::function<void(FerrowSettings&)>& stored = {}) {
        // An empty function, the default, stores nothing. The write goes in before launch, so the
        // application starts with these values and a listener added after open() does not count
        // it. The store lives only in this block and is gone when the application starts.
        if (stored) {
            SettingsStore store(*defaults);
            store.update(stored);
        }
        launch();
        settle();
        // Comes after launch(), since settings() is the running application's store. The field
        // pointer picks the member of FerrowSettings that this list edits, and the harness's queue
        // is the one that pump() settles, so scan answers have arrived by the time open() returns.
        neverShow = std::make_unique<AppListModel>(
            AppListModel::Dependencies{.settings = settings(),
                                       .appList = installed.listing(),
                                       .field = &FerrowSettings::neverShow,
                                       .mainQueue = harness.queue});
        // Works on the list made just above instead of one of its own, so a chip removed in the
        // pane and a check against neverShow concern the same object. That list must outlive the
        // model.
        model = std::make_unique<WindowsSettingsModel>(
            WindowsSettingsModel::Dependencies{.settings = settings(), .neverShow = *neverShow});
        window = std::make_unique<testing::Backdrop>();
        // Ownership passes to the window when its layout takes the pane. The member is a plain
        // pointer for lookups and must not be used once the window is reset.
        pane = new WindowsSettingsView(*model);
        window->layout()->addWidget(pane);
        // The height is only a first guess here. Wrapped texts and chip lines settle once the pane
        // is shown at its final width, so the right height can be asked for only after the pump.
        window->resize(paneWidth, window->sizeHint().height());
        window->show();
        pump();
        // As the settings window's scroll area does, once the chips and the wrapped texts are in.
        window->resize(paneWidth, window->heightForWidth(paneWidth));
        pump();
    }

    // The pump of the application's main queue and of Qt's loop, until both are idle.
    void pump() {
        // The two queues feed each other: a scan answer on the main queue makes widgets, and a
        // widget event can put new work on the main queue. Settling each once would leave the
        // later half undone, so they take turns.
        for (int i = 0; i < 3; ++i) {
            settle();
            // The qualified name is needed. A plain pump() would find this member first and call
            // itself without end.
            ferrow::pump();
        }
    }

public:
    // Public because the parameter tables below use free functions that reach the fixture from
    // outside. A missing control is recorded as a failure with its name and null is returned; the
    // test goes on, so callers that can do without the control check the pointer.
    template <typename T> T* find(const QString& name) const {
        auto* found = pane->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    template <typename T> T* find(const char* name) const {
        return find<T>(QString::fromUtf8(name));
    }
    // Reads the text anew at each call, so the same call before and after an action shows whether
    // the note followed. With no such note the result is an empty string, on top of the failure
    // from find().
    QString note(const char* name) const {
        auto* shown = find<palem::PalemSettingsNote>(name);
        return shown ? shown->text() : QString();
    }
    // The caption belongs to the row, not to the switch, so it is reached through the switch's
    // direct parent. If a layout change put another widget between the two, the cast would give
    // null and the caption would read as empty.
    QString caption(const char* toggle) const {
        auto* row = qobject_cast<SettingsTitledRow*>(find<QWidget>(toggle)->parentWidget());
        return row ? row->caption() : QString();
    }

protected:
    // The settings record as the preferences file holds it now.
    nlohmann::json storedInFile() const { return testing::storedSettings(*domain, file); }
    // The bundle identifiers of the stored never-show list, in order.
    std::vector<std::string> neverShownInFile() const {
        // The order is kept as stored, because the cases check that new apps go to the end and
        // that a removal leaves the others in place.
        std::vector<std::string> ids;
        // Held in a local so the array lives through the loop. Looping straight over
        // storedInFile()["neverShow"] would walk a reference into a temporary that is already
        // destroyed.
        const auto record = storedInFile();
        for (const auto& app : record["neverShow"])
            ids.push_back(app["bundleID"].get<std::string>());
        return ids;
    }

    // Member initialisers run before the constructor's body, so the path is ready when the
    // defaults are made there.
    std::filesystem::path file = directory / "config" / "com.ferrow.app" / "defaults.json";
    platform::FileUserDefaults* domain = nullptr;
    testing::DesktopAppCatalogue installed;
    // These three are declared in the order they depend on one another. Members are destroyed in
    // reverse, which matches the order the destructor spells out.
    std::unique_ptr<AppListModel> neverShow;
    std::unique_ptr<WindowsSettingsModel> model;
    std::unique_ptr<testing::Backdrop> window;
    WindowsSettingsView* pane = nullptr;
};

// The settings window builds the pane for its section over the window's own models.
TEST_F(WindowsPane, TheSettingsWindowShowsThePaneAtTheWindowsSection) {
    // Launches without open(), because here the application builds the pane itself. The fixture's
    // own pane stays null, so find() cannot be used and the lookups below start from the window's
    // pane.
    launch();
    settle();
    delegate->router().openSettings(SettingsSection::windows);
    ferrow::pump();
    // The cast does no check of its own. It holds because the constructor sets usesOwnRouting,
    // which makes the application route through its AppRouter.
    auto* settingsWindow = static_cast<AppRouter&>(delegate->router()).settingsView();
    ASSERT_NE(settingsWindow, nullptr);
    auto* shown = qobject_cast<WindowsSettingsView*>(settingsWindow->shell().pane());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->objectName(), "settings.windows");
    // Addresses are compared, not contents: two lists with the same apps would look alike here but
    // drift apart at the first edit made through either.
    EXPECT_EQ(&settingsWindow->models().windows().neverShow(),
              &settingsWindow->models().neverShowList());
    EXPECT_NE(shown->findChild<AppChipsView*>(), nullptr);
    // The scroll area gives the pane the height its wrapped captions and notes need.
    for (auto* label : shown->findChildren<QLabel*>()) {
        // Hidden labels are left out because a layout gives them no size, and heightForWidth says
        // something useful only for a label that wraps. The check is for at least that height,
        // since a layout may give a label more room than it needs.
        if (label->wordWrap() && label->isVisible()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text();
        }
    }
}

using testing::clickToggle;
using testing::pickLast;

// One control of the pane, driven as a user would: the field it must write, and the text under
// or beside it that must follow (none where the text is fixed).
struct ControlRow {
    // Serves as the test's name in GoogleTest too, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    std::function<void(WindowsPane&)> act;
    // The key in the stored record, which need not match the control's name: the control
    // "minimised" writes "showMinimized".
    const char* key;
    // The value expected after the action, so it has to differ from the one the application starts
    // with. Otherwise the control would have nothing to write and the announcement count would be
    // zero.
    nlohmann::json value;
    // Left empty for a control whose text is fixed; the test then skips both text checks and never
    // reads before and after.
    std::function<QString(const WindowsPane&)> text = {};
    const char* before = "";
    const char* after = "";
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failures. Without it
// the row would be dumped as raw bytes.
void PrintTo(const ControlRow& row, std::ostream* out) {
    *out << row.name;
}

// WithParamInterface is added to the fixture because TestWithParam would bring in a second
// testing::Test base. The leading :: matters: inside ferrow, plain testing means the project's own
// ferrow::testing.
class WindowsControlTest : public WindowsPane, public ::testing::WithParamInterface<ControlRow> {};

TEST_P(WindowsControlTest, WritesItsFieldInTheStoreAndThePreferencesFileAndItsTextFollows) {
    const auto& row = GetParam();
    open();
    if (row.text) {
        EXPECT_EQ(row.text(*this), QString::fromUtf8(row.before));
    }
    // Counted from after open(), so what the launch stores is left out. Exactly one announcement
    // is expected: none would mean the control wrote nothing, two that it wrote twice or that the
    // pane's refresh wrote the value back.
    int announcements = 0;
    auto listening = settings().objectWillChange().sink([&] { ++announcements; });
    row.act(*this);
    EXPECT_EQ(storedInFile()[row.key], row.value);
    EXPECT_EQ(announcements, 1);
    if (row.text) {
        EXPECT_EQ(row.text(*this), QString::fromUtf8(row.after));
    }
}

// The table is built before a fixture exists, so the control can be looked up only when the
// returned function is called with one. It captures just the pointer, which is fine for the string
// literals used below but not for a temporary string.
std::function<void(WindowsPane&)> picksLast(const char* name) {
    return [name](WindowsPane& p) { pickLast(p.find<ChoicePicker>(name)); };
}
// One click flips the switch, so the expected value tells where it started: "minimised" ends at
// false and therefore starts switched on, while "windowlessApps" ends at true and starts off.
std::function<void(WindowsPane&)> clicks(const char* name) {
    return [name](WindowsPane& p) { clickToggle(p.find<palem::PalemToggle>(name)); };
}
// The note is read at call time, which lets one function serve for both the text before the action
// and the text after it.
std::function<QString(const WindowsPane&)> noteOf(const char* name) {
    return [name](const WindowsPane& p) { return p.note(name); };
}

// The picker rows choose the last entry, so their values depend on the order of the entries. For
// "spaces" the last is "This Space", stored as "currentSpace", and the note must change from every
// desktop to the current one. An entry added at the end of a picker changes what its row has to
// expect.
INSTANTIATE_TEST_SUITE_P(
    Controls, WindowsControlTest,
    ::testing::Values(
        ControlRow{"spaces", picksLast("settings.windows.spaces"), "spaces", "currentSpace",
                   noteOf("settings.windows.spacesNote"),
                   "Windows on every desktop, and those in full screen.",
                   "Only windows on the desktop you are on."},
        ControlRow{"displays", picksLast("settings.windows.displays"), "displays", "pointerDisplay",
                   noteOf("settings.windows.displaysNote"), "Windows on every display.",
                   "Only windows on the display the pointer is on."},
        ControlRow{"minimised", clicks("settings.windows.minimised"), "showMinimized", false},
        ControlRow{"hiddenApps", clicks("settings.windows.hiddenApps"), "showHiddenApps", false},
        ControlRow{"windowlessApps", clicks("settings.windows.windowlessApps"),
                   "showWindowlessApps", true},
        ControlRow{
            "focusOnlyChosen", clicks("settings.windows.focusOnlyChosen"), "focusOnlyChosenWindow",
            false,
            [](const WindowsPane& p) { return p.caption("settings.windows.focusOnlyChosen"); },
            "The app\u2019s other windows stay where they are.",
            "All of the app\u2019s windows come forward, as with the desktop\u2019s own "
            "switcher."},
        ControlRow{"panelDisplay", picksLast("settings.windows.panelDisplay"), "panelDisplay",
                   "allDisplays", noteOf("settings.windows.panelDisplayNote"),
                   "The switcher opens on the display the pointer is on.",
                   "The switcher opens on every display at once."}),
    [](const auto& info) { return std::string(info.param.name); });

// The caption comes back when the switch is turned on again, and the switch keeps its place.
TEST_F(WindowsPane, TheFocusSwitchsCaptionFollowsItBothWays) {
    open();
    auto* toggle = find<palem::PalemToggle>("settings.windows.focusOnlyChosen");
    // Read before the first click and used twice: the caption must leave this text when the switch
    // goes off and return to exactly this text when it goes on again. The exact wordings are
    // checked in the control table.
    const QString on = caption("settings.windows.focusOnlyChosen");
    clickToggle(toggle);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_NE(caption("settings.windows.focusOnlyChosen"), on);
    clickToggle(toggle);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(caption("settings.windows.focusOnlyChosen"), on);
    // The same pointer as before the clicks shows that the row changed only its caption. A rebuilt
    // switch would lose keyboard focus in the middle of its own click.
    EXPECT_EQ(find<palem::PalemToggle>("settings.windows.focusOnlyChosen"), toggle);
    EXPECT_EQ(storedInFile()["focusOnlyChosenWindow"], true);
}

// The status menu or another window stores a value while the pane is open: the pane shows it,
// with the same controls, and writes nothing back.
TEST_F(WindowsPane, AChangeMadeElsewhereUpdatesThePickersSwitchesAndNotes) {
    open();
    // Two controls are looked up before the change and read again after it, so the checks see the
    // widgets that were on screen all along and not replacements.
    auto* panel = find<ChoicePicker>("settings.windows.panelDisplay");
    auto* minimised = find<palem::PalemToggle>("settings.windows.minimised");
    int announcements = 0;
    auto listening = settings().objectWillChange().sink([&] { ++announcements; });
    // Four fields change in one update, which is announced once. The final count of one is this
    // update itself; a picker or switch that stored its refreshed value again would add to it.
    settings().update([](FerrowSettings& s) {
        s.panelDisplay = PanelDisplay::mainDisplay;
        s.spaces = SpacesScope::currentSpace;
        s.showMinimized = false;
        s.focusOnlyChosenWindow = false;
    });
    pump();
    EXPECT_EQ(panel->currentText(), "Main display");
    EXPECT_EQ(note("settings.windows.panelDisplayNote"),
              "The switcher always opens on the main display.");
    EXPECT_EQ(find<ChoicePicker>("settings.windows.spaces")->currentText(), "This Space");
    EXPECT_EQ(note("settings.windows.spacesNote"), "Only windows on the desktop you are on.");
    EXPECT_FALSE(minimised->isChecked());
    EXPECT_FALSE(find<palem::PalemToggle>("settings.windows.focusOnlyChosen")->isChecked());
    EXPECT_EQ(find<ChoicePicker>("settings.windows.panelDisplay"), panel) << "the same controls";
    EXPECT_EQ(announcements, 1) << "a refresh writes nothing back";
}

// Starts with the last entry already stored, so pickLast chooses what is selected. The value is
// put in by open(), before the listener exists, which leaves zero as the right count.
TEST_F(WindowsPane, ReChoosingTheSelectedEntryWritesNothing) {
    open([](FerrowSettings& s) { s.panelDisplay = PanelDisplay::allDisplays; });
    auto* panel = find<ChoicePicker>("settings.windows.panelDisplay");
    ASSERT_EQ(panel->currentText(), "Every display");
    int announcements = 0;
    auto listening = settings().objectWillChange().sink([&] { ++announcements; });
    pickLast(panel);
    // QComboBox emits activated for a user's choice even when the index stays the same. Sending it
    // by hand makes sure that the pane's handler meets that case, whatever pickLast itself sets
    // off.
    emit panel->activated(panel->currentIndex());
    pump();
    EXPECT_EQ(announcements, 0);
}

// Each switch hides its label but is spoken by its row's title.
TEST_F(WindowsPane, EachSwitchIsLabelledByItsRowTitle) {
    open();
    struct Row {
        const char* id;
        const char* label;
    };
    // The ids are the same object names the control table uses, and the labels are the row titles
    // as shown. SCOPED_TRACE adds the id to each failure, since all four rows pass through the
    // same lines.
    const Row rows[] = {
        {"settings.windows.minimised", "Minimised windows"},
        {"settings.windows.hiddenApps", "Windows of hidden apps"},
        {"settings.windows.windowlessApps", "Apps with no open windows"},
        {"settings.windows.focusOnlyChosen", "Bring forward only the window you chose"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        auto* toggle = find<palem::PalemToggle>(row.id);
        ASSERT_NE(toggle, nullptr);
        EXPECT_TRUE(toggle->isLabelHidden());
        EXPECT_EQ(toggle->text(), QString::fromUtf8(row.label));
        // Works out what a screen reader would say. Qt speaks a button's accessible name if it has
        // one and otherwise its text, so a switch may carry its title in either and still pass.
        EXPECT_EQ(toggle->accessibleName().isEmpty() ? toggle->text() : toggle->accessibleName(),
                  QString::fromUtf8(row.label));
    }
}

// Every text the pane shows, as a Linux desktop words it.
TEST_F(WindowsPane, TextsAreWordedForThisDesktop) {
    open();
    // Taken once and searched twice: first for each wording that must be there, then for words
    // that must not. The first search allows further texts, so a new note does not break it.
    const QStringList texts = testing::shownTexts(*pane);
    for (const char* expected :
         {"Show", "Windows from", "All Spaces", "This Space", "Displays", "All displays",
          "Display with the pointer", "Minimised windows",
          "Windows minimised to the taskbar are listed, and come back when chosen.",
          "Windows of hidden apps",
          "Windows of hidden apps are listed. Choosing one shows the app again.",
          "Apps with no open windows",
          "Running apps with no window are listed last. Choosing one brings the app forward.",
          "When Switching", "Bring forward only the window you chose",
          "The app\u2019s other windows stay where they are.", "Show the switcher on",
          "Main display", "Every display"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    // Searches inside each text, with upper and lower case kept apart, so a word counts even in
    // the middle of a sentence. The three escapes are the symbols of the Mac's Command, Option and
    // Control keys.
    for (const QString& text : texts)
        for (const char* foreign : {"Mac", "Dock", "menu bar", "\u2318", "\u2325", "\u2303"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(foreign))) << text;
}

TEST_F(WindowsPane, Screenshots) {
    open();
    // A focus ring on whichever control took the focus at opening would otherwise end up in the
    // picture.
    if (auto* focused = QApplication::focusWidget())
        focused->clearFocus();
    EXPECT_TRUE(testing::saveLightAndDark(*window, QStringLiteral("WindowsSettingsView"), {},
                                          [&](AppearanceKind) {
                                              // Tinting is done in the callback, with the
                                              // appearance already chosen, and not once in
                                              // advance. The pump after it lets the new colours
                                              // reach the widgets before the picture is taken.
                                              tintWithProductAccent(*window);
                                              pump();
                                          }));
}

AppRef stored(const char* bundleID, const char* name) {
    return AppRef{bundleID, name};
}

// Adds the handling of the chips and the picker sheet. The helpers look everything up at each
// call, because an edit of the list can replace chips and the sheet exists only while it is open.
class NeverShowPane : public WindowsPane {
protected:
    // Dereferences the result without a check, so it may be called only after open() has built the
    // pane.
    AppChipsView& chips() const { return *pane->findChild<AppChipsView*>(); }
    // Follows the order in which the flow lays the chips out, which lets one comparison cover both
    // the content and the order.
    std::vector<std::string> chipIDs() const {
        std::vector<std::string> ids;
        for (const auto& app : chips().flow().apps())
            ids.push_back(app.bundleID);
        return ids;
    }
    // A chip's object name is a fixed prefix followed by its bundle identifier. A missing chip
    // counts as a failure through find(), so this is not the way to check that a chip is gone.
    AppChip* chip(const char* bundleID) const {
        return find<AppChip>(QStringLiteral("settings.windows.neverShow.chip.") +
                             QString::fromUtf8(bundleID));
    }
    // Goes through the add chip as a user would. The pump lets the catalogue's answer arrive and
    // fill the rows before the sheet is returned; null means that the chip was missing or that no
    // sheet opened.
    palem::PalemAppPickerSheet* openPicker() {
        auto* add = find<AddAppChip>("settings.windows.neverShow.add");
        if (!add)
            return nullptr;
        QTest::mouseClick(add, Qt::LeftButton);
        pump();
        return chips().picker();
    }
    // Ticks or unticks one row as a user would, by clicking it.
    static void click(palem::PalemAppPickerSheet& sheet, const char* bundleID) {
        // The position in visibleItems() is used as the row in the list, so it counts only what
        // the sheet shows now. Read anew for each click, as an earlier one may have changed the
        // list.
        const auto shown = sheet.visibleItems();
        for (std::size_t row = 0; row < shown.size(); ++row) {
            if (shown[row].id != QString::fromUtf8(bundleID))
                continue;
            auto* list = sheet.list();
            // visualRect gives viewport coordinates, so the click has to be sent to the viewport.
            // Sent to the list itself it would be off by the frame and would miss the widget that
            // handles the mouse.
            const QRect rect = list->visualRect(list->model()->index(int(row), 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
            return;
        }
        ADD_FAILURE() << bundleID << " is not in the picker";
    }
};

TEST_F(NeverShowPane, AnEmptyListShowsOnlyTheAddChipAndTheFooter) {
    open();
    EXPECT_TRUE(chipIDs().empty());
    EXPECT_TRUE(pane->findChildren<AppChip*>().isEmpty());
    auto* add = find<AddAppChip>("settings.windows.neverShow.add");
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isVisible());
    EXPECT_EQ(add->pos(), QPoint(0, 0)) << "the add chip starts the flow";
    bool footer = false;
    // The pane has other notes as well, so this one is searched for by its text. Finding it on any
    // of them is enough.
    for (auto* note : pane->findChildren<palem::PalemSettingsNote*>())
        footer =
            footer || note->text() == "These apps and their windows never appear in the switcher.";
    EXPECT_TRUE(footer);
}

// Ticking an app and pressing Done adds its chip at the end and stores it; the picker opens
// with the list ticked, and leaving it any other way changes nothing.
TEST_F(NeverShowPane, ThePickersDoneShowsTheNewChipAndOnlyDoneWrites) {
    // One app is stored to begin with, so the sheet must open with a tick already set, and the app
    // added later has something to come after.
    open([](FerrowSettings& s) { s.neverShow = {stored("org.gnome.Nautilus", "Files")}; });
    auto* sheet = openPicker();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->selection(), QSet<QString>{QStringLiteral("org.gnome.Nautilus")});
    // As plain text the marked-up name starts with "<" and comes ahead of Calculator. Were it
    // taken as markup, it would sort as "Tools & Co", after Text Editor, and would not be first.
    QStringList names;
    for (const auto& item : sheet->items())
        names << item.name;
    EXPECT_EQ(names.first(), "<b>Tools</b> & Co") << "sorted by name, as plain text";
    EXPECT_TRUE(names.contains("Calculator"));
    click(*sheet, "org.gnome.Calculator");
    // The file is read between the tick and Done, which shows that the sheet works on a selection
    // of its own until Done hands it over.
    EXPECT_EQ(neverShownInFile(), std::vector<std::string>{"org.gnome.Nautilus"})
        << "ticking alone writes nothing";
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    pump();
    EXPECT_EQ(chips().picker(), nullptr);
    // Calculator sorts before Files but comes second here: the list keeps the order in which apps
    // were added, not the picker's sorting.
    EXPECT_EQ(chipIDs(), (std::vector<std::string>{"org.gnome.Nautilus", "org.gnome.Calculator"}));
    EXPECT_EQ(neverShownInFile(),
              (std::vector<std::string>{"org.gnome.Nautilus", "org.gnome.Calculator"}));
    ASSERT_NE(chip("org.gnome.Calculator"), nullptr);
    EXPECT_EQ(chip("org.gnome.Calculator")->app().name, "Calculator");

    // The first sheet is gone after Done, so a new one is opened. One app is unticked and another
    // ticked before Escape, so both a removal and an addition have to be dropped.
    sheet = openPicker();
    ASSERT_NE(sheet, nullptr);
    click(*sheet, "org.gnome.Nautilus");
    click(*sheet, "firefox");
    QTest::keyClick(sheet, Qt::Key_Escape);
    pump();
    EXPECT_EQ(chips().picker(), nullptr);
    EXPECT_EQ(chipIDs(), (std::vector<std::string>{"org.gnome.Nautilus", "org.gnome.Calculator"}));
    EXPECT_EQ(neverShownInFile(),
              (std::vector<std::string>{"org.gnome.Nautilus", "org.gnome.Calculator"}));
}

// The chip's own way to ask for its removal, as the user takes it.
struct RemovalRow {
    // Also the name of the test in GoogleTest, so it must be unique and may hold no spaces.
    const char* name;
    std::function<void(AppChip&)> remove;
};

void PrintTo(const RemovalRow& row, std::ostream* out) {
    *out << row.name;
}

// Runs the chip's context menu and picks its action with the given text.
void pickFromContextMenu(AppChip& chip, const QString& text) {
    // Set only when an action with exactly this text was found. If no menu opens or the wording
    // differs it stays false, and the last line reports the text that was looked for.
    bool picked = false;
    const auto pick = [&] {
        // Null when no popup is open, for instance if the chip ignores the event. Returning then
        // leaves the failure to the check at the end.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (auto* action : menu->actions()) {
            if (action->text() == text) {
                picked = true;
                // An ampersand in an app's name would underline a letter and become a shortcut. A
                // doubled one stands for the character itself, so "&& Co" has no mnemonic and
                // passes, while a single "&" before a letter would not.
                EXPECT_TRUE(QKeySequence::mnemonic(text).isEmpty()) << text;
                action->trigger();
            }
        }
        // Triggering an action from code does not close its menu. Left open, a menu with an event
        // loop of its own would keep the test from going on.
        menu->close();
    };
    // Queued before the event is sent, because a menu that runs its own event loop returns from
    // sendEvent only once it is closed. With the chip as the timer's context, the call is dropped
    // if the chip goes first.
    QTimer::singleShot(0, &chip, pick);
    QContextMenuEvent event(QContextMenuEvent::Mouse, chip.rect().center(),
                            chip.mapToGlobal(chip.rect().center()));
    QApplication::sendEvent(&chip, &event);
    // Uses the free function, which also destroys widgets waiting for deletion. The chosen action
    // may have removed the chip, so the chip is not touched from here on.
    pump();
    EXPECT_TRUE(picked) << text;
}

class NeverShowRemoval : public NeverShowPane, public ::testing::WithParamInterface<RemovalRow> {};

TEST_P(NeverShowRemoval, RemovesThatChipAndKeepsTheOthersInOrder) {
    // The app to be removed stands in the middle, so the test sees a neighbour on each side: one
    // must stay where it is and the other must close the gap.
    open([](FerrowSettings& s) {
        s.neverShow = {stored("org.gnome.Nautilus", "Files"),
                       stored("org.gnome.Terminal", "Terminal"), stored("firefox", "Firefox")};
    });
    auto* terminal = chip("org.gnome.Terminal");
    ASSERT_NE(terminal, nullptr);
    // Remembered as a number, because the chip itself is gone by the time the position is
    // compared.
    const int terminalX = terminal->x();
    GetParam().remove(*terminal);
    pump();
    EXPECT_EQ(chipIDs(), (std::vector<std::string>{"org.gnome.Nautilus", "firefox"}));
    EXPECT_EQ(neverShownInFile(), (std::vector<std::string>{"org.gnome.Nautilus", "firefox"}));
    // Asks findChild directly, since find() would count the absence that is wanted here as a
    // failure.
    EXPECT_EQ(pane->findChild<AppChip*>("settings.windows.neverShow.chip.org.gnome.Terminal"),
              nullptr);
    ASSERT_NE(chip("firefox"), nullptr);
    EXPECT_EQ(chip("firefox")->x(), terminalX) << "the next chip moves up into the gap";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, NeverShowRemoval,
    ::testing::Values(RemovalRow{"removeButton",
                                 [](AppChip& chip) {
                                     // The check for null is a fatal assertion, which needs a
                                     // function that returns nothing and leaves only this lambda.
                                     // The test body still goes on and compares the chips.
                                     auto* mark = chip.removeButton();
                                     ASSERT_NE(mark, nullptr);
                                     EXPECT_EQ(mark->accessibleName(), "Remove Terminal");
                                     QTest::mouseClick(mark, Qt::LeftButton, {},
                                                       mark->rect().center());
                                 }},
                      RemovalRow{"contextAction",
                                 [](AppChip& chip) {
                                     // The wording includes the app's name, which ties this row to
                                     // the Terminal chip that the test passes in.
                                     pickFromContextMenu(chip, QStringLiteral("Remove Terminal"));
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// An app stored before it was uninstalled keeps the name it was stored with, on its chip and in
// the picker, where it is not running and stays ticked.
TEST_F(NeverShowPane, AStoredAppNoLongerInstalledShowsWithItsStoredName) {
    // Two kinds of stored name: one app is absent from the catalogue, the other is installed under
    // a different name. The chips show the stored name for both, while the picker prefers the
    // catalogue's name where it has one.
    open([](FerrowSettings& s) {
        s.neverShow = {stored("com.example.Gone", "Gone App"),
                       stored("org.example.Draft", "Old Draft Name")};
    });
    ASSERT_NE(chip("com.example.Gone"), nullptr);
    EXPECT_EQ(chip("com.example.Gone")->app().name, "Gone App");
    EXPECT_EQ(chip("com.example.Gone")->accessibleName(), "Gone App");
    EXPECT_EQ(chip("org.example.Draft")->app().name, "Old Draft Name")
        << "the chip shows the stored name";

    auto* sheet = openPicker();
    ASSERT_NE(sheet, nullptr);
    // Counted instead of merely found. The picker joins the stored apps with the installed ones,
    // and an app taken from both sides would show up twice.
    int gone = 0;
    for (const auto& item : sheet->items()) {
        if (item.id == "com.example.Gone") {
            ++gone;
            EXPECT_EQ(item.name, "Gone App");
            EXPECT_EQ(item.detail, "com.example.Gone");
            EXPECT_FALSE(item.isRunning);
        }
        if (item.id == "org.example.Draft") {
            EXPECT_EQ(item.name, "Draft") << "the catalogue names the installed app";
            EXPECT_TRUE(item.isRunning) << "the simulated desktop runs it";
        }
    }
    EXPECT_EQ(gone, 1);
    EXPECT_TRUE(sheet->selection().contains(QStringLiteral("com.example.Gone")));
    // Draft is stored as "Old Draft Name" and listed as "Draft", so Done must compare the apps and
    // not their names. Otherwise pressing it would store the new name although nothing was ticked
    // or unticked.
    int announcements = 0;
    auto listening = settings().objectWillChange().sink([&] { ++announcements; });
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    pump();
    EXPECT_EQ(announcements, 0) << "Done without a change writes nothing";
    EXPECT_EQ(chipIDs(), (std::vector<std::string>{"com.example.Gone", "org.example.Draft"}));
}

// A desktop file's Name is shown as it is written: no markup, no mnemonic.
TEST_F(NeverShowPane, AppNamesArePlainTextOnTheChipAndInItsMenu) {
    open([](FerrowSettings& s) {
        s.neverShow = {stored("org.example.Markup", "<b>Tools</b> & Co")};
    });
    auto* markup = chip("org.example.Markup");
    ASSERT_NE(markup, nullptr);
    EXPECT_EQ(markup->accessibleName(), "<b>Tools</b> & Co");
    EXPECT_EQ(markup->removeTitle(), "Remove <b>Tools</b> & Co");
    // Qt shows a tooltip as rich text when it looks like markup, so the raw tooltip may hold an
    // escaped form. The helper gives what the user reads, which must be the name as written.
    EXPECT_EQ(testing::toolTipAsShown(markup->removeButton()->toolTip()),
              QStringLiteral("Remove <b>Tools</b> & Co"));
    // A QLabel left on its automatic format would turn "<b>Tools</b>" into bold text, so each
    // label in the chip has to be set to plain text.
    for (auto* label : markup->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text();
    // The menu needs the ampersand doubled in order to show one, while removeTitle() above holds
    // it single. The removal that follows shows that the escaping stays in the label and the right
    // app is found.
    pickFromContextMenu(*markup, QStringLiteral("Remove <b>Tools</b> && Co"));
    EXPECT_TRUE(chipIDs().empty());
    EXPECT_TRUE(neverShownInFile().empty());
}

TEST_F(NeverShowPane, Screenshots) {
    open([](FerrowSettings& s) {
        s.neverShow = {stored("org.gnome.Nautilus", "Files"),
                       stored("org.gnome.Calculator", "Calculator"),
                       stored("org.gnome.Calendar", "Calendar"),
                       stored("firefox", "Firefox"),
                       stored("org.gnome.TextEditor", "Text Editor"),
                       stored("org.videolan.VLC", "VLC media player")};
    });
    if (auto* focused = QApplication::focusWidget())
        focused->clearFocus();
    // Chips on the same line share their top edge, so the number of distinct y values is the
    // number of lines.
    std::set<int> lines;
    for (auto* shown : pane->findChildren<AppChip*>())
        lines.insert(shown->y());
    EXPECT_EQ(lines.size(), 2u) << "the chips wrap onto a second line";
    EXPECT_TRUE(testing::saveLightAndDark(*window, QStringLiteral("WindowsSettingsView"),
                                          QStringLiteral("neverShowChips"), [&](AppearanceKind) {
                                              tintWithProductAccent(*window);
                                              pump();
                                          }));
}

} // namespace
} // namespace ferrow
