// The Appearance pane's model over a real settings store, fake permissions and a recording
// router: its choice lists, the field each control writes, and the Screen Recording grant.
#include "Engine/Settings/AppearanceSettingsModel.h"

#include "Tests/Support/SettingsChoiceRows.h"
#include "Tests/Support/TemporaryDirectory.h"
#include "Tests/Support/ViewModelHarness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow {
namespace {

using testing::CountingUserDefaults;
using testing::FakePermissions;
using testing::RecordingRouter;

using testing::ChoicesRow;
using testing::choicesRow;

// Runs once per choice list of the pane, with the list and its expected titles carried in the row.
class AppearanceChoices : public ::testing::TestWithParam<ChoicesRow> {};

TEST_P(AppearanceChoices, OneEntryPerCaseInDeclarationOrder) {
    const auto& row = GetParam();
    EXPECT_EQ(row.titles(), row.expected);
    EXPECT_TRUE(row.inDeclarationOrder());
}

// The titles are spelled out by hand, in order, so a renamed, added or moved choice fails here.
// The row's name becomes the end of the test's name.
INSTANTIATE_TEST_SUITE_P(
    Lists, AppearanceChoices,
    ::testing::Values(
        choicesRow("style", &AppearanceSettingsModel::styleChoices, {"Previews", "List", "Icons"}),
        choicesRow("size", &AppearanceSettingsModel::sizeChoices, {"Small", "Medium", "Large"}),
        choicesRow("appearance", &AppearanceSettingsModel::appearanceChoices,
                   {"Match System", "Light", "Dark"}),
        choicesRow("colour", &AppearanceSettingsModel::colourChoices,
                   {"Accent", "System colour", "White"})),
    [](const auto& info) { return std::string(info.param.name); });

// A model over real settings, with counters for what it writes and announces. Both counters stand
// at zero when a test body starts.
class AppearanceModelTest : public ::testing::Test {
protected:
    AppearanceModelTest() {
        // The grant has to be set before the model is made, because the model reads it during
        // construction. Previews start out not allowed.
        permissions.granted = {true, false};
        model = std::make_unique<AppearanceSettingsModel>(AppearanceSettingsModel::Dependencies{
            .settings = settings, .permissions = permissions, .router = router});
        // Subscribing comes after construction, so only later changes are counted.
        subscription = model->objectWillChange.sink([this] { ++announcements; });
        // Drops whatever was written while the store and the model were set up, so that a test can
        // expect exact counts.
        defaults.writes = 0;
    }

    // The record in the defaults, as the file would hold it.
    nlohmann::json stored() const {
        // Reads the raw bytes rather than asking the store, so a value that never left memory
        // would not pass. With nothing stored the result is a null JSON, and a key looked up in
        // that gives null, which matches no row's value.
        auto bytes = defaults.data(SettingsStore::settingsKey);
        if (!bytes)
            return nullptr;
        return nlohmann::json::parse(bytes->begin(), bytes->end());
    }

    // The order of these members matters: the store refers to the defaults, the router to the
    // journal, and the model to all of them. Destruction runs backwards, so the subscription goes
    // first, before the counter its callback increments.
    CountingUserDefaults defaults;
    SettingsStore settings{defaults};
    FakePermissions permissions;
    std::vector<std::string> journal;
    RecordingRouter router{journal};
    std::unique_ptr<AppearanceSettingsModel> model;
    int announcements = 0;
    platform::AnyCancellable subscription;
};

// One control of the pane, as its binding writes the field.
struct ControlRow {
    const char* name;
    // Sets the field through the model's binding, the way the control does.
    std::function<void(AppearanceSettingsModel&)> write;
    const char* key;
    // The value as JSON, which for an enumeration is its text.
    nlohmann::json value;
    // Tells whether the given settings carry the new value in this row's field.
    std::function<bool(const FerrowSettings&)> holds;
};

// GoogleTest finds this by argument lookup and shows the row's name in a failure instead of the
// bytes of the struct.
void PrintTo(const ControlRow& row, std::ostream* out) {
    *out << row.name;
}

// Builds the write and the check from one member pointer, so the two cannot drift to different
// fields. T is deduced from the field and from the value, which makes a value of another type a
// compile error.
template <typename T>
ControlRow control(const char* name, T FerrowSettings::*field, T value, const char* key,
                   nlohmann::json json) {
    return {name, [field, value](AppearanceSettingsModel& m) { m.binding(field).set(value); }, key,
            std::move(json), [field, value](const FerrowSettings& s) { return s.*field == value; }};
}

class AppearanceControl : public AppearanceModelTest,
                          public ::testing::WithParamInterface<ControlRow> {};

TEST_P(AppearanceControl, WritesItsFieldOnceAndTheSameValueAgainWritesNothing) {
    const auto& row = GetParam();
    row.write(*model);
    EXPECT_TRUE(row.holds(settings.current()));
    EXPECT_EQ(stored()[row.key], row.value);
    // Exactly one write and one announcement also require that the row's value differs from what
    // the new store held.
    EXPECT_EQ(defaults.writes, 1);
    EXPECT_EQ(announcements, 1);

    row.write(*model);
    EXPECT_EQ(defaults.writes, 1) << "an equal value is neither stored nor announced";
    EXPECT_EQ(announcements, 1);
    // None of these controls sends the user anywhere through the router.
    EXPECT_TRUE(journal.empty());
}

// Each value has to differ from the default of its field. A row that repeated the default would
// fail on its first write, with a count of 0 instead of 1.
INSTANTIATE_TEST_SUITE_P(
    Fields, AppearanceControl,
    ::testing::Values(
        control("style", &FerrowSettings::style, SwitcherStyle::icons, "style", "icons"),
        control("size", &FerrowSettings::size, SwitcherSize::large, "size", "large"),
        control("numberKeys", &FerrowSettings::showNumberKeys, false, "showNumberKeys", false),
        control("mode", &FerrowSettings::appearance, AppearanceMode::dark, "appearance", "dark"),
        control("highlightWhileChoosing", &FerrowSettings::highlightWhileChoosing, false,
                "highlightWhileChoosing", false),
        control("highlightAfterSwitching", &FerrowSettings::highlightAfterSwitching, false,
                "highlightAfterSwitching", false),
        control("highlightColour", &FerrowSettings::highlightColor, HighlightColor::white,
                "highlightColor", "white")),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppearanceModelTest, TheGrantIsReadWhenMadeAndWhenShownOnly) {
    EXPECT_FALSE(model->previewsAllowed());
    // Changes the system's side only. The model goes on answering from the grant it last read,
    // until the pane is shown.
    permissions.granted.screenRecording = true;
    EXPECT_FALSE(model->previewsAllowed()) << "never polled";

    model->paneShown();
    EXPECT_TRUE(model->previewsAllowed());
    EXPECT_EQ(announcements, 1);
    // The second showing reads the same grant, so the count stays at 1.
    model->paneShown();
    EXPECT_EQ(announcements, 1) << "the same grant announces nothing";
    EXPECT_EQ(defaults.writes, 0) << "showing the pane writes nothing";
}

TEST_F(AppearanceModelTest, AllowAsksTheRouterAndChangesNothingUntilShownAgain) {
    // Asking only opens the system's settings, recorded in the journal. The grant itself is not
    // assumed, so the answer stays false until the pane is shown and reads it again.
    model->allowPreviews();
    EXPECT_EQ(journal, std::vector<std::string>{"openScreenRecordingSettings"});
    EXPECT_FALSE(model->previewsAllowed());
    EXPECT_EQ(announcements, 0);
    EXPECT_EQ(defaults.writes, 0);
}

// The settings file another process changes while the pane is open.
TEST(AppearanceModelFileTest, ShowingThePaneTakesInWhatAnotherProcessStored) {
    testing::TemporaryDirectory folder;
    const auto file = folder / "defaults.json";
    platform::FileUserDefaults defaults(file, std::chrono::milliseconds(0));
    SettingsStore settings(defaults);
    FakePermissions permissions;
    std::vector<std::string> journal;
    RecordingRouter router(journal);
    AppearanceSettingsModel model(
        {.settings = settings, .permissions = permissions, .router = router});
    // A change of this process's own, flushed to the file before the other one writes. The test
    // later needs both changes to survive.
    model.set(&FerrowSettings::size, SwitcherSize::small);
    defaults.flush();
    int announcements = 0;
    auto subscription = model.objectWillChange.sink([&] { ++announcements; });

    {
        // A second defaults object on the same file plays the other process. It changes the style
        // and leaves the size as it finds it in the file.
        platform::FileUserDefaults other(file, std::chrono::milliseconds(0));
        SettingsStore(other).update([](FerrowSettings& s) { s.style = SwitcherStyle::icons; });
    }
    EXPECT_EQ(model.settings().style, SwitcherStyle::previews) << "until the pane is shown";
    model.paneShown();
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(model.settings().style, SwitcherStyle::icons);
    EXPECT_EQ(model.settings().size, SwitcherSize::small);

    // This write has to start from the settings taken in when the pane was shown. Built on the
    // older copy, it would put the style back to previews.
    model.set(&FerrowSettings::showNumberKeys, false);
    defaults.flush();
    // Opens the file anew, so the checks see what was saved and not what the first store
    // remembers.
    platform::FileUserDefaults reopened(file);
    const auto saved = SettingsStore(reopened).current();
    EXPECT_EQ(saved.style, SwitcherStyle::icons) << "the next write keeps the other's change";
    EXPECT_FALSE(saved.showNumberKeys);
}

} // namespace
} // namespace ferrow
