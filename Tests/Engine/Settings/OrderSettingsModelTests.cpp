// The Order pane's model over a real settings store on counted in-memory defaults, with its pin
// list over a catalogue the test hands in: the choice lists and notes, the field each picker
// writes, moving pins and applying the picker's selection.
#include "Engine/Settings/OrderSettingsModel.h"

#include "Engine/Settings/AppListModel.h"
#include "Foundation/MainQueue.h"
#include "Tests/Support/FakeAppListing.h"
#include "Tests/Support/QueueDriver.h"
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
using Pins = std::vector<AppRef>;

// Shared samples. AppRef equality takes in the name as well as the identifier, as the
// pinnedIdentifierOtherName row below depends on, so the tests pass these constants around instead
// of retyping them.
const AppRef mail{"com.apple.mail", "Mail"};
const AppRef notes{"com.apple.Notes", "Notes"};
const AppRef draft{"org.example.Draft", "Draft"};
const AppRef terminal{"org.example.Terminal", "Terminal"};
// The lower-case name tells two sort orders apart. Compared by bytes, "browser" would land after
// "Zebra"; with case ignored it comes before "Calendar", which is what the fiveNew row expects.
const AppRef browser{"org.example.Browser", "browser"};
const AppRef calendar{"org.example.Calendar", "Calendar"};
const AppRef music{"org.example.Music", "Music"};
const AppRef zebra{"org.example.Zebra", "Zebra"};

// Keeps the order of the choices, so one vector comparison checks the count, the wording and the
// position of the titles together.
template <typename V> std::vector<std::string> titlesOf(const std::vector<SettingsChoice<V>>& c) {
    std::vector<std::string> titles;
    for (const auto& choice : c)
        titles.push_back(choice.title);
    return titles;
}
template <typename V> std::vector<V> valuesOf(const std::vector<SettingsChoice<V>>& choices) {
    std::vector<V> values;
    for (const auto& choice : choices)
        values.push_back(choice.value);
    return values;
}

// Titles and values are checked as two parallel lists, so together they fix the pairs: the second
// title, "Recent", has to belong to the second value.
TEST(OrderChoices, OneEntryPerValueInDeclarationOrderWithItsTitle) {
    EXPECT_EQ(titlesOf(OrderSettingsModel::arrangeChoices()),
              (std::vector<std::string>{"Adaptive", "Recent", "Most used"}));
    // Comparing with the enum's own case list means that a mode the picker leaves out, repeats or
    // reorders fails here.
    EXPECT_EQ(valuesOf(OrderSettingsModel::arrangeChoices()), allCases<ArrangeMode>());
    EXPECT_EQ(titlesOf(OrderSettingsModel::firstStopChoices()),
              (std::vector<std::string>{"Previous window", "Most likely window"}));
    EXPECT_EQ(valuesOf(OrderSettingsModel::firstStopChoices()), allCases<FirstStop>());
    EXPECT_EQ(titlesOf(OrderSettingsModel::likelyNextChoices()),
              (std::vector<std::string>{"Off", "1 suggestion", "2 suggestions", "3 suggestions"}));
    // The stored number equals the position in the list, with 0 standing for "Off", so "2
    // suggestions" at index 2 stores 2.
    EXPECT_EQ(valuesOf(OrderSettingsModel::likelyNextChoices()),
              (std::vector<std::int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(titlesOf(OrderSettingsModel::briefVisitChoices()),
              (std::vector<std::string>{"Off", "1 second", "2 seconds", "3 seconds"}));
    EXPECT_EQ(valuesOf(OrderSettingsModel::briefVisitChoices()),
              (std::vector<std::int64_t>{0, 1, 2, 3}));
}

// Wires the model and its pin list to one settings store, then counts the two effects an edit may
// have: writes to the defaults and change announcements. Both helpers that prepare state zero
// those counters at the end, so a test measures only what it does afterwards. A test that calls
// settings.update itself must reset them by hand if it goes on to count.
class OrderModelTest : public ::testing::Test {
protected:
    // The body runs after the member initialisers below, so the model already exists and nothing
    // done while building it is counted.
    OrderModelTest() {
        subscription = model->objectWillChange.sink([this] { ++announcements; });
    }
    // Puts pins in place through the store, as a real edit would, and then forgets the write that
    // took. The lambda moves out of pins, so it relies on update running it a single time.
    void store(Pins pins) {
        settings.update([&](FerrowSettings& s) { s.pins = std::move(pins); });
        announcements = defaults.writes = 0;
    }
    // The catalogue as the pin list has loaded it.
    void install(std::vector<InstalledApp> apps) {
        // The fake listing has to hold the apps before the load starts, because the pin list reads
        // its catalogue from there.
        listed.apps = std::move(apps);
        loadCatalog();
        announcements = defaults.writes = 0;
    }
    void loadCatalog() {
        // Loading finishes by way of the main queue, so the catalogue is not to be read until the
        // queue has been run to idle.
        pinList->loadCatalog();
        testing::runUntilIdle(queue);
        // Catches a load that never arrived, which would otherwise show up as missing pins further
        // on. A fatal assertion returns from this helper alone, so install and the test body still
        // carry on after it fails.
        ASSERT_EQ(pinList->catalog().size(), listed.apps.size());
    }
    Pins pins() const { return settings.current().pins; }
    // The record in the defaults, as the file would hold it.
    nlohmann::json stored() const {
        // Reads the bytes under the settings key and not the store's copy in memory, so a change
        // that was never saved is noticed. With no record the result is JSON null; bytes that are
        // not JSON make parse throw.
        auto bytes = defaults.data(SettingsStore::settingsKey);
        if (!bytes)
            return nullptr;
        return nlohmann::json::parse(bytes->begin(), bytes->end());
    }

    // The order of these members matters. Each object takes references to ones declared above it,
    // and destruction runs from the bottom up, so the store outlives the pin list and the pin list
    // outlives the model.
    CountingUserDefaults defaults;
    SettingsStore settings{defaults};
    testing::FakeAppListing listed;
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    // The pointer to member tells the general app list which field of the settings to edit, here
    // the pins. It gets the same store as the model below, so both see each other's changes.
    std::unique_ptr<AppListModel> pinList =
        std::make_unique<AppListModel>(AppListModel::Dependencies{.settings = settings,
                                                                  .appList = listed,
                                                                  .field = &FerrowSettings::pins,
                                                                  .mainQueue = queue});
    std::unique_ptr<OrderSettingsModel> model = std::make_unique<OrderSettingsModel>(
        OrderSettingsModel::Dependencies{.settings = settings, .pinList = *pinList});
    int announcements = 0;
    // Declared last so that it is destroyed first: its callback captures the fixture and
    // increments the counter above.
    platform::AnyCancellable subscription;
};

// All rows run against one model, so a note worked out once and kept would fail. The first-stop
// setting goes from previous to most likely and back again, and its note has to follow both ways.
TEST_F(OrderModelTest, EachNoteFollowsTheStoredValueInThisDesktopsWords) {
    struct Row {
        ArrangeMode arrange;
        FirstStop firstStop;
        const char* arrangeNote;
        const char* firstStopNote;
    };
    const Row rows[] = {
        {ArrangeMode::adaptive, FirstStop::previousWindow,
         "Your previous window, then your likely next, then the rest by last use.",
         "A quick Alt+Tab always goes back to where you just were."},
        {ArrangeMode::recent, FirstStop::mostLikelyWindow,
         "Strictly by last use. Nothing learned, nothing moved.",
         "A quick Alt+Tab goes where you usually go next, when Ferrow is sure."},
        {ArrangeMode::mostUsed, FirstStop::previousWindow,
         "Your previous window, then the apps you use most.",
         "A quick Alt+Tab always goes back to where you just were."},
    };
    for (const auto& row : rows) {
        // Both fields change in one update, so each pair of notes is read from a single consistent
        // state.
        settings.update([&](FerrowSettings& s) {
            s.arrange = row.arrange;
            s.firstStop = row.firstStop;
        });
        EXPECT_EQ(model->arrangeNote(), row.arrangeNote);
        EXPECT_EQ(model->firstStopNote(), row.firstStopNote);
    }
}

// One picker's write: the field stored, the key in the record, and whether it counts as a change.
struct WriteRow {
    const char* name;
    // Takes the model, so a row can go through either the general field binding or the special one
    // for the likely-next count.
    std::function<void(OrderSettingsModel&)> write;
    const char* key;
    // The value as JSON holds it: a mode is stored under its name, such as "recent", and a count
    // as a plain number.
    nlohmann::json value;
    // Also the number of announcements expected, since a write and an announcement go together. A
    // row with 0 does not have its key and value compared.
    int writes;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in
// failure messages instead of the bytes of the struct.
void PrintTo(const WriteRow& row, std::ostream* out) {
    *out << row.name;
}

// Joins the fixture with the parameter interface, so a test body has both the store helpers and
// GetParam.
class OrderWrite : public OrderModelTest, public ::testing::WithParamInterface<WriteRow> {};

TEST_P(OrderWrite, StoresTheValueOnceAndTheSameValueAgainWritesNothing) {
    // Starting from 2 makes the 0 of the briefVisitsOff row a real change whatever the default is.
    settings.update([](FerrowSettings& s) { s.briefVisitSeconds = 2; });
    // The update above has itself been counted, so the counters start again from zero here.
    announcements = defaults.writes = 0;
    const auto& row = GetParam();
    row.write(*model);
    EXPECT_EQ(defaults.writes, row.writes);
    EXPECT_EQ(announcements, row.writes);
    if (row.writes) {
        // Indexing a null record yields null, so a value that was never saved gives a failed
        // comparison and not an exception.
        EXPECT_EQ(stored()[row.key], row.value);
    }
    // The count has to stay where the first write left it: a row expecting 1 still shows 1 after
    // two calls, not 2.
    row.write(*model);
    EXPECT_EQ(defaults.writes, row.writes) << "an equal value is neither stored nor announced";
}

// The lambda at the end turns each row's name into a test name, so row names must be unique within
// the suite and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Pickers, OrderWrite,
    ::testing::Values(
        WriteRow{"arrangeRecent",
                 [](OrderSettingsModel& m) {
                     m.binding(&FerrowSettings::arrange).set(ArrangeMode::recent);
                 },
                 "arrange", "recent", 1},
        WriteRow{"arrangeSameAgain",
                 [](OrderSettingsModel& m) {
                     // A fresh store already holds adaptive, so even the first set is an equal
                     // value and expects no write.
                     m.binding(&FerrowSettings::arrange).set(ArrangeMode::adaptive);
                 },
                 "arrange", "adaptive", 0},
        WriteRow{"firstStopMostLikely",
                 [](OrderSettingsModel& m) {
                     m.binding(&FerrowSettings::firstStop).set(FirstStop::mostLikelyWindow);
                 },
                 "firstStop", "mostLikelyWindow", 1},
        WriteRow{"likelyNextThree", [](OrderSettingsModel& m) { m.likelyNextBinding().set(3); },
                 "likelyNextCount", 3, 1},
        WriteRow{"likelyNextOff", [](OrderSettingsModel& m) { m.likelyNextBinding().set(0); },
                 "likelyNextCount", 0, 1},
        // Out of the offered range: the store's normalisation gives the default, already stored.
        WriteRow{"likelyNextOutOfRange",
                 [](OrderSettingsModel& m) { m.likelyNextBinding().set(7); }, "likelyNextCount", 1,
                 0},
        WriteRow{
            "briefVisitsOff",
            [](OrderSettingsModel& m) { m.binding(&FerrowSettings::briefVisitSeconds).set(0); },
            "briefVisitSeconds", 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OrderModelTest, TheLikelyNextBindingReadsTheStoredCount) {
    // Uses 2 because the default is 1, so a binding that gave back the default would fail.
    settings.update([](FerrowSettings& s) { s.likelyNextCount = 2; });
    EXPECT_EQ(model->likelyNextBinding().get(), 2);
}

// One move over the pins Mail, Notes, Draft; an empty result: nothing changes or is announced.
struct MoveRow {
    const char* name;
    AppRef app;
    // Counted in places from where the pin stands: negative goes towards the front, positive
    // towards the end.
    int offset;
    // An empty list is free to mean "unchanged" because a move never removes a pin, so it cannot
    // be a real result here.
    Pins expected;
};

void PrintTo(const MoveRow& row, std::ostream* out) {
    *out << row.name;
}

class PinMove : public OrderModelTest, public ::testing::WithParamInterface<MoveRow> {};

TEST_P(PinMove, SwapsWithinTheListOnlyAndAnnouncesOnlyAChange) {
    const auto& row = GetParam();
    // Also zeroes the counters, so the expected 1 or 0 below belongs to the move alone.
    store({mail, notes, draft});
    model->movePin(row.app, row.offset);
    const bool changes = !row.expected.empty();
    EXPECT_EQ(pins(), changes ? row.expected : (Pins{mail, notes, draft}));
    EXPECT_EQ(announcements, changes ? 1 : 0);
    EXPECT_EQ(defaults.writes, changes ? 1 : 0);
}

// The firstDownTwo row shows that a move is a swap: Mail at index 0 trades places with Draft at
// index 2, giving Draft, Notes, Mail, where shifting would give Notes, Draft, Mail. A target
// outside the list is ignored and not clamped: Notes at index 1 moved by 1000 stays put instead of
// going to the end.
INSTANTIATE_TEST_SUITE_P(
    Moves, PinMove,
    ::testing::Values(MoveRow{"middleUp", notes, -1, {notes, mail, draft}},
                      MoveRow{"middleDown", notes, +1, {mail, draft, notes}},
                      MoveRow{"firstDownTwo", mail, +2, {draft, notes, mail}},
                      MoveRow{"firstUp", mail, -1, {}}, MoveRow{"lastDown", draft, +1, {}},
                      MoveRow{"farPastTheEnd", notes, 1000, {}},
                      MoveRow{"farBeforeTheStart", notes, -1000, {}},
                      MoveRow{"notPinned", terminal, -1, {}},
                      // Equal means the same identifier and the same name.
                      MoveRow{"pinnedIdentifierOtherName", {notes.bundleID, "Notebook"}, -1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The picker's Done over an installed catalogue, starting from the stored pins.
struct ApplyRow {
    const char* name;
    Pins stored;
    // Holds identifiers without names, so a name has to come from the stored pin or from the
    // catalogue.
    AppListModel::Selection ticked;
    Pins expected;
};

void PrintTo(const ApplyRow& row, std::ostream* out) {
    *out << row.name;
}

class PinApply : public OrderModelTest, public ::testing::WithParamInterface<ApplyRow> {};

TEST_P(PinApply, KeepsThePinsInOrderAndAppendsNewAppsByName) {
    const auto& row = GetParam();
    // Listed out of alphabetical order and with mixed flags, so the sorted result cannot come from
    // the order of the catalogue or from the flag.
    install({{zebra, false},
             {terminal, true},
             {music, false},
             {browser, false},
             {calendar, true},
             {mail, true}});
    // Follows install, so the pins change while the catalogue is already loaded, as when the
    // picker is open.
    store(row.stored);
    model->applyPins(row.ticked);
    EXPECT_EQ(pins(), row.expected);
    // Worked out from the row itself: when the expected pins equal the stored ones, as in
    // unknownTicked, Done must neither write nor announce.
    const bool changes = row.expected != row.stored;
    EXPECT_EQ(announcements, changes ? 1 : 0);
    EXPECT_EQ(defaults.writes, changes ? 1 : 0);
}

// Pins still ticked keep their stored order whatever order the ticks are given in: keptThenNew
// ticks Mail before Notes, yet Notes stays first. Only the newly ticked apps are sorted, and they
// go after the kept ones, so in fiveNew Notes remains ahead of browser and Calendar.
INSTANTIATE_TEST_SUITE_P(
    Selections, PinApply,
    ::testing::Values(
        ApplyRow{"nothingTicked", {mail, notes}, {}, {}},
        ApplyRow{"unchanged", {notes, mail}, {notes.bundleID, mail.bundleID}, {notes, mail}},
        // Notes is not installed: it keeps its place, with its stored name.
        ApplyRow{"fiveNew",
                 {notes},
                 {notes.bundleID, zebra.bundleID, terminal.bundleID, music.bundleID,
                  browser.bundleID, calendar.bundleID},
                 {notes, browser, calendar, music, terminal, zebra}},
        ApplyRow{"firstUnticked",
                 {mail, notes, draft},
                 {notes.bundleID, draft.bundleID},
                 {notes, draft}},
        ApplyRow{"keptThenNew",
                 {notes, mail},
                 {mail.bundleID, notes.bundleID, calendar.bundleID},
                 {notes, mail, calendar}},
        // A ticked identifier neither installed nor pinned has no name to pin under.
        ApplyRow{"unknownTicked", {mail}, {mail.bundleID, "org.example.Gone"}, {mail}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ferrow
