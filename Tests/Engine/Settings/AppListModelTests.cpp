// The settings app list model over a real settings store on counted in-memory defaults, with
// installed apps from a fake listing or from desktop files in a temporary data folder.
#include "Engine/Settings/AppListModel.h"

#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Tests/Support/DesktopAppCatalogue.h"
#include "Tests/Support/FakeAppListing.h"
#include "Tests/Support/ViewModelHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow {
namespace {

using Entry = AppListModel::Entry;
using Selection = AppListModel::Selection;

// Works from pure list rules up to the whole model: tables check the static pickerEntries and
// merged, a fixture drives loading, applying and removing against a store, and a last test scans
// real desktop files. This row covers the first rule, where the catalogue found by a scan and the
// stored list combine into the entries the picker offers.
struct EntriesRow {
    const char* name;
    std::vector<Entry> catalog;
    std::vector<AppRef> current;
    std::vector<Entry> expected;
};

// Failures are identified by this text, because the tables here are instantiated without a name
// generator and their tests are only numbered.
void PrintTo(const EntriesRow& row, std::ostream* out) {
    *out << row.name;
}

class PickerEntries : public ::testing::TestWithParam<EntriesRow> {};

// A static function of its two arguments, so no store, listing or queue is needed.
TEST_P(PickerEntries, ListsEachAppOnceSortedByName) {
    const auto& row = GetParam();
    EXPECT_EQ(AppListModel::pickerEntries(row.catalog, row.current), row.expected);
}

// Each has an identifier and a display name. Apps are matched by the identifier, while the name
// decides the order.
const AppRef mail{"org.mail", "Mail"};
const AppRef notes{"org.notes", "Notes"};
const AppRef terminal{"org.terminal", "Terminal"};

// Catalogue entries come before stored ones when identifiers clash, so a stored Old Mail appears
// as the catalogue's Mail Client. A stored app absent from the catalogue is still listed, as not
// running. Sorting ignores case and leaves equal names in their incoming order: mail from the
// catalogue stays ahead of the stored MAIL, although org.a would precede org.b by identifier.
INSTANTIATE_TEST_SUITE_P(
    Table, PickerEntries,
    ::testing::Values(
        EntriesRow{"Empty", {}, {}, {}},
        EntriesRow{"CatalogueSortedAndRunningKept",
                   {{terminal, true}, {mail, false}},
                   {},
                   {{mail, false}, {terminal, true}}},
        EntriesRow{"FirstOfADuplicateIdentifierWins",
                   {{notes, true}, {{"org.notes", "Notes Copy"}, false}, {mail, false}},
                   {},
                   {{mail, false}, {notes, true}}},
        EntriesRow{"StoredAppNoLongerInstalledKeepsItsNameNotRunning",
                   {{mail, true}},
                   {{"org.gone", "Gone Editor"}, mail},
                   {{{"org.gone", "Gone Editor"}, false}, {mail, true}}},
        EntriesRow{"StoredAppInstalledTakesTheCataloguesEntry",
                   {{{"org.mail", "Mail Client"}, true}},
                   {{"org.mail", "Old Mail"}},
                   {{{"org.mail", "Mail Client"}, true}}},
        EntriesRow{"EmptyCatalogueListsTheStoredApps",
                   {},
                   {terminal, mail},
                   {{mail, false}, {terminal, false}}},
        EntriesRow{"NamesDifferingInCaseKeepCatalogueFirst",
                   {{{"org.b", "mail"}, false}},
                   {{"org.a", "MAIL"}},
                   {{{"org.b", "mail"}, false}, {{"org.a", "MAIL"}, false}}},
        EntriesRow{
            "CaseIgnoredInTheOrder",
            {{{"org.z", "zebra"}, false}, {{"org.b", "Bear"}, false}, {{"org.a", "ant"}, false}},
            {},
            {{{"org.a", "ant"}, false}, {{"org.b", "Bear"}, false}, {{"org.z", "zebra"}, false}}},
        EntriesRow{"MarkupAndLineBreaksAreKeptAsWritten",
                   {{{"org.x", "<b>Bold</b>"}, false}, {{"org.y", "Two\nLines"}, false}},
                   {},
                   {{{"org.x", "<b>Bold</b>"}, false}, {{"org.y", "Two\nLines"}, false}}}));

// The input of applying the picker: the stored list, the ticked identifiers and the entries that
// were on offer. The selection carries no order, so the order of the result has to come from the
// other two.
struct MergeRow {
    const char* name;
    std::vector<AppRef> current;
    Selection selection;
    std::vector<Entry> entries;
    std::vector<AppRef> expected;
};

void PrintTo(const MergeRow& row, std::ostream* out) {
    *out << row.name;
}

class Merged : public ::testing::TestWithParam<MergeRow> {};

TEST_P(Merged, KeepsTheListsOrderThenAddsInPickerOrder) {
    const auto& row = GetParam();
    EXPECT_EQ(AppListModel::merged(row.current, row.selection, row.entries), row.expected);
}

const AppRef appA{"org.a", "A"};
const AppRef appB{"org.b", "B"};
const AppRef appC{"org.c", "C"};

// Kept apps stay in their stored order and new ones follow in entry order: B, A with a, b and c
// ticked gives B, A, C. A kept app retains its stored name, and a new one takes the entry's.
// Repeats collapse on both sides, so a second org.a is dropped and B is added once. Entries
// written as {appA} leave out the running flag, which plays no part here.
INSTANTIATE_TEST_SUITE_P(
    Table, Merged,
    ::testing::Values(
        MergeRow{"EmptySelectionEmptiesTheList", {appA, appB}, {}, {{appA}, {appB}}, {}},
        MergeRow{"ExistingOrderThenNewInPickerOrder",
                 {appB, appA},
                 {"org.a", "org.b", "org.c"},
                 {{appA}, {appB}, {appC}},
                 {appB, appA, appC}},
        MergeRow{"UntickingTheFirstMovesTheOthersUp",
                 {appA, appB, appC},
                 {"org.b", "org.c"},
                 {{appA}, {appB}, {appC}},
                 {appB, appC}},
        MergeRow{"ANewAppTakesTheEntrysName",
                 {},
                 {"org.a"},
                 {{{"org.a", "Catalogue A"}, true}},
                 {{"org.a", "Catalogue A"}}},
        MergeRow{"AKeptAppKeepsItsStoredName",
                 {{"org.a", "Stored A"}},
                 {"org.a"},
                 {{{"org.a", "Catalogue A"}, true}},
                 {{"org.a", "Stored A"}}},
        MergeRow{"EachIdentifierOnce",
                 {appA, {"org.a", "Again"}},
                 {"org.a", "org.b"},
                 {{appB}, {appB}},
                 {appA, appB}},
        MergeRow{"ATickWithoutAnAppIsIgnored", {}, {"org.unknown"}, {{appA}}, {}}));

// The model over the real store, with scans answered when the test says.
class AppListModelTest : public ::testing::Test {
protected:
    AppListModelTest() {
        // Makes scans wait until a test answers them, so arrival and order can be controlled. It
        // has to be set before the first load.
        listing.answersAtOnce = false;
        subscription = model->objectWillChange.sink([this] { ++announcements; });
    }

    // Writes the starting list and then clears both counters, because the update itself announces
    // and writes. Counts checked afterwards belong to the test's own action.
    void store(std::vector<AppRef> pins) {
        settings.update([&](FerrowSettings& s) { s.pins = std::move(pins); });
        announcements = 0;
        defaults.writes = 0;
    }
    // Reads from the store and not from the model, so the tests see what was really saved.
    std::vector<AppRef> pins() const { return settings.current().pins; }
    // Answers the scan started `index`-th among those waiting, and delivers it on the main queue.
    void answer(std::size_t index, std::vector<InstalledApp> apps) {
        // An answered scan leaves the waiting list and later ones move up. After both of two loads
        // are waiting, answering index 1 leaves the first load at index 0.
        listing.answer(index, std::move(apps));
        queue.runPending();
    }

    // The order of these members matters. The model is built from the store, the listing and the
    // queue, so they come first, and destruction runs in reverse: the subscription goes before the
    // counter it increments and before the model.
    testing::CountingUserDefaults defaults;
    SettingsStore settings{defaults};
    testing::FakeAppListing listing;
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    // Held by pointer so that a test can destroy the model while a scan is still waiting. The
    // field member pointer chooses which list in the settings this model edits, here the pins.
    std::unique_ptr<AppListModel> model =
        std::make_unique<AppListModel>(AppListModel::Dependencies{.settings = settings,
                                                                  .appList = listing,
                                                                  .field = &FerrowSettings::pins,
                                                                  .mainQueue = queue});
    int announcements = 0;
    platform::AnyCancellable subscription;
};

TEST_F(AppListModelTest, ReadsTheListFreshAndFollowsTheStore) {
    store({appB, appA});
    EXPECT_EQ(model->apps(), (std::vector<AppRef>{appB, appA}));
    // The selection compares equal whatever the stored order, while apps above must keep B before
    // A.
    EXPECT_EQ(model->selection(), (Selection{"org.a", "org.b"}));

    // A change made directly in the store, as another part of the program would make it. The model
    // must announce it and return the new list without being told to reload.
    settings.update([](FerrowSettings& s) { s.pins = {appC}; });
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(model->apps(), std::vector<AppRef>{appC});
    // The other list is not this model's.
    EXPECT_TRUE(settings.current().neverShow.empty());
}

TEST_F(AppListModelTest, ACatalogueArrivesOnTheMainQueueAndAnnounces) {
    model->loadCatalog();
    ASSERT_EQ(listing.pendingCount(), 1u);
    // Answers the listing directly and not through the helper, which would also run the queue and
    // hide the step in between.
    listing.answer(0, {{mail, true}});
    EXPECT_TRUE(model->catalog().empty()) << "read before the main queue runs";
    EXPECT_EQ(announcements, 0);

    queue.runPending();
    EXPECT_EQ(model->catalog(), (std::vector<Entry>{{mail, true}}));
    EXPECT_EQ(announcements, 1);
}

TEST_F(AppListModelTest, OfOverlappingLoadsTheLastToFinishWins) {
    model->loadCatalog();
    model->loadCatalog();
    // The second load is answered first, with Notes. The first load's Mail then replaces it, so
    // the time of the answer decides and not the time of the request. Both deliveries announce.
    answer(1, {{notes, false}});
    answer(0, {{mail, true}});
    EXPECT_EQ(model->catalog(), (std::vector<Entry>{{mail, true}}));
    EXPECT_EQ(announcements, 2);
}

TEST_F(AppListModelTest, AnEmptyScanReplacesTheCatalogue) {
    model->loadCatalog();
    answer(0, {{mail, true}});
    model->loadCatalog();
    // An empty result counts as a result: Mail disappears and is not kept as the last known
    // catalogue.
    answer(0, {});
    EXPECT_TRUE(model->catalog().empty());
    store({notes});
    // With no catalogue left, the picker still offers what is stored, marked as not running.
    EXPECT_EQ(model->pickerEntries(), (std::vector<Entry>{{notes, false}}));
}

TEST_F(AppListModelTest, AnAnswerAfterTheModelIsGoneIsDropped) {
    model->loadCatalog();
    // Cancelled before the model it listens to is destroyed.
    subscription.cancel();
    model.reset();
    // The scan outlives the model that asked for it. Its late answer must not reach the destroyed
    // model or leave work waiting on the queue.
    answer(0, {{mail, true}});
    EXPECT_TRUE(queue.isEmpty());
}

TEST_F(AppListModelTest, ApplyMergesWithTheCatalogueAndWritesOnce) {
    store({appB, {"org.gone", "Gone"}});
    model->loadCatalog();
    answer(0, {{appA, false}, {appB, true}, {appC, false}});
    // The catalogue's arrival has already announced once, so the counter starts again for apply
    // alone.
    announcements = 0;

    model->apply({"org.gone", "org.c", "org.a"});
    // B was not ticked and drops out. Gone is missing from the catalogue but is kept because it
    // was stored and ticked. A and C are new and follow in picker order, not in the order they
    // were ticked.
    EXPECT_EQ(pins(), (std::vector<AppRef>{{"org.gone", "Gone"}, appA, appC}));
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(defaults.writes, 1);
}

TEST_F(AppListModelTest, ApplyingTheSameListWritesNothing) {
    store({appB, appA});
    // The same identifiers in another order are no change: the stored B, A stays as it is, with no
    // write and no announcement.
    model->apply({"org.a", "org.b"});
    EXPECT_EQ(pins(), (std::vector<AppRef>{appB, appA}));
    EXPECT_EQ(announcements, 0);
    EXPECT_EQ(defaults.writes, 0);
}

TEST_F(AppListModelTest, ApplyingNothingEmptiesTheList) {
    store({appA, appB});
    model->apply({});
    EXPECT_TRUE(pins().empty());
    EXPECT_EQ(defaults.writes, 1);
}

// The app to remove is a full reference, although only its identifier takes part in the match.
struct RemoveRow {
    const char* name;
    std::vector<AppRef> stored;
    AppRef removed;
    std::vector<AppRef> expected;
};

void PrintTo(const RemoveRow& row, std::ostream* out) {
    *out << row.name;
}

// Adds the parameter through WithParamInterface because the fixture already derives from Test.
// TestWithParam would bring in a second Test base.
class AppListRemove : public AppListModelTest, public ::testing::WithParamInterface<RemoveRow> {};

TEST_P(AppListRemove, RemovesByIdentifierAndAnnouncesOnlyAChange) {
    const auto& row = GetParam();
    store(row.stored);
    model->remove(row.removed);
    EXPECT_EQ(pins(), row.expected);
    // Derived from the row itself: a removal that alters the list must announce and write exactly
    // once, and one that finds nothing must do neither.
    const int changed = row.expected != row.stored ? 1 : 0;
    EXPECT_EQ(announcements, changed);
    EXPECT_EQ(defaults.writes, changed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AppListRemove,
    ::testing::Values(
        RemoveRow{"TheMiddleApp", {appA, appB, appC}, appB, {appA, appC}},
        RemoveRow{"ByIdentifierWhateverTheName", {appA, appB}, {"org.a", "Renamed"}, {appB}},
        RemoveRow{"AnUnknownAppChangesNothing", {appA, appB}, appC, {appA, appB}},
        RemoveRow{"FromAnEmptyList", {}, appA, {}}));

// The real catalogue: desktop files in a temporary data folder, scanned by the app list provider
// and delivered through the main queue.
TEST(AppListModelCatalogue, DesktopFilesMeetTheStoredList) {
    testing::DesktopAppCatalogue catalogue;
    catalogue.add("org.mail", "Mail");
    catalogue.add("org.markup", "<b>Bold</b> & Co");
    // The doubled backslash puts a backslash and an n into the desktop file, which is how that
    // format writes a line break. The scan is expected to return a real one.
    catalogue.add("org.lines", "Two\\nLines");
    catalogue.running = {"org.mail"};
    testing::CountingUserDefaults defaults;
    SettingsStore settings{defaults};
    settings.update([](FerrowSettings& s) {
        // One app that no desktop file describes, and one stored under an older name than its file
        // gives.
        s.neverShow = {{"org.gone", "Gone Editor"}, {"org.mail", "Old Mail"}};
    });
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    AppListModel model({.settings = settings,
                        .appList = catalogue.listing(),
                        .field = &FerrowSettings::neverShow,
                        .mainQueue = queue});

    model.loadCatalog();
    queue.runPending();
    // The name starting with a markup sign sorts ahead of the letters. Mail shows the catalogue's
    // name and is running, while Gone Editor comes from the stored list alone.
    EXPECT_EQ(model.pickerEntries(),
              (std::vector<Entry>{{{"org.markup", "<b>Bold</b> & Co"}, false},
                                  {{"org.gone", "Gone Editor"}, false},
                                  {{"org.mail", "Mail"}, true},
                                  {{"org.lines", "Two\nLines"}, false}}));
    model.apply({"org.mail", "org.lines"});
    // Gone Editor was not ticked and is removed. Mail keeps its stored name even though the picker
    // showed the newer one, and the added app takes the name from its file.
    EXPECT_EQ(settings.current().neverShow,
              (std::vector<AppRef>{{"org.mail", "Old Mail"}, {"org.lines", "Two\nLines"}}));
    // This model was given neverShow as its field, so the pins must stay untouched.
    EXPECT_TRUE(settings.current().pins.empty());
}

} // namespace
} // namespace ferrow
