// The Windows pane as the application shows it: the delegate over the simulated desktop, its own
// routing, and its settings store over a preferences file; the pane opened from the settings
// window at its section and driven by mouse and keyboard.
#include "Views/Settings/WindowsSettingsView.h"

#include "Engine/Settings/WindowsSettingsModel.h"
#include "Foundation/Base64.h"
#include "Foundation/FileSystem.h"
#include "PalemDesign/Components/PalemToggle.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Settings/PalemSettingsNote.h"
#include "PalemDesign/Settings/PalemSettingsShell.h"
#include "Tests/Support/ViewTesting.h"
#include "Tests/Views/App/AppDelegateScene.h"
#include "Views/Settings/ChoicePicker.h"
#include "Views/Settings/SettingsModels.h"
#include "Views/Settings/SettingsTitledRow.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/Shared/AccentTint.h"
#include "Views/Shared/AppRouter.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace ferrow {
namespace {

using palem::AppearanceKind;

void pump() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

class WindowsPane : public testing::AppDelegateScene {
protected:
    WindowsPane() {
        auto fileDefaults =
            std::make_unique<platform::FileUserDefaults>(file, std::chrono::milliseconds(0));
        domain = fileDefaults.get();
        defaults = std::move(fileDefaults);
        storeOnboarded(true);
        usesOwnRouting = true;
    }
    ~WindowsPane() override {
        delegate.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Launches the application and opens the settings window at the Windows section.
    void open(const std::function<void(FerrowSettings&)>& stored = {}) {
        if (stored) {
            SettingsStore store(*defaults);
            store.update(stored);
        }
        launch();
        settle();
        delegate->router().openSettings(SettingsSection::windows);
        pump();
        ASSERT_NE(window(), nullptr);
        pane = qobject_cast<WindowsSettingsView*>(window()->shell().pane());
        ASSERT_NE(pane, nullptr);
    }

    SettingsWindow* window() { return static_cast<AppRouter&>(delegate->router()).settingsView(); }

public:
    template <typename T> T* find(const QString& name) const {
        auto* found = pane->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    template <typename T> T* find(const char* name) const {
        return find<T>(QString::fromUtf8(name));
    }
    QString note(const char* name) const {
        auto* shown = find<palem::PalemSettingsNote>(name);
        return shown ? shown->text() : QString();
    }
    QString caption(const char* toggle) const {
        auto* row = qobject_cast<SettingsTitledRow*>(find<QWidget>(toggle)->parentWidget());
        return row ? row->caption() : QString();
    }

protected:
    // The settings record as the preferences file holds it now.
    nlohmann::json storedInFile() const {
        domain->flush();
        std::error_code error;
        auto bytes = platform::fs::readFile(file, error);
        if (!bytes)
            return nullptr;
        auto document = nlohmann::json::parse(bytes->begin(), bytes->end());
        auto record = platform::base64::decode(
            document[SettingsStore::settingsKey]["data"].get<std::string>());
        if (!record)
            return nullptr;
        return nlohmann::json::parse(record->begin(), record->end());
    }

    std::filesystem::path file = directory / "config" / "com.ferrow.app" / "defaults.json";
    platform::FileUserDefaults* domain = nullptr;
    WindowsSettingsView* pane = nullptr;
};

void clickToggle(palem::PalemToggle* toggle) {
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->switchRect().center().toPoint());
    pump();
}

// A picker moved to its last entry from the keyboard, as a user would without opening it.
void pickLast(ChoicePicker* picker) {
    ASSERT_NE(picker, nullptr);
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_End);
    pump();
}

// One control of the pane, driven as a user would: the field it must write, and the text under
// or beside it that must follow (none where the text is fixed).
struct ControlRow {
    const char* name;
    std::function<void(WindowsPane&)> act;
    const char* key;
    nlohmann::json value;
    std::function<QString(const WindowsPane&)> text = {};
    const char* before = "";
    const char* after = "";
};

void PrintTo(const ControlRow& row, std::ostream* out) {
    *out << row.name;
}

class WindowsControlTest : public WindowsPane, public ::testing::WithParamInterface<ControlRow> {};

TEST_P(WindowsControlTest, WritesItsFieldInTheStoreAndThePreferencesFileAndItsTextFollows) {
    const auto& row = GetParam();
    open();
    if (row.text) {
        EXPECT_EQ(row.text(*this), QString::fromUtf8(row.before));
    }
    int announcements = 0;
    auto listening = settings().objectWillChange().sink([&] { ++announcements; });
    row.act(*this);
    EXPECT_EQ(storedInFile()[row.key], row.value);
    EXPECT_EQ(announcements, 1);
    if (row.text) {
        EXPECT_EQ(row.text(*this), QString::fromUtf8(row.after));
    }
}

std::function<void(WindowsPane&)> picksLast(const char* name) {
    return [name](WindowsPane& p) { pickLast(p.find<ChoicePicker>(name)); };
}
std::function<void(WindowsPane&)> clicks(const char* name) {
    return [name](WindowsPane& p) { clickToggle(p.find<palem::PalemToggle>(name)); };
}
std::function<QString(const WindowsPane&)> noteOf(const char* name) {
    return [name](const WindowsPane& p) { return p.note(name); };
}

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
    const QString on = caption("settings.windows.focusOnlyChosen");
    clickToggle(toggle);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_NE(caption("settings.windows.focusOnlyChosen"), on);
    clickToggle(toggle);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(caption("settings.windows.focusOnlyChosen"), on);
    EXPECT_EQ(find<palem::PalemToggle>("settings.windows.focusOnlyChosen"), toggle);
    EXPECT_EQ(storedInFile()["focusOnlyChosenWindow"], true);
}

// The status menu or another window stores a value while the pane is open: the pane shows it,
// with the same controls, and writes nothing back.
TEST_F(WindowsPane, AChangeMadeElsewhereUpdatesThePickersSwitchesAndNotes) {
    open();
    auto* panel = find<ChoicePicker>("settings.windows.panelDisplay");
    auto* minimised = find<palem::PalemToggle>("settings.windows.minimised");
    int announcements = 0;
    auto listening = settings().objectWillChange().sink([&] { ++announcements; });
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

TEST_F(WindowsPane, ReChoosingTheSelectedEntryWritesNothing) {
    open([](FerrowSettings& s) { s.panelDisplay = PanelDisplay::allDisplays; });
    auto* panel = find<ChoicePicker>("settings.windows.panelDisplay");
    ASSERT_EQ(panel->currentText(), "Every display");
    int announcements = 0;
    auto listening = settings().objectWillChange().sink([&] { ++announcements; });
    pickLast(panel);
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
        EXPECT_EQ(toggle->accessibleName().isEmpty() ? toggle->text() : toggle->accessibleName(),
                  QString::fromUtf8(row.label));
    }
}

// Every text the pane shows, as a Linux desktop words it.
TEST_F(WindowsPane, TextsAreWordedForThisDesktop) {
    open();
    QStringList texts;
    for (auto* label : pane->findChildren<QLabel*>())
        texts << label->text();
    for (auto* button : pane->findChildren<QAbstractButton*>())
        texts << button->text() << button->accessibleName();
    for (auto* picker : pane->findChildren<QComboBox*>())
        for (int i = 0; i < picker->count(); ++i)
            texts << picker->itemText(i);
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
    for (const QString& text : texts)
        for (const char* foreign : {"Mac", "Dock", "menu bar", "\u2318", "\u2325", "\u2303"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(foreign))) << text;
}

TEST_F(WindowsPane, Screenshots) {
    open();
    if (auto* focused = QApplication::focusWidget())
        focused->clearFocus();
    EXPECT_TRUE(testing::saveLightAndDark(*pane, QStringLiteral("WindowsSettingsView"), {},
                                          [&](AppearanceKind) {
                                              tintWithProductAccent(*window());
                                              pump();
                                          }));
}

} // namespace
} // namespace ferrow
