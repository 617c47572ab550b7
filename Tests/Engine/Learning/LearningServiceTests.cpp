/*
 * Drives the learning service with a clock the tests move, and checks what it counts, saves,
 * suggests and reports. In the fixture, startWith must come before any call to the service; play
 * then moves the clock and sends app switches, and flushed forces a save and returns the record
 * written. The change handler and the log sink fill notices and logs, which tests compare with
 * exact numbers. Most tests use the fake store, while two put the real JSON store in a temporary
 * folder to see what happens on disk.
 */
#include "Engine/Learning/HabitModel.h"
#include "Engine/Learning/LearningService.h"
#include "Foundation/Log.h"
#include "Store/JSONHabitStore.h"
#include "Tests/Engine/Learning/LearningFakes.h"
#include "Tests/Support/DateText.h"
#include "Tests/Support/TemporaryDirectory.h"
#include "Tests/Support/TestDateProvider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <ostream>
#include <sstream>
#include <vector>

using namespace ferrow;
using namespace ferrow::testing;

namespace {

using Rows = std::map<std::string, std::map<std::string, double>>;

const platform::Calendar london("Europe/London");
const Date start = dateFrom("2024-06-03T09:00:00Z");
const char* failureLine = "Saving habits failed; will retry at the next change";

// A step of a switching story: `app` comes to the front `after` seconds after the previous step.
struct Step {
    std::optional<std::string> app;
    double after;
};

// Ten moves from A to B are enough for A to count as learned and to give one suggestion. The
// record's date is the fixture clock's first reading, so no time has passed on it when a test
// begins.
HabitData strongHabits() {
    HabitData data = HabitData::fresh(start);
    data.transitions = {{"A", {{"B", 10}}}};
    return data;
}

// Counts to three decimals: seconds of decay between steps do not matter here.
std::map<std::string, double> rounded(const std::map<std::string, double>& counts) {
    std::map<std::string, double> result;
    for (const auto& [app, count] : counts)
        result[app] = std::round(count * 1000) / 1000;
    return result;
}

Rows rounded(const Rows& rows) {
    Rows result;
    for (const auto& [from, row] : rows)
        result[from] = rounded(row);
    return result;
}

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class LearningServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::setSink([this](const platform::LogEntry& entry) { logs.push_back(entry); });
    }
    // The sink holds a pointer to this fixture, so it is taken out before the fixture is
    // destroyed.
    void TearDown() override { platform::Log::setSink({}); }

    // Each call builds a new store and service, so a second call in one test begins again with no
    // saves. The plain pointer is taken before ownership moves, and is valid only while that
    // service lives.
    void startWith(StoredHabits stored = {}) {
        auto fake = std::make_unique<FakeHabitStore>();
        fake->stored = std::move(stored);
        store = fake.get();
        startWith(std::move(fake));
    }
    // When a test calls this directly with a real store, the store pointer stays null and
    // flushed() cannot be used.
    void startWith(std::unique_ptr<HabitStoring> habitStore) {
        service = std::make_unique<LearningService>(std::move(habitStore), settings, clock, london);
        service->setChangeHandler([this] { ++notices; });
    }

    void play(const std::vector<Step>& steps) {
        for (const auto& step : steps) {
            // The clock moves before the switch is reported, so the step's seconds are the length
            // of the previous app's stay.
            clock.advance(step.after);
            service->frontAppChanged(step.app);
        }
    }

    // What a save now would write; the front app has just arrived, so nothing settles.
    HabitData flushed() {
        // Works only where the service may write and the store accepts it; with no save made,
        // back() would have no element to return.
        service->flush();
        return store->saves.back();
    }

    int failures() const {
        return int(std::count(logs.begin(), logs.end(),
                              platform::LogEntry{platform::LogLevel::error, "com.ferrow.app",
                                                 "Learning", failureLine}));
    }

    TestDateProvider clock{start};
    FakeSettings settings;
    FakeHabitStore* store = nullptr;
    std::unique_ptr<LearningService> service;
    int notices = 0;
    std::vector<platform::LogEntry> logs;
};

struct StoryCase {
    const char* name;
    std::vector<Step> steps;
    Rows counted;
};

void PrintTo(const StoryCase& c, std::ostream* os) {
    *os << c.name;
}

class LearningServiceStory : public LearningServiceTest,
                             public ::testing::WithParamInterface<StoryCase> {};

} // namespace

TEST_P(LearningServiceStory, CountsSettledStaysAndBridgesBriefVisits) {
    startWith();
    play(GetParam().steps);
    // Each pair in the stories is counted once, so the number of pairs is also the number of
    // notices. A story that repeated a pair would need the sum of its counts instead.
    std::size_t transitions = 0;
    for (const auto& [from, row] : GetParam().counted)
        transitions += row.size();
    EXPECT_EQ(rounded(flushed().transitions), GetParam().counted);
    EXPECT_EQ(std::size_t(notices), transitions);
}

// A stay is judged when it ends. In BriefVisitBridged, B is left after 1 second and dropped, then
// C stays 5, so A to C is counted and A to B is not. Exactly two seconds is enough, 1.999 is not.
// The first app has no origin before it, so its own stay counts nothing.
INSTANTIATE_TEST_SUITE_P(
    Stories, LearningServiceStory,
    ::testing::Values(
        StoryCase{"StayOfFiveSeconds", {{"A", 0}, {"B", 0}, {"C", 5}}, {{"A", {{"B", 1}}}}},
        StoryCase{"StayOfExactlyTwoSeconds", {{"A", 0}, {"B", 0}, {"C", 2}}, {{"A", {{"B", 1}}}}},
        StoryCase{
            "BriefVisitBridged", {{"A", 0}, {"B", 0}, {"C", 1}, {"D", 5}}, {{"A", {{"C", 1}}}}},
        StoryCase{"BriefVisitJustUnderTwoSeconds",
                  {{"A", 0}, {"B", 0}, {"C", 1.999}, {"A", 5}},
                  {{"A", {{"C", 1}}}}},
        StoryCase{"BackAndForth",
                  {{"A", 0}, {"B", 0}, {"A", 5}, {"X", 2}},
                  {{"A", {{"B", 1}}}, {"B", {{"A", 1}}}}},
        StoryCase{"SameAppTwiceIsNothing",
                  {{"A", 0}, {"A", 5}, {"B", 0}, {"B", 5}, {"C", 5}},
                  {{"A", {{"B", 1}}}}},
        StoryCase{"FirstAppIsTheOriginWhateverItsStay",
                  {{"A", 0}, {"B", 0.1}, {"C", 3}},
                  {{"A", {{"B", 1}}}}},
        StoryCase{"NoFrontAppClearsTheOrigin",
                  {{"A", 0}, {"B", 0}, {std::nullopt, 5}, {"C", 5}, {"D", 5}},
                  {{"A", {{"B", 1}}}}},
        StoryCase{"NoFrontAppTwiceIsNothing",
                  {{std::nullopt, 0}, {std::nullopt, 5}, {"A", 0}, {"B", 0}, {"C", 5}},
                  {{"A", {{"B", 1}}}}}));

TEST_F(LearningServiceTest, StampsATransitionWithTheArrivalOfTheAppLeft) {
    startWith();
    play({{"A", 0}, {"B", 0}, {"C", 5}});
    auto data = flushed();
    // The stay in B is counted when C arrives, at 09:00:05, yet the record is dated 09:00:00, when
    // B came to the front.
    EXPECT_EQ(data.asOf, start);
    EXPECT_EQ(data.hourUse["B"], (std::vector<double>{0, 0, 0, 1, 0, 0, 0, 0})); // 10:00 BST
    EXPECT_EQ(service->appUse(), (std::map<std::string, double>{{"B", 1}}));
}

TEST_F(LearningServiceTest, WithLearningOffCountsNoSwitchButMovesTheOriginAndStillMeasures) {
    settings.change([](FerrowSettings& s) { s.learnFromSwitching = false; });
    startWith({strongHabits(), false});
    // Nothing is counted here, but B still becomes the origin with C in front. That is why the
    // switch to D further down adds B to C, while A to B stays at 10 and does not reach 11.
    play({{"A", 0}, {"B", 0}, {"C", 5}});
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(service->suggestions("A").empty());
    // Twenty sessions with the first flag set and the second clear are enough to begin a rest,
    // even with learning off.
    for (int i = 0; i < 20; ++i)
        service->sessionEnded(true, false);
    EXPECT_EQ(notices, 20);
    EXPECT_EQ(service->week(), (WeekAccuracy{20, 0, 20}));
    EXPECT_TRUE(service->isResting());

    settings.change([](FerrowSettings& s) { s.learnFromSwitching = true; });
    play({{"D", 5}});
    EXPECT_EQ(rounded(flushed().transitions), (Rows{{"A", {{"B", 10}}}, {"B", {{"C", 1}}}}));
}

TEST_F(LearningServiceTest, SavesAtMostOncePerMinuteAndAlwaysOnFlush) {
    startWith();
    play({{"A", 0}, {"B", 0}});
    std::vector<std::size_t> saves;
    // Transitions counted at S, S + 10, S + 40, S + 60 and S + 65.
    for (Step step : std::vector<Step>{{"A", 5}, {"B", 10}, {"A", 30}, {"B", 20}, {"A", 5}}) {
        play({step});
        saves.push_back(store->saves.size());
    }
    // A arrived at S + 65 and the clock has not moved since, so its stay of zero seconds adds no
    // sixth notice.
    service->frontAppChanged(std::nullopt);
    EXPECT_EQ(notices, 5);
    EXPECT_EQ(saves, (std::vector<std::size_t>{1, 1, 1, 2, 2}));
    // The second save, at S + 60, holds the four switches counted by then, including the two that
    // had to wait. The tolerance leaves room for a minute of decay.
    double total = 0;
    for (const auto& [from, row] : store->saves[1].transitions)
        for (const auto& [to, count] : row)
            total += count;
    EXPECT_NEAR(total, 4, 1e-3);
    service->flush();
    EXPECT_EQ(store->saves.size(), 3u);
    // Nothing has changed since the last flush, and this one still writes.
    service->flush();
    EXPECT_EQ(store->saves.size(), 4u);
}

namespace {

struct ThrottleCase {
    const char* name;
    // Seconds on the clock before each change; the saves made so far after it.
    std::vector<std::pair<double, std::size_t>> changes;
};

void PrintTo(const ThrottleCase& c, std::ostream* os) {
    *os << c.name;
}

class LearningServiceSaveThrottle : public LearningServiceTest,
                                    public ::testing::WithParamInterface<ThrottleCase> {};

} // namespace

TEST_P(LearningServiceSaveThrottle, SavesAChangeOnlyWhenTheLastSaveIsAMinuteOld) {
    startWith();
    std::vector<std::size_t> saves;
    std::vector<std::size_t> expected;
    for (auto [after, saved] : GetParam().changes) {
        clock.advance(after);
        service->sessionEnded(false, false);
        saves.push_back(store->saves.size());
        expected.push_back(saved);
    }
    EXPECT_EQ(saves, expected);
}

// 59.9 seconds after a save is too soon, 60 is enough. In the last row the clock goes back to S -
// 7200, so the save made at S lies ahead of it and the change saves at once. The throttle then
// counts from there: 30 seconds later is too soon, 60 is due.
INSTANTIATE_TEST_SUITE_P(
    Clocks, LearningServiceSaveThrottle,
    ::testing::Values(ThrottleCase{"FirstChangeSavesAtOnce", {{0, 1}}},
                      ThrottleCase{"ChangesWithinAMinuteWait", {{0, 1}, {30, 1}, {29.9, 1}}},
                      ThrottleCase{"ChangeAMinuteAfterTheSaveSaves", {{0, 1}, {30, 1}, {30, 2}}},
                      // A saved date in the future means the wall clock went back.
                      ThrottleCase{"ClockSteppedBackTwoHoursSavesAndThrottlesFromThere",
                                   {{0, 1}, {-7200, 2}, {30, 2}, {30, 3}}}),
    [](const ::testing::TestParamInfo<ThrottleCase>& info) { return info.param.name; });

TEST_F(LearningServiceTest, AFailingStoreLogsOnceEachTimeAndRetriesAtTheNextChange) {
    startWith();
    store->failing = true;
    play({{"A", 0}, {"B", 0}, {"C", 5}});
    EXPECT_EQ(store->saveAttempts, 1);
    EXPECT_EQ(failures(), 1);
    // This comes only five seconds after the failed attempt. A failure does not start the minute's
    // wait, so the next change tries again.
    play({{"D", 5}});
    EXPECT_EQ(store->saveAttempts, 2);
    EXPECT_EQ(failures(), 2);
    service->flush();
    EXPECT_EQ(failures(), 3);

    store->failing = false;
    play({{"E", 5}});
    ASSERT_EQ(store->saves.size(), 1u);
    // All three switches are here although the earlier saves failed: what was counted stays in
    // memory until a save succeeds.
    EXPECT_EQ(rounded(store->saves[0].transitions),
              (Rows{{"A", {{"B", 1}}}, {"B", {{"C", 1}}}, {"C", {{"D", 1}}}}));
    // D to E is counted here, but the save that succeeded five seconds earlier has started the
    // throttle, so the attempts stay at 4.
    play({{"F", 5}});
    EXPECT_EQ(store->saveAttempts, 4);
    EXPECT_EQ(logs.size(), 3u);
}

struct ProtectedCase {
    const char* name;
    StoredHabits stored;
};

void PrintTo(const ProtectedCase& c, std::ostream* os) {
    *os << c.name;
}

class LearningServiceProtection : public LearningServiceTest,
                                  public ::testing::WithParamInterface<ProtectedCase> {};

TEST_P(LearningServiceProtection, LearnsInMemoryAndWritesNothingUntilForgetEverything) {
    startWith(GetParam().stored);
    play({{"A", 0}, {"B", 0}, {"C", 5}, {"A", 5}, {"B", 5}, {"C", 5}, {"A", 5}});
    // During play only one stay in A was counted, since the first A was just the origin. The last
    // A has been in front for 120 seconds by the flush and settles too, which gives the 2 expected
    // below.
    clock.advance(120);
    service->sessionEnded(true, true);
    service->block({"X", "Y"});
    service->flush();
    EXPECT_EQ(store->saveAttempts, 0);
    EXPECT_EQ(rounded(service->appUse()),
              (std::map<std::string, double>{{"A", 2}, {"B", 2}, {"C", 2}}));

    service->forgetEverything();
    EXPECT_EQ(store->erases, 1);
    EXPECT_TRUE(service->appUse().empty());
    // Erasing ends the protection, so counted switches are written again.
    play({{"B", 5}, {"C", 5}});
    EXPECT_EQ(store->saves.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, LearningServiceProtection,
                         ::testing::Values(ProtectedCase{"Unreadable", {std::nullopt, true}},
                                           ProtectedCase{"NewerVersion",
                                                         {[] {
                                                              auto data = strongHabits();
                                                              data.version = 2;
                                                              return data;
                                                          }(),
                                                          false}}));

TEST_F(LearningServiceTest, TakesFilesOfVersionOneOrLowerAsTheyAre) {
    for (std::int64_t version : {1, 0, -3}) {
        auto data = strongHabits();
        data.version = version;
        startWith({data, false});
        EXPECT_TRUE(service->hasLearnedEnough("A")) << version;
        service->flush();
        ASSERT_EQ(store->saves.size(), 1u);
        // The clock has stayed at the record's own date, so no decay applies. The saved record
        // must equal the loaded one exactly, even with version -3.
        EXPECT_EQ(store->saves[0], data);
    }
}

TEST_F(LearningServiceTest, NeverOverwritesANewerVersionsFileOnDisk) {
    TemporaryDirectory folder;
    auto file = folder / "habits.json";
    const std::string newer =
        R"({"appUse":{},"asOf":"2024-06-03T09:00:00Z","blocked":[],"future":true,)"
        R"("hourUse":{},"samples":[],"sitting":{},"transitions":{},"version":2})";
    // The temporary stream closes at the end of this statement, so the whole text is in the file
    // before the service loads it.
    std::ofstream(file, std::ios::binary) << newer;
    startWith(std::make_unique<JSONHabitStore>(folder.path()));
    play({{"A", 0}, {"B", 0}, {"C", 5}, {"D", 120}});
    service->flush();
    EXPECT_EQ(contentsOf(file), newer);
    EXPECT_EQ(service->appUse().size(), 2u);

    service->forgetEverything();
    EXPECT_FALSE(std::filesystem::exists(file));
    // D was in front and C was the origin before the erase. Both are kept, so this switch counts C
    // to D, and the new file holds that alone under version 1.
    play({{"E", 5}});
    auto saved = JSONHabitStore(folder.path()).load();
    ASSERT_TRUE(saved.data);
    EXPECT_EQ(saved.data->version, 1);
    EXPECT_EQ(rounded(saved.data->transitions), (Rows{{"C", {{"D", 1}}}}));
}

TEST_F(LearningServiceTest, LeavesAFolderInTheHabitFilesPlaceAlone) {
    TemporaryDirectory folder;
    // A directory cannot be read as a habit file, so the service starts in the same protected
    // state as with an unreadable one.
    std::filesystem::create_directory(folder / "habits.json");
    startWith(std::make_unique<JSONHabitStore>(folder.path()));
    play({{"A", 0}, {"B", 0}, {"C", 5}});
    service->flush();
    // One line tells why nothing is kept; no save is tried, so none fails.
    EXPECT_EQ(logs, (std::vector<platform::LogEntry>{
                        {platform::LogLevel::error, "com.ferrow.app", "Learning",
                         "The habit file cannot be read; learning is not saved"}}));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "habits.json"));
    // One entry means that no other file was left beside the directory either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(LearningServiceTest, RestingEmptiesSuggestionsAndEndsAtTheFirstCheckAfterSevenDays) {
    startWith({strongHabits(), false});
    EXPECT_EQ(service->suggestions("A").size(), 1u);
    for (int i = 0; i < 20; ++i)
        service->sessionEnded(true, false);
    EXPECT_TRUE(service->suggestions("A").empty());
    // 604800 seconds are seven days. One second short of that the service still rests; at exactly
    // seven days the check ends it.
    clock.advance(604800 - 1);
    EXPECT_TRUE(service->isResting());
    clock.advance(1);
    EXPECT_FALSE(service->isResting());
    EXPECT_EQ(service->suggestions("A").size(), 1u);
    // The twenty misses are gone once the rest is over, so they cannot begin another.
    EXPECT_TRUE(flushed().samples.empty());
}

TEST_F(LearningServiceTest, DoesNotRestWhenRestingIsNotAllowed) {
    settings.change([](FerrowSettings& s) { s.restWhenOftenWrong = false; });
    startWith({strongHabits(), false});
    for (int i = 0; i < 30; ++i)
        service->sessionEnded(true, false);
    EXPECT_FALSE(service->isResting());
    EXPECT_EQ(service->suggestions("A").size(), 1u);
}

TEST_F(LearningServiceTest, NotifiesAfterEverySwitchAndEditButNeverForReads) {
    startWith({strongHabits(), false});
    service->suggestions("A");
    service->isResting();
    service->learnedHabits(20);
    service->suggestedRules({});
    service->week();
    service->hasLearnedEnough("A");
    service->appUse();
    EXPECT_EQ(notices, 0);
    service->sessionEnded(false, false);
    service->block({"A", "B"});
    // A to C is not in the record, and forgetting it notifies all the same.
    service->forget({"A", "C"});
    service->forgetEverything();
    EXPECT_EQ(notices, 4);
}

TEST_F(LearningServiceTest, BlockingAndForgettingChangeWhatIsSuggested) {
    auto data = strongHabits();
    data.transitions["A"]["C"] = 20;
    startWith({data, false});
    service->block({"A", "B"});
    EXPECT_EQ(service->suggestions("A").at(0).bundleID, "C");
    EXPECT_EQ(service->learnedHabits(20).size(), 1u);
    EXPECT_EQ(service->suggestedRules({}).size(), 1u);
    service->forget({"A", "C"});
    EXPECT_TRUE(service->learnedHabits(20).empty());
    EXPECT_TRUE(service->suggestions("A").empty());
    // Nothing is left to suggest after A, yet A still counts as learned, so a true answer here
    // does not promise a suggestion.
    EXPECT_TRUE(service->hasLearnedEnough("A"));
}

// The listing is kept between readings: each kind of change must show in the next one.
struct ListingChange {
    const char* name;
    std::vector<Step> steps;
    std::function<void(LearningService&)> edit;
    std::vector<AppPair> listed;
};

void PrintTo(const ListingChange& c, std::ostream* out) {
    *out << c.name;
}

class LearningServiceListing : public LearningServiceTest,
                               public ::testing::WithParamInterface<ListingChange> {};

TEST_P(LearningServiceListing, ShowsEveryChangeAtTheNextReading) {
    const auto& c = GetParam();
    // A goes on to B, and C to D or E alike.
    auto data = strongHabits();
    data.transitions["C"] = {{"D", 6}, {"E", 6}};
    startWith({data, false});
    // More than a size check: this reading makes the service build the listing that the change
    // must then replace.
    ASSERT_EQ(service->learnedHabits(20).size(), 3u);
    play(c.steps);
    // The switches row has no edit, and calling an empty std::function would throw.
    if (c.edit)
        c.edit(*service);
    std::vector<AppPair> listed;
    for (const auto& habit : service->learnedHabits(20))
        listed.push_back(habit.pair);
    EXPECT_EQ(listed, c.listed);
    // Compares with a listing worked out from the record just saved, so a stale one would differ.
    EXPECT_EQ(service->learnedHabits(20), HabitModel::learnedHabits(flushed(), 20))
        << "the listing is the record's";
}

// In the switches row the first C is the origin. The two stays in E raise C to E from 6 to 8, past
// the 6 of C to D. The stay in C between them counts E to C once, which is too little to be
// listed.
INSTANTIATE_TEST_SUITE_P(
    Changes, LearningServiceListing,
    ::testing::Values(ListingChange{"forget",
                                    {},
                                    [](LearningService& service) {
                                        service.forget({"C", "D"});
                                    },
                                    {{"A", "B"}, {"C", "E"}}},
                      ListingChange{"block",
                                    {},
                                    [](LearningService& service) {
                                        service.block({"A", "B"});
                                    },
                                    {{"C", "D"}, {"C", "E"}}},
                      // Two settled stays from C on E: E passes D.
                      ListingChange{"switches",
                                    {{"C", 0}, {"E", 10}, {"C", 10}, {"E", 10}, {"C", 10}},
                                    {},
                                    {{"A", "B"}, {"C", "E"}, {"C", "D"}}},
                      ListingChange{"forgetEverything",
                                    {},
                                    [](LearningService& service) { service.forgetEverything(); },
                                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LearningServiceTest, ForgettingEverythingKeepsTheFrontAppAndTheOrigin) {
    startWith({strongHabits(), false});
    play({{"A", 0}, {"B", 0}, {"C", 5}});
    service->forgetEverything();
    EXPECT_EQ(store->erases, 1);
    EXPECT_FALSE(service->hasLearnedEnough("A"));
    // C came to the front before the erase, with B as its origin. The arrival of D therefore
    // counts B to C, while the ten moves from A to B are gone.
    play({{"D", 5}});
    EXPECT_EQ(rounded(flushed().transitions), (Rows{{"B", {{"C", 1}}}}));
}

TEST_F(LearningServiceTest, TheChangeHandlerRunsWithTheLockReleased) {
    startWith({strongHabits(), false});
    int answered = 0;
    service->setChangeHandler([&] {
        // Another thread must get in while the handler runs; a held lock would stop it.
        auto probe = std::async(std::launch::async, [&] { return service->appUse(); });
        if (probe.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            return;
        service->learnedHabits(20);
        service->suggestions("A");
        ++answered;
    });
    service->sessionEnded(true, true);
    play({{"A", 0}, {"B", 0}, {"C", 5}});
    service->forget({"A", "B"});
    // One for the session, one for the stay in B that settles when C arrives, and one for the
    // forget. The switches to A and B count nothing, so they do not notify.
    EXPECT_EQ(answered, 3);
}
