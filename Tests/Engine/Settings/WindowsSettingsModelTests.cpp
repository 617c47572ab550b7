// The Windows pane's model over a real settings store: its choice lists, the switches' table,
// the field each control writes, and the texts that follow the stored values.
#include "Engine/Settings/WindowsSettingsModel.h"

#include "Engine/Settings/AppListModel.h"
#include "Foundation/MainQueue.h"
#include "Tests/Support/FakeAppListing.h"
#include "Tests/Support/SettingsChoiceRows.h"
#include "Tests/Support/ViewModelHarness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow {
namespace {

using testing::CountingUserDefaults;

using testing::ChoicesRow;
using testing::choicesRow;

// Checks the pane's controls by the JSON they save, the number of saves and the number of
// announcements. The fixture builds the model over a real store on counting defaults and zeroes
// the write counter after construction. A ControlRow turns one control into a write through its
// binding, together with the stored value and the text expected afterwards; repeating the write
// must move neither counter. Further tests change the store directly or just read the texts, to
// show that changes from outside arrive and that reading has no effect.
class WindowsChoices : public ::testing::TestWithParam<ChoicesRow> {};

TEST_P(WindowsChoices, OneEntryPerCaseInDeclarationOrder) {
    const auto& row = GetParam();
    EXPECT_EQ(row.titles(), row.expected);
    EXPECT_TRUE(row.inDeclarationOrder());
}

// The title for the pointer's display stands second in one list and first in another, so lists
// that were mixed up would show in the order.
INSTANTIATE_TEST_SUITE_P(
    Lists, WindowsChoices,
    ::testing::Values(choicesRow("spaces", &WindowsSettingsModel::spacesChoices,
                                 {"All Spaces", "This Space"}),
                      choicesRow("displays", &WindowsSettingsModel::displaysChoices,
                                 {"All displays", "Display with the pointer"}),
                      choicesRow("panelDisplay", &WindowsSettingsModel::panelDisplayChoices,
                                 {"Display with the pointer", "Main display", "Every display"})),
    [](const auto& info) { return std::string(info.param.name); });

class WindowsModelTest : public ::testing::Test {
protected:
    // The model is built in the body, when the store and the neverShow list it takes are already
    // initialised.
    WindowsModelTest() {
        model = std::make_unique<WindowsSettingsModel>(
            WindowsSettingsModel::Dependencies{.settings = settings, .neverShow = neverShow});
        subscription = model->objectWillChange.sink([this] { ++announcements; });
        // Zeroed last, so that anything written while the store, the list and the model were set
        // up is not counted.
        defaults.writes = 0;
    }

    // Parses the raw bytes last saved and not the store's current value, so a test sees the key
    // and the form that reach the defaults. Bytes that are not JSON make parse throw, which fails
    // the test.
    nlohmann::json stored() const {
        auto bytes = defaults.data(SettingsStore::settingsKey);
        // With nothing saved the result is JSON null. Indexing that temporary by key gives null
        // again, so a lost save fails the comparison instead of ending the run.
        if (!bytes)
            return nullptr;
        return nlohmann::json::parse(bytes->begin(), bytes->end());
    }

    CountingUserDefaults defaults;
    SettingsStore settings{defaults};
    // The queue below is built on this clock, so the clock has to be declared first.
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    testing::FakeAppListing apps;
    // The model's dependencies ask for this list. It takes the store, the fake listing and the
    // queue, which therefore stand above it.
    AppListModel neverShow{{.settings = settings,
                            .appList = apps,
                            .field = &FerrowSettings::neverShow,
                            .mainQueue = queue}};
    std::unique_ptr<WindowsSettingsModel> model;
    int announcements = 0;
    platform::AnyCancellable subscription;
};

TEST_F(WindowsModelTest, TheShowSwitchesAreListedInOrderOverTheirFields) {
    // The last member is a pointer to the settings field, so a switch wired to another setting
    // fails even when its texts are right.
    const std::vector<WindowsSettingsModel::Toggle> expected{
        {"settings.windows.minimised", "Minimised windows",
         "Windows minimised to the taskbar are listed, and come back when chosen.",
         &FerrowSettings::showMinimized},
        {"settings.windows.hiddenApps", "Windows of hidden apps",
         "Windows of hidden apps are listed. Choosing one shows the app again.",
         &FerrowSettings::showHiddenApps},
        {"settings.windows.windowlessApps", "Apps with no open windows",
         "Running apps with no window are listed last. Choosing one brings the app forward.",
         &FerrowSettings::showWindowlessApps},
    };
    EXPECT_EQ(WindowsSettingsModel::showToggles(), expected);
}

// One control of the pane, as its binding writes the field: the key and value in the stored
// record, and the text that must follow (empty where none does).
struct ControlRow {
    const char* name;
    // Type-erased, so that rows over enum fields and bool fields fit into one table.
    std::function<void(WindowsSettingsModel&)> write;
    const char* key;
    // Enum values are expected as strings, such as "currentSpace", and switches as JSON booleans.
    nlohmann::json value;
    std::function<std::string(const WindowsSettingsModel&)> text;
    std::string before;
    std::string after;
};

void PrintTo(const ControlRow& row, std::ostream* out) {
    *out << row.name;
}

// T is deduced from both the field and the value, so a value of another type than the field's does
// not compile.
template <typename T>
ControlRow control(const char* name, T FerrowSettings::*field, T value, const char* key,
                   nlohmann::json json,
                   std::function<std::string(const WindowsSettingsModel&)> text = {},
                   std::string before = {}, std::string after = {}) {
    // The lambda copies the field and the value, so the row can outlive this call, and it asks the
    // model for the binding anew at each write.
    return {name,
            [field, value](WindowsSettingsModel& m) { m.binding(field).set(value); },
            key,
            std::move(json),
            std::move(text),
            std::move(before),
            std::move(after)};
}

// GoogleTest builds a new fixture for each row, so a row starts from an empty store and not from
// what the row before it wrote.
class WindowsControl : public WindowsModelTest, public ::testing::WithParamInterface<ControlRow> {};

TEST_P(WindowsControl, WritesItsFieldOnceAndItsTextFollows) {
    const auto& row = GetParam();
    // A std::function left empty tests false here; calling it would throw.
    if (row.text) {
        EXPECT_EQ(row.text(*model), row.before);
    }
    row.write(*model);
    EXPECT_EQ(stored()[row.key], row.value);
    // A row's value has to differ from that of a fresh store. Otherwise this first write would
    // already be dropped as equal and the count would stay 0.
    EXPECT_EQ(defaults.writes, 1);
    EXPECT_EQ(announcements, 1);
    if (row.text) {
        EXPECT_EQ(row.text(*model), row.after);
    }

    row.write(*model);
    EXPECT_EQ(defaults.writes, 1) << "an equal value is neither stored nor announced";
    EXPECT_EQ(announcements, 1);
}

// A plain function converts to the row's std::function, so the table can pass it by name.
std::string spacesNote(const WindowsSettingsModel& m) {
    return m.spacesNote();
}
std::string displaysNote(const WindowsSettingsModel& m) {
    return m.displaysNote();
}
std::string panelNote(const WindowsSettingsModel& m) {
    return m.panelDisplayNote();
}
// This text has no method of its own; it is the caption inside the toggle.
std::string focusCaption(const WindowsSettingsModel& m) {
    return m.focusOnlyChosenToggle().caption;
}

// Both panelDisplay rows begin with the note for the pointer's display, the fresh store's value,
// and move away from it to different notes. Switches that start on are written false, and
// showWindowlessApps, which starts off, is written true.
INSTANTIATE_TEST_SUITE_P(
    Fields, WindowsControl,
    ::testing::Values(
        control("thisSpace", &FerrowSettings::spaces, SpacesScope::currentSpace, "spaces",
                "currentSpace", spacesNote, "Windows on every desktop, and those in full screen.",
                "Only windows on the desktop you are on."),
        control("pointerDisplay", &FerrowSettings::displays, DisplaysScope::pointerDisplay,
                "displays", "pointerDisplay", displaysNote, "Windows on every display.",
                "Only windows on the display the pointer is on."),
        control("minimised", &FerrowSettings::showMinimized, false, "showMinimized", false),
        control("hiddenApps", &FerrowSettings::showHiddenApps, false, "showHiddenApps", false),
        control("windowlessApps", &FerrowSettings::showWindowlessApps, true, "showWindowlessApps",
                true),
        control("focusAllWindows", &FerrowSettings::focusOnlyChosenWindow, false,
                "focusOnlyChosenWindow", false, focusCaption,
                "The app\u2019s other windows stay where they are.",
                "All of the app\u2019s windows come forward, as with the desktop\u2019s own "
                "switcher."),
        control("mainDisplay", &FerrowSettings::panelDisplay, PanelDisplay::mainDisplay,
                "panelDisplay", "mainDisplay", panelNote,
                "The switcher opens on the display the pointer is on.",
                "The switcher always opens on the main display."),
        control("everyDisplay", &FerrowSettings::panelDisplay, PanelDisplay::allDisplays,
                "panelDisplay", "allDisplays", panelNote,
                "The switcher opens on the display the pointer is on.",
                "The switcher opens on every display at once.")),
    [](const auto& info) { return std::string(info.param.name); });

// The switch's title, identifier and field stay; only the caption follows the value, and back.
TEST_F(WindowsModelTest, TheFocusSwitchsCaptionComesBackWhenSwitchedOnAgain) {
    // Kept as a copy, so the later writes cannot change what the last comparison uses.
    const auto on = model->focusOnlyChosenToggle();
    EXPECT_EQ(on.id, "settings.windows.focusOnlyChosen");
    EXPECT_EQ(on.title, "Bring forward only the window you chose");
    EXPECT_EQ(on.field, &FerrowSettings::focusOnlyChosenWindow);
    model->set(&FerrowSettings::focusOnlyChosenWindow, false);
    const auto off = model->focusOnlyChosenToggle();
    EXPECT_EQ(off.title, on.title);
    EXPECT_NE(off.caption, on.caption);
    model->set(&FerrowSettings::focusOnlyChosenWindow, true);
    // Compares the whole toggle with that copy, not just the caption.
    EXPECT_EQ(model->focusOnlyChosenToggle(), on);
}

// A change made elsewhere (the status menu, another window) reaches the pane's texts too.
TEST_F(WindowsModelTest, AChangeMadeThroughTheStoreIsAnnouncedAndRead) {
    // Written past the model, straight into the store. The single announcement shows that the
    // model passes such a change on.
    settings.update([](FerrowSettings& s) { s.panelDisplay = PanelDisplay::mainDisplay; });
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(model->panelDisplayNote(), "The switcher always opens on the main display.");
    // A value remembered from when the model was built would fail here.
    EXPECT_EQ(model->binding(&FerrowSettings::panelDisplay).get(), PanelDisplay::mainDisplay);
}

TEST_F(WindowsModelTest, ReadingTheTextsWritesNothing) {
    (void)model->spacesNote();
    (void)model->displaysNote();
    (void)model->panelDisplayNote();
    (void)model->focusOnlyChosenToggle();
    // The results above are discarded on purpose; the counters started at zero and must still be
    // there.
    EXPECT_EQ(defaults.writes, 0);
    EXPECT_EQ(announcements, 0);
}

} // namespace
} // namespace ferrow
