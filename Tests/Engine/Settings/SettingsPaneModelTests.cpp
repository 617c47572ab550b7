// The pane-model base over a real settings store on counted in-memory defaults.
#include "Engine/Settings/SettingsPaneModel.h"

#include "Tests/Support/SettingsSamples.h"
#include "Tests/Support/ViewModelHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace ferrow {
namespace {

using testing::CountingUserDefaults;

// Counts separately what the model announces, what the store publishes and what reaches the
// defaults, so a test can tell one write that leads to one of each from a repeated or missing
// signal.
class PaneModelTest : public ::testing::Test {
protected:
    PaneModelTest() {
        // Reads the settings back through the model from inside the announcement. What it finds
        // there is the value a listener sees at that moment, which the write test compares with
        // the state before the change.
        subscription = model->objectWillChange.sink([this] {
            ++announcements;
            // Announced before the new value is stored.
            seenInside = model->settings();
        });
        published = 0;
        // The first value delivered is dropped, so only changes made after subscribing are
        // counted.
        publication =
            settings.publisher().sinkDroppingFirst([this](const FerrowSettings&) { ++published; });
    }

    // The store and the refresh subject are declared before the model that uses them, so they
    // outlive it; the subscriptions come last and end first.
    CountingUserDefaults defaults;
    SettingsStore settings{defaults};
    platform::PassthroughSubject<void> refresh;
    std::unique_ptr<SettingsPaneModel> model =
        std::make_unique<SettingsPaneModel>(settings, &refresh);
    int announcements = 0;
    int published = 0;
    FerrowSettings seenInside;
    platform::AnyCancellable subscription;
    platform::AnyCancellable publication;
};

// One write through the base, and what it leads to.
struct WriteRow {
    // The first function prepares the store, the second makes the write under test. The last one
    // checks the stored result and is asked even when no change is expected.
    const char* name;
    std::function<void(FerrowSettings&)> stored;
    std::function<void(SettingsPaneModel&)> write;
    bool changes;
    std::function<bool(const FerrowSettings&)> holds;
};

// Lets GoogleTest show a row by its name in place of its raw bytes.
void PrintTo(const WriteRow& row, std::ostream* out) {
    *out << row.name;
}

class PaneModelWrite : public PaneModelTest, public ::testing::WithParamInterface<WriteRow> {};

TEST_P(PaneModelWrite, WritesThroughTheStoreOnlyOnARealChange) {
    const auto& row = GetParam();
    // Preparing a row may itself write and announce, so the counters are cleared only after it.
    settings.update(row.stored);
    const auto before = settings.current();
    announcements = published = 0;
    defaults.writes = 0;

    row.write(*model);

    // A real change must cause exactly one announcement, one write and one publication; a value
    // equal to the stored one causes none of them.
    const int expected = row.changes ? 1 : 0;
    EXPECT_EQ(announcements, expected);
    EXPECT_EQ(defaults.writes, expected);
    EXPECT_EQ(published, expected);
    // Without a change there is no announcement, so the value noted in the callback would say
    // nothing about this write.
    if (row.changes) {
        EXPECT_EQ(seenInside, before) << "the announcement comes before the value is stored";
    }
    EXPECT_TRUE(row.holds(model->settings()));
}

const AppRef alpha = testing::sampleApp("alpha", 1);
const AppRef beta = testing::sampleApp("beta", 2);

// Whether something changed is judged after the value is normalised. Setting 7 is out of range and
// becomes 1: with 1 already stored nothing happens, while with 3 stored the same call is a change
// from 3 to 1.
INSTANTIATE_TEST_SUITE_P(
    Fields, PaneModelWrite,
    ::testing::Values(
        WriteRow{"currentBoolean", [](FerrowSettings&) {},
                 [](SettingsPaneModel& m) { m.set(&FerrowSettings::showTabs, true); }, false,
                 [](const FerrowSettings& s) { return s.showTabs; }},
        WriteRow{"newBoolean", [](FerrowSettings&) {},
                 [](SettingsPaneModel& m) { m.set(&FerrowSettings::showTabs, false); }, true,
                 [](const FerrowSettings& s) { return !s.showTabs; }},
        WriteRow{
            "currentEnumeration", [](FerrowSettings&) {},
            [](SettingsPaneModel& m) { m.set(&FerrowSettings::style, SwitcherStyle::previews); },
            false, [](const FerrowSettings& s) { return s.style == SwitcherStyle::previews; }},
        WriteRow{"newEnumeration", [](FerrowSettings&) {},
                 [](SettingsPaneModel& m) { m.set(&FerrowSettings::style, SwitcherStyle::icons); },
                 true, [](const FerrowSettings& s) { return s.style == SwitcherStyle::icons; }},
        WriteRow{
            "outOfRangeWhileDefaultStored", [](FerrowSettings&) {},
            [](SettingsPaneModel& m) { m.set(&FerrowSettings::likelyNextCount, std::int64_t{7}); },
            false, [](const FerrowSettings& s) { return s.likelyNextCount == 1; }},
        WriteRow{
            "outOfRangeWhileOtherStored", [](FerrowSettings& s) { s.likelyNextCount = 3; },
            [](SettingsPaneModel& m) { m.set(&FerrowSettings::likelyNextCount, std::int64_t{7}); },
            true, [](const FerrowSettings& s) { return s.likelyNextCount == 1; }},
        WriteRow{"duplicatePins", [](FerrowSettings&) {},
                 [](SettingsPaneModel& m) {
                     // Same identifier as the first pin under another name. Of the two, the first
                     // is kept, and the order of the remaining pins stays.
                     AppRef again{alpha.bundleID, "Other name"};
                     m.set(&FerrowSettings::pins, std::vector<AppRef>{alpha, again, beta});
                 },
                 true,
                 [](const FerrowSettings& s) {
                     return s.pins == std::vector<AppRef>{alpha, beta};
                 }},
        WriteRow{"throughABinding", [](FerrowSettings&) {},
                 [](SettingsPaneModel& m) {
                     // A write through a binding has to meet the same expectations as a direct
                     // one.
                     m.binding(&FerrowSettings::arrange).set(ArrangeMode::recent);
                 },
                 true, [](const FerrowSettings& s) { return s.arrange == ArrangeMode::recent; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaneModelTest, ABindingReadsTheNormalisedStoredValue) {
    // The binding holds no copy of the value. Setting 3 reads back as 3, setting 7 reads back as
    // 1, and a 2 written straight to the store is seen at the next read.
    auto binding = model->binding(&FerrowSettings::likelyNextCount);
    EXPECT_EQ(binding.get(), 1);
    binding.set(3);
    EXPECT_EQ(binding.get(), 3);
    binding.set(7);
    EXPECT_EQ(binding.get(), 1);
    settings.update([](FerrowSettings& s) { s.likelyNextCount = 2; });
    EXPECT_EQ(binding.get(), 2) << "read fresh, never cached";
}

// The change bypasses the model, which hears of it from the store and must pass it on once, not
// twice.
TEST_F(PaneModelTest, AChangeFromElsewhereAnnouncesOnce) {
    settings.update([](FerrowSettings& s) { s.learnFromSwitching = false; });
    EXPECT_EQ(announcements, 1);
}

// The refresh signal is for data kept outside the settings: listeners are told to read again, but
// nothing is written.
TEST_F(PaneModelTest, ARefreshAnnouncesWithoutASettingsChange) {
    refresh.send();
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(defaults.writes, 0);
}

TEST_F(PaneModelTest, AModelWithoutARefreshSignalStillFollowsTheStore) {
    // The refresh argument is left out here, so following the store must not depend on it.
    SettingsPaneModel plain(settings);
    int heard = 0;
    auto listening = plain.objectWillChange.sink([&] { ++heard; });
    settings.update([](FerrowSettings& s) { s.showTabs = false; });
    EXPECT_EQ(heard, 1);
}

TEST_F(PaneModelTest, ADestroyedModelHearsNothingMore) {
    // The listener is released before the model it listens to. After that, both sources the model
    // followed, the store and the refresh signal, are triggered in turn.
    subscription = {};
    model.reset();
    // Under the address sanitiser a delivery to the freed model would be reported here.
    settings.update([](FerrowSettings& s) { s.showTabs = false; });
    refresh.send();
    EXPECT_EQ(announcements, 0);
    // The store itself carries on and takes the change; only the model has stopped listening.
    EXPECT_FALSE(settings.current().showTabs);
}

} // namespace
} // namespace ferrow
