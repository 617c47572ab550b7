// The General pane over the real settings store on a defaults file, with the takeover's
// recording switch behind the shortcut fields.
#include "Engine/Settings/GeneralSettingsModel.h"
#include "Engine/Switcher/TakeoverController.h"
#include "Foundation/MainQueue.h"
#include "Foundation/UserDefaults.h"
#include "Helpers/Palem/PalemShortcutRecorderModel.h"
#include "PalemDesign/Components/PalemShortcutCaptureView.h"
#include "PalemDesign/Components/PalemShortcutRecorder.h"
#include "PalemDesign/Components/PalemSymbolButton.h"
#include "PalemDesign/Components/PalemToggle.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Settings/PalemSettingsNote.h"
#include "Tests/Support/Backdrop.h"
#include "Tests/Support/FakeLoginItem.h"
#include "Tests/Support/FakeNativeSwitcher.h"
#include "Tests/Support/FakePermissions.h"
#include "Tests/Support/FakeSecureInput.h"
#include "Tests/Support/FakeSwitcherGuard.h"
#include "Tests/Support/FakeTriggerSource.h"
#include "Tests/Support/TemporaryDirectory.h"
#include "Tests/Support/ViewTesting.h"
#include "TextInputSources/TextInputSources.h"
#include "Views/Settings/ChoicePicker.h"
#include "Views/Settings/GeneralResetConfirmation.h"
#include "Views/Settings/GeneralSettingsView.h"
#include "Views/Settings/GeneralSwitcherRow.h"
#include "X11/X11KeyboardLayout.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow {
namespace {

using palem::PalemShortcutRecorder;
using Ids = std::vector<platform::UUID>;

const platform::UUID& allWindows = SwitcherConfig::allWindowsID();
const platform::UUID& currentApp = SwitcherConfig::currentAppID();
// The built-in switchers have a fixed word in their object names where an added one has its UUID.
// Each control appends its own suffix, as in "settings.general.switcher.allWindows.shortcut".
const QString allWindowsStem = QStringLiteral("settings.general.switcher.allWindows");
const QString currentAppStem = QStringLiteral("settings.general.switcher.currentApp");

// A key as the X server reports it: the evdev code, and what Qt makes of it.
struct NativeKey {
    // The X server's number for the key, which is eight above the kernel's: Escape is 1 there and
    // 9 here.
    quint32 scanCode;
    int qtKey;
    QString text;
};
const NativeKey escapeKey{9, Qt::Key_Escape, "\x1b"}, returnKey{36, Qt::Key_Return, "\r"},
    backtickKey{49, Qt::Key_QuoteLeft, "`"}, qKey{24, Qt::Key_Q, "q"};

// What the takeover needs besides the store: fakes of the system around it.
struct Takeover {
    // Grants the permission before the first refresh, so the controller starts with both built-in
    // shortcuts registered. The recording tests rely on that starting state.
    explicit Takeover(SettingsStore& settings) {
        permissions.granted.accessibility = true;
        controller = std::make_unique<TakeoverController>(native, guard, triggers, permissions,
                                                          secureInput, settings, queue);
        controller->refresh();
    }
    // As the application's callback: stores the flag and refreshes only on a change.
    std::function<void(bool)> recordingSwitch() {
        // The returned function holds a pointer to this object, so the takeover has to outlive the
        // model that is given it.
        return [this](bool recording) {
            // Noted before the early return, so that the tests also see a repeated call that
            // changes nothing.
            switches.push_back(recording);
            if (controller->isRecordingShortcut() == recording)
                return;
            // The flag is set before the refresh that acts on it. The other way round, the
            // shortcuts would stay registered while the user records.
            controller->setRecordingShortcut(recording);
            controller->refresh();
        };
    }

    testing::FakeNativeSwitcher native;
    testing::FakeSwitcherGuard guard;
    testing::FakeTriggerSource triggers;
    testing::FakePermissions permissions;
    testing::FakeSecureInput secureInput;
    // Declared before the queue, whose initializer uses it.
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    // Declared after the fakes it works on, so it is destroyed before them.
    std::unique_ptr<TakeoverController> controller;
    // Each request in the order it came. One complete recording reads true, false.
    std::vector<bool> switches;
};

// Wires a real settings store on a temporary file to the model and the pane, with the takeover
// listening for recordings. A test acts through click(), press() or the model, which settle the
// event queue or are followed by settle(), and then compares the widgets, the store in memory and
// the file read afresh by onDisk().
class GeneralPaneTest : public ::testing::Test {
public:
    GeneralPaneTest() {
        // The keyboard layout is shared by the whole process, so it is set before any shortcut
        // field exists and taken away again in the destructor.
        platform::textinput::setCurrentKeyboardLayout(
            std::make_shared<platform::x11::X11KeyboardLayout>());
        // Stored before the takeover is built, since its controller reads these settings in its
        // first refresh.
        settings.update([](FerrowSettings& s) { s.hasCompletedOnboarding = true; });
        takeover = std::make_unique<Takeover>(settings);
        model = std::make_unique<GeneralSettingsModel>(GeneralSettingsModel::Dependencies{
            .settings = settings,
            .loginItem = loginItem,
            .setRecordingShortcut = takeover->recordingSwitch()});
        window = std::make_unique<QWidget>();
        window->resize(520, 640);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        view = new GeneralSettingsView(*model, window.get());
        column->addWidget(view);
        window->show();
        // The focus goes to the active window, and press() sends its keys to the widget that has
        // it.
        window->activateWindow();
        settle();
    }
    // The widgets go first, while the model, the takeover and the keyboard layout they may still
    // use are there. Clearing the layout keeps it from reaching the next test.
    ~GeneralPaneTest() override {
        window.reset();
        platform::textinput::setCurrentKeyboardLayout(nullptr);
    }

    // The pane's queued refresh, then what it queued (a field's own refresh, a layout pass).
    static void settle() {
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // Returns null without recording a failure, because several tests use it to show that a
    // control is absent.
    template <typename T = QWidget> T* find(const QString& name) const {
        return window->findChild<T*>(name);
    }
    // The rows from top to bottom. findChildren() returns them in the order of the object tree,
    // which need not be the order on screen, so they are sorted by position and a test can use the
    // index as the place in the list.
    std::vector<GeneralSwitcherRow*> rows() const {
        std::vector<GeneralSwitcherRow*> shown;
        for (auto* row : view->findChildren<GeneralSwitcherRow*>())
            shown.push_back(row);
        std::sort(shown.begin(), shown.end(),
                  [](auto* a, auto* b) { return a->geometry().top() < b->geometry().top(); });
        return shown;
    }
    PalemShortcutRecorder& recorder(const QString& stem) const {
        auto* found = find<PalemShortcutRecorder>(stem + ".shortcut");
        EXPECT_TRUE(found) << stem;
        return *found;
    }
    void click(QWidget* widget) {
        // ASSERT_TRUE leaves only this function when the widget is missing. The failure is
        // recorded, and the calling test goes on.
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settle();
    }
    // The path of a press from the window system: the window's shortcuts first, then the focus.
    void press(const NativeKey& key, Qt::KeyboardModifiers held = {}) {
        // With no focused widget the key goes to the window itself.
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        // A true result means that a shortcut took the key, and then no key press follows. Sending
        // both would let one press act twice.
        if (!qt_sendShortcutOverrideEvent(focus, 0, key.qtKey, held, key.text, false)) {
            // Built by hand because the event has to carry the native scan code, which
            // QTest::keyClick does not fill in.
            QKeyEvent event(QEvent::KeyPress, key.qtKey, held, key.scanCode, 0, 0, key.text);
            QApplication::sendEvent(focus, &event);
        }
        settle();
    }
    // For keys where the scan code plays no part. It goes to the given widget, whatever has the
    // focus.
    void pressIn(QWidget* target, int qtKey) {
        QTest::keyClick(target, Qt::Key(qtKey));
        settle();
    }
    // The settings as a new store reads them from the defaults file.
    FerrowSettings onDisk() {
        // Pending writes go to the file first, then a separate defaults object reads it. A value
        // that exists only in the store's memory therefore does not pass.
        defaults.flush();
        platform::FileUserDefaults reread(file);
        return SettingsStore(reread).current();
    }

    // The next three members build on one another, from the folder to the file, the defaults and
    // the store. Destroyed in reverse order, the folder goes last.
    testing::TemporaryDirectory folder;
    std::filesystem::path file = folder / "defaults.json";
    platform::FileUserDefaults defaults{file, std::chrono::milliseconds(0)};
    SettingsStore settings{defaults};
    testing::FakeLoginItem loginItem;
    std::unique_ptr<Takeover> takeover;
    std::unique_ptr<GeneralSettingsModel> model;
    std::unique_ptr<QWidget> window;
    // A child of the window, deleted along with it.
    GeneralSettingsView* view = nullptr;
};

TEST_F(GeneralPaneTest, DefaultsShowTheTwoBuiltInsWithRecordersOnly) {
    const auto shown = rows();
    // Stops the test here, since the lines below index into the list.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->title(), "Switch windows");
    EXPECT_EQ(shown[0]->subtitle(), "Every window, in your order");
    EXPECT_EQ(shown[1]->title(), "Windows of this app");
    // The built-ins have a fixed scope and cannot be removed, so neither the picker nor the button
    // may exist at all, not even hidden.
    for (const auto& stem : {allWindowsStem, currentAppStem}) {
        EXPECT_TRUE(find(stem + ".shortcut")) << stem;
        EXPECT_FALSE(find(stem + ".scope")) << stem;
        EXPECT_FALSE(find(stem + ".remove")) << stem;
    }
    EXPECT_EQ(recorder(allWindowsStem).capture().keycaps(), (std::vector<QString>{"Alt", "Tab"}));
    EXPECT_EQ(recorder(currentAppStem).capture().keycaps(), (std::vector<QString>{"Alt", "`"}));
    EXPECT_EQ(recorder(allWindowsStem).capture().accessibleName(), "Switch windows");
}

TEST_F(GeneralPaneTest, AddSwitcherAddsAnUnboundCurrentSpaceRowKeyedByItsUuid) {
    click(find(QStringLiteral("settings.general.addSwitcher")));
    const auto list = settings.current().switchers;
    ASSERT_EQ(list.size(), 3u);
    // The file must hold the same list, including the new id.
    EXPECT_EQ(onDisk().switchers, list);
    const QString stem =
        "settings.general.switcher." + QString::fromStdString(list[2].id.uuidString());
    // Eight hexadecimal digits, three groups of four and one of twelve, all in capitals. The
    // object name is made from the id, so a change in how ids are written would change the names
    // of the controls.
    EXPECT_TRUE(QRegularExpression("^settings\\.general\\.switcher\\.[0-9A-F]{8}(-[0-9A-F]{4}){3}-"
                                   "[0-9A-F]{12}$")
                    .match(stem)
                    .hasMatch())
        << stem;

    const auto shown = rows();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2]->objectName(), stem);
    EXPECT_EQ(shown[2]->title(), "Windows of this Space");
    EXPECT_EQ(shown[2]->subtitle(), "Only the Space you are on");
    auto* scope = find<ChoicePicker>(stem + ".scope");
    ASSERT_TRUE(scope);
    EXPECT_EQ(scope->currentText(), "This Space");
    EXPECT_TRUE(find(stem + ".remove"));
    EXPECT_TRUE(recorder(stem).capture().keycaps().empty());
    // isHidden() asks whether the button itself was hidden, whatever the state of the widgets
    // around it.
    EXPECT_TRUE(recorder(stem).resetButton().isHidden()) << "an added switcher has no default";
}

TEST_F(GeneralPaneTest, ChoosingThisAppStoresTheScopeAndRetitlesTheRow) {
    model->addSwitcher();
    settle();
    const auto id = settings.current().switchers[2].id;
    const QString stem = "settings.general.switcher." + QString::fromStdString(id.uuidString());
    auto* scope = find<ChoicePicker>(stem + ".scope");
    ASSERT_TRUE(scope);
    // The picker's spoken name contains the row's title, so it has to change along with the title,
    // as checked further down.
    EXPECT_EQ(scope->accessibleName(), "Windows listed by Windows of this Space");
    auto* row = find<GeneralSwitcherRow>(stem);

    // Qt sends activated only for a choice made by the user, not for an index set from code. The
    // test therefore does both, as a real choice would.
    scope->setCurrentIndex(1);
    emit scope->activated(1);
    settle();

    EXPECT_EQ(settings.current().switchers[2].scope, SwitcherScope::currentApp);
    EXPECT_EQ(onDisk().switchers[2].scope, SwitcherScope::currentApp);
    // Comparing pointers shows that the row was updated in place and not replaced by a new one.
    EXPECT_EQ(find<GeneralSwitcherRow>(stem), row) << "the same row, retitled";
    EXPECT_EQ(row->title(), "Windows of this app");
    EXPECT_EQ(scope->accessibleName(), "Windows listed by Windows of this app");
    EXPECT_EQ(find<palem::PalemSymbolButton>(stem + ".remove")->accessibleName(),
              "Remove Windows of this app");
}

TEST_F(GeneralPaneTest, RemoveDeletesTheSwitcherAndItsRow) {
    model->addSwitcher();
    settle();
    const auto id = settings.current().switchers[2].id;
    const QString stem = "settings.general.switcher." + QString::fromStdString(id.uuidString());
    click(find(stem + ".remove"));
    // With the added switcher gone, the list is exactly the two built-ins again, in their order.
    EXPECT_EQ(settings.current().switchers, SwitcherConfig::defaults());
    EXPECT_EQ(onDisk().switchers, SwitcherConfig::defaults());
    EXPECT_FALSE(find(stem));
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(GeneralPaneTest, RecordingSwitchesTheTakeoverOffAndEscapeBackOn) {
    // The starting state: both shortcuts are registered, so an empty list while recording means
    // that they were taken away.
    ASSERT_EQ(takeover->triggers.registered(), (Ids{allWindows, currentApp}));
    click(&recorder(allWindowsStem).capture());
    EXPECT_TRUE(recorder(allWindowsStem).model().isRecording());
    EXPECT_TRUE(takeover->controller->isRecordingShortcut());
    EXPECT_TRUE(takeover->triggers.registered().empty()) << "no shortcut answers while recording";

    press(escapeKey);
    EXPECT_FALSE(recorder(allWindowsStem).model().isRecording());
    EXPECT_FALSE(takeover->controller->isRecordingShortcut());
    // One call for the start and one for the end, with no repeats in between.
    EXPECT_EQ(takeover->switches, (std::vector<bool>{true, false}));
    EXPECT_EQ(takeover->triggers.registered(), (Ids{allWindows, currentApp}));
    EXPECT_EQ(settings.current().switchers, SwitcherConfig::defaults());
}

TEST_F(GeneralPaneTest, AShortcutAnotherSwitcherHoldsIsRefusedAndNothingIsStored) {
    const auto before = onDisk();
    click(&recorder(allWindowsStem).capture());
    // Alt and the backtick belong to the switcher for the current app, so the field for all
    // windows has to turn them down.
    press(backtickKey, Qt::AltModifier);
    EXPECT_EQ(recorder(allWindowsStem).noteText(),
              "Already used by Windows of this app. Try another.");
    // A refusal leaves the field listening, so the user can try another shortcut at once.
    EXPECT_TRUE(recorder(allWindowsStem).model().isRecording());
    EXPECT_EQ(settings.current().switchers, SwitcherConfig::defaults());
    EXPECT_EQ(onDisk(), before);

    // A free one is stored, and recording ends.
    press(qKey, Qt::ControlModifier);
    // The stored key code is not the X server's number: the Q key arrives as 24 and is stored as
    // 12.
    EXPECT_EQ(settings.current().switchers[0].shortcut, (Shortcut{12, ModifierSet::control}));
    EXPECT_EQ(onDisk().switchers[0].shortcut, (Shortcut{12, ModifierSet::control}));
    // The refused attempt in between did not switch the takeover on and off again.
    EXPECT_EQ(takeover->switches, (std::vector<bool>{true, false}));
}

TEST_F(GeneralPaneTest, ASettingsChangeMidRecordingLeavesTheRecordingGoing) {
    auto& field = recorder(currentAppStem);
    click(&field.capture());
    ASSERT_TRUE(field.model().isRecording());
    // Three changes arrive before the pane refreshes: one it does not show, one that adds a row,
    // and one to the other built-in's shortcut. None of them touches the field that is recording.
    settings.update([](FerrowSettings& s) { s.showTabs = false; });
    model->addSwitcher();
    settings.update([](FerrowSettings& s) {
        s.switchers[0].shortcut = Shortcut{48, ModifierSet::option};
    });
    settle();
    EXPECT_EQ(&recorder(currentAppStem), &field) << "the row was kept";
    EXPECT_TRUE(field.model().isRecording());
    EXPECT_TRUE(field.capture().hasFocus());
    // A single true means that the refresh neither ended the recording nor started it a second
    // time.
    EXPECT_EQ(takeover->switches, std::vector<bool>{true});
    // The other row did take its new value. The option modifier is shown as Super on this desktop.
    EXPECT_EQ(recorder(allWindowsStem).capture().keycaps(), (std::vector<QString>{"Super", "Tab"}));
}

// The field disappears without Escape or a finished shortcut, so its removal has to end the
// recording. Otherwise the switchers would stay unregistered with nothing left on screen to bring
// them back.
TEST_F(GeneralPaneTest, ASwitcherRemovedMidRecordingHandsTheShortcutsBack) {
    model->addSwitcher();
    settle();
    const auto id = settings.current().switchers[2].id;
    const QString stem = "settings.general.switcher." + QString::fromStdString(id.uuidString());
    click(&recorder(stem).capture());
    ASSERT_TRUE(takeover->controller->isRecordingShortcut());
    // From elsewhere, as a reset or another window would.
    settings.update([](FerrowSettings& s) { s.switchers = SwitcherConfig::defaults(); });
    settle();
    EXPECT_FALSE(find(stem));
    EXPECT_EQ(takeover->switches, (std::vector<bool>{true, false}));
    EXPECT_FALSE(takeover->controller->isRecordingShortcut());
    EXPECT_EQ(takeover->triggers.registered(), (Ids{allWindows, currentApp}));
}

// One control of the pane, what the user does to it, and the field it must write.
struct ControlRow {
    const char* name;
    // Takes the base fixture because the class with pick() is declared only further down.
    std::function<void(GeneralPaneTest&)> act;
    // Must be false before the action and true after it, for the store as well as for the file.
    std::function<bool(const FerrowSettings&)> wrote;
};

void PrintTo(const ControlRow& row, std::ostream* out) {
    *out << row.name;
}

class GeneralPaneControl : public GeneralPaneTest,
                           public ::testing::WithParamInterface<ControlRow> {
public:
    // Sets the index and sends the signal, as a user's choice from the list would. The signal
    // alone would leave the picker's own text unchanged.
    void pick(const char* name, int index) {
        auto* picker = find<ChoicePicker>(QString::fromLatin1(name));
        ASSERT_TRUE(picker);
        picker->setCurrentIndex(index);
        emit picker->activated(index);
        settle();
    }
};

TEST_P(GeneralPaneControl, WritesItsFieldToTheStoreAndTheDefaultsFile) {
    const auto& row = GetParam();
    // Without this, a row whose value is already the default would pass even if its control did
    // nothing.
    ASSERT_FALSE(row.wrote(settings.current()));
    row.act(*this);
    EXPECT_TRUE(row.wrote(settings.current()));
    EXPECT_TRUE(row.wrote(onDisk()));
}

INSTANTIATE_TEST_SUITE_P(
    Controls, GeneralPaneControl,
    ::testing::Values(
        ControlRow{"menuBarIcon",
                   [](GeneralPaneTest& t) {
                       auto* toggle = t.find<palem::PalemToggle>(
                           QStringLiteral("settings.general.showMenuBarIcon"));
                       ASSERT_TRUE(toggle);
                       // Aims at the drawn switch and not at the middle of the widget, which may
                       // be wider than the switch.
                       QTest::mouseClick(toggle, Qt::LeftButton, {},
                                         toggle->switchRect().center().toPoint());
                       GeneralPaneTest::settle();
                   },
                   [](const FerrowSettings& s) { return !s.showMenuBarIcon; }},
        ControlRow{"showDelayImmediately",
                   [](GeneralPaneTest& t) {
                       // The cast is valid because these rows are instantiated only for
                       // GeneralPaneControl, so the object behind the reference is always one.
                       static_cast<GeneralPaneControl&>(t).pick("settings.general.showDelay", 0);
                   },
                   [](const FerrowSettings& s) { return s.showDelay == ShowDelay::immediately; }},
        ControlRow{"showDelayLonger",
                   [](GeneralPaneTest& t) {
                       static_cast<GeneralPaneControl&>(t).pick("settings.general.showDelay", 2);
                   },
                   [](const FerrowSettings& s) { return s.showDelay == ShowDelay::longerHold; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeneralPaneTest, SwitchesShowTheStoredValueAlsoAfterAChangeFromElsewhere) {
    auto* icon = find<palem::PalemToggle>(QStringLiteral("settings.general.showMenuBarIcon"));
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->isChecked());
    EXPECT_EQ(icon->thumbPosition(), 1.0) << "the thumb stands at the on end";
    settings.update([](FerrowSettings& s) { s.showMenuBarIcon = false; });
    settle();
    EXPECT_FALSE(icon->isChecked());
    // The thumb glides to its new end, so this polls until it arrives instead of checking right
    // after the refresh.
    EXPECT_TRUE(testing::runQtUntil([&] { return icon->thumbPosition() == 0.0; }))
        << icon->thumbPosition();
}

TEST_F(GeneralPaneTest, TheShowDelayNoteFollowsTheChoice) {
    auto* note = find<palem::PalemSettingsNote>(QStringLiteral("settings.general.showDelayNote"));
    auto* picker = find<ChoicePicker>(QStringLiteral("settings.general.showDelay"));
    ASSERT_TRUE(note && picker);
    EXPECT_EQ(picker->currentText(), "After a short hold");
    EXPECT_EQ(note->text(), "A quick tap of Alt+Tab goes straight to your previous window with "
                            "no panel, as on the desktop today.");
    // Only the signal is sent and the picker's index is not set first, so the note has to follow
    // from the choice that the signal carries.
    emit picker->activated(0);
    settle();
    EXPECT_EQ(note->text(), "The panel shows as soon as you press Alt+Tab. A quick tap still "
                            "goes straight to your previous window.");
}

TEST_F(GeneralPaneTest, TheResetSheetsTitleIsBoldAtTheBodySize) {
    click(find(QStringLiteral("settings.general.reset")));
    auto* sheet = view->resetSheet();
    ASSERT_TRUE(sheet);
    const auto labels = sheet->findChildren<palem::PanelLabel*>();
    // Finds the title by its text, so a change of wording fails at the assertion below and not at
    // the font checks.
    const auto title = std::find_if(labels.begin(), labels.end(), [](auto* label) {
        return label->text() == "Reset All Settings?";
    });
    ASSERT_NE(title, labels.end());
    EXPECT_EQ((*title)->font().pixelSize(), 13);
    EXPECT_EQ((*title)->font().weight(), QFont::Bold);
}

// Everything off its default, pins and rules included.
FerrowSettings custom() {
    FerrowSettings s;
    s.hasCompletedOnboarding = true;
    s.showMenuBarIcon = false;
    s.showDelay = ShowDelay::longerHold;
    s.style = SwitcherStyle::icons;
    // Has no shortcut, so the reset also has to drop a switcher that was added and never bound.
    s.switchers.push_back({platform::UUID::random(), SwitcherScope::currentSpace, std::nullopt});
    // Deliberately not in alphabetical order: a reset that sorted the pins instead of keeping them
    // would fail the comparison.
    s.pins = {{"org.example.b", "B"}, {"org.example.a", "A"}};
    s.rules = {AppRule{
        platform::UUID::random(), {"org.example.c", "C"}, ArrangeMode::recent, {}, true, {}, true}};
    return s;
}

// A way to leave the reset sheet, and whether it resets.
struct SheetRow {
    const char* name;
    std::function<void(GeneralPaneTest&, GeneralResetConfirmation&)> leave;
    // Separate from closes, because Cancel closes the sheet without resetting and Return does
    // neither.
    bool resets;
    bool closes;
};

void PrintTo(const SheetRow& row, std::ostream* out) {
    *out << row.name;
}

class ResetSheet : public GeneralPaneTest, public ::testing::WithParamInterface<SheetRow> {};

// Opens the sheet over settings that are off their defaults, leaves it in the row's way, and
// compares the whole record in memory and on disk with what that way should leave behind.
TEST_P(ResetSheet, OnlyConfirmResetsAndItKeepsPinsRulesAndOnboarding) {
    const auto& row = GetParam();
    settings.update([](FerrowSettings& s) { s = custom(); });
    settle();
    // Taken from the store after the change, because custom() makes new random ids on every call.
    const auto before = settings.current();
    click(find(QStringLiteral("settings.general.reset")));
    EXPECT_EQ(settings.current(), before) << "opening the sheet changes nothing";
    auto* sheet = view->resetSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // A default or auto-default button would answer Return anywhere in the sheet, and a stray key
    // could then wipe the settings.
    for (auto* button : sheet->findChildren<QPushButton*>())
        EXPECT_FALSE(button->autoDefault() || button->isDefault()) << button->objectName();

    row.leave(*this, *sheet);

    // The pane reports an open confirmation for as long as the sheet has not closed.
    EXPECT_EQ(view->confirmsReset(), !row.closes);
    FerrowSettings expected = before;
    if (row.resets) {
        // Starts from the defaults and puts back only what a reset must keep. For the other ways
        // expected stays equal to before, so a single changed field fails.
        expected = FerrowSettings::defaults();
        expected.pins = before.pins;
        expected.rules = before.rules;
        expected.hasCompletedOnboarding = true;
    }
    EXPECT_EQ(settings.current(), expected);
    EXPECT_EQ(onDisk(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ResetSheet,
    ::testing::Values(
        SheetRow{"returnDoesNothing",
                 [](GeneralPaneTest& t, GeneralResetConfirmation& sheet) {
                     // The hardest case: the confirm button has the focus, and Return is sent both
                     // to the sheet and to the button itself. Neither may reset or close.
                     sheet.findChild<QWidget*>("settings.general.reset.confirm")->setFocus();
                     t.pressIn(&sheet, Qt::Key_Return);
                     t.pressIn(sheet.findChild<QWidget*>("settings.general.reset.confirm"),
                               Qt::Key_Return);
                 },
                 false, false},
        SheetRow{"escapeCancels",
                 [](GeneralPaneTest& t, GeneralResetConfirmation& sheet) {
                     t.pressIn(&sheet, Qt::Key_Escape);
                 },
                 false, true},
        SheetRow{"cancel",
                 [](GeneralPaneTest& t, GeneralResetConfirmation& sheet) {
                     t.click(sheet.findChild<QWidget*>("settings.general.reset.cancel"));
                 },
                 false, true},
        SheetRow{"windowClose",
                 [](GeneralPaneTest& t, GeneralResetConfirmation& sheet) {
                     // Closing the window without using a button has to count as Cancel.
                     sheet.close();
                     t.settle();
                 },
                 false, true},
        SheetRow{"confirm",
                 [](GeneralPaneTest& t, GeneralResetConfirmation& sheet) {
                     t.click(sheet.findChild<QWidget*>("settings.general.reset.confirm"));
                 },
                 true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeneralPaneTest, TheResetMessageWrapsInFullInsideTheSheet) {
    click(find(QStringLiteral("settings.general.reset")));
    auto* sheet = view->resetSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->width(), GeneralResetConfirmation::sheetWidth);
    auto* message = sheet->findChild<palem::PanelLabel*>("settings.general.reset.message");
    ASSERT_TRUE(message);
    // Measures the text at the label's real width. The height of 10000 is simply more than enough,
    // so that only the width decides where the lines break.
    const QRect needed = message->fontMetrics().boundingRect(
        QRect(0, 0, message->width(), 10000), Qt::TextWordWrap | Qt::AlignHCenter, message->text());
    EXPECT_GE(message->height(), needed.height());
    // Makes sure that the text really wraps at this width; a single line would prove nothing about
    // the label's height.
    EXPECT_GT(needed.height(), message->fontMetrics().height()) << "more than one line";
}

TEST_F(GeneralPaneTest, AFailingLoginItemShowsItsErrorAsPlainTextUntilALaterSuccess) {
    auto* toggle = find<palem::PalemToggle>(QStringLiteral("settings.general.launchAtLogin"));
    auto* error = find<palem::PanelLabel>(QStringLiteral("settings.general.launchAtLoginError"));
    ASSERT_TRUE(toggle && error);
    EXPECT_FALSE(error->isVisible());
    // Contains a tag and an entity on purpose. Treated as rich text they would turn into bold type
    // and a plain ampersand, while the label must show them exactly as written.
    loginItem.failure = "<b>No</b> autostart folder &amp; no home";

    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->switchRect().center().toPoint());
    settle();
    // The click asked for on, but the change failed, so the switch has to return to what the login
    // item reports.
    EXPECT_FALSE(toggle->isChecked()) << "the switch shows the login item";
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), "Couldn\u2019t change Launch at Login: <b>No</b> autostart folder "
                             "&amp; no home");
    EXPECT_EQ(error->textFormat(), Qt::PlainText);

    // Clears the failure so that the second click succeeds, which must also take the old error off
    // the screen.
    loginItem.failure.reset();
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->switchRect().center().toPoint());
    settle();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(loginItem.enabled);
    EXPECT_FALSE(error->isVisible());
}

TEST_F(GeneralPaneTest, ComingOnScreenReadsTheLoginItemAgain) {
    // Changed behind the pane's back, as another program could do. Hiding and showing the window
    // is what makes the pane read it again.
    loginItem.enabled = true;
    window->hide();
    window->show();
    settle();
    EXPECT_TRUE(
        find<palem::PalemToggle>(QStringLiteral("settings.general.launchAtLogin"))->isChecked());
}

TEST_F(GeneralPaneTest, Screenshots) {
    // Taller than in the other tests, to make room for the third switcher's row.
    window->resize(520, 720);
    const auto save = [&](QWidget& widget, const QString& state) {
        EXPECT_TRUE(testing::saveLightAndDark(widget, QStringLiteral("GeneralSettingsView"), state,
                                              [](palem::AppearanceKind) { settle(); }));
    };
    save(*window, QStringLiteral("defaults"));
    model->addSwitcher();
    settle();
    save(*window, QStringLiteral("threeSwitchers"));
    loginItem.failure = "The autostart folder is read-only.";
    // Goes through the model, since only the resulting error matters for this picture.
    model->setLaunchAtLogin(true);
    settle();
    save(*window, QStringLiteral("loginError"));
    click(find(QStringLiteral("settings.general.reset")));
    ASSERT_TRUE(view->resetSheet());
    // The sheet is a window of its own, so it is saved separately from the pane.
    save(*view->resetSheet(), QStringLiteral("resetSheet"));
}

} // namespace
} // namespace ferrow
