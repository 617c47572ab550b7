// The Learning pane's model over the real settings store and the real learning service, whose
// habit file is crafted in a temporary data folder.
#include "Engine/Settings/LearningSettingsModel.h"

#include "Tests/Support/LearningPaneHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace ferrow {
namespace {

using testing::LearningPaneHarness;
using Habit = LearningPaneHarness::Habit;
using Day = LearningPaneHarness::Day;

// A row as the pane shows it: from-name, to-name, percentage.
struct ShownRow {
    std::string from;
    std::string to;
    std::string percent;
    // All three texts must match, so a right pair with a wrong percentage still fails.
    friend bool operator==(const ShownRow&, const ShownRow&) = default;
    // Lets GoogleTest print a readable row when a list differs.
    friend std::ostream& operator<<(std::ostream& out, const ShownRow& row) {
        return out << row.from << " > " << row.to << " " << row.percent;
    }
};

// Probabilities with half-count smoothing: (n + 0.5) / (total + 0.5 * targets).
// A: B 3/10 = 0.3, C 7/10 = 0.7. D: E 5/7.5 = 2/3, F 2.5/7.5 = 1/3. G: H 5.5/5.5 = 1.
const std::vector<Habit> strengths{{"A", "B", 2.5}, {"A", "C", 6.5}, {"D", "E", 4.5},
                                   {"D", "F", 2},   {"G", "H", 5}, // below the evidence:
                                   {"I", "J", 3.9}};

// A harness with a prepared habit file and a model made on first use. Without arguments the habits
// are the strengths above and there are no day samples.
class LearningModelTest : public ::testing::Test {
protected:
    explicit LearningModelTest(const std::vector<Habit>& habits = strengths,
                               const std::vector<Day>& days = {})
        : harness(std::make_unique<LearningPaneHarness>(habits, days)) {}

    // The model is made at the first call, so a test can change the harness before construction
    // reads from it. A test that counts announcements has to call this first, or nothing is
    // subscribed. After a reset of the pointer, another call would make a new model.
    LearningSettingsModel& model() {
        if (!model_) {
            model_ = std::make_unique<LearningSettingsModel>(harness->dependencies());
            subscription = model_->objectWillChange.sink([this] { ++announcements; });
        }
        return *model_;
    }
    std::vector<ShownRow> shown() {
        std::vector<ShownRow> rows;
        for (const auto& row : model().habits())
            rows.push_back({row.from.name, row.to.name, row.percent});
        return rows;
    }
    // The identifiers behind the rows, for checks that must not depend on display names.
    std::vector<AppPair> pairs() {
        std::vector<AppPair> result;
        for (const auto& row : model().habits())
            result.push_back(row.pair);
        return result;
    }

    // Declared before the model and so destroyed after it, because the model works on objects the
    // harness owns.
    std::unique_ptr<LearningPaneHarness> harness;
    std::unique_ptr<LearningSettingsModel> model_;
    platform::AnyCancellable subscription;
    int announcements = 0;
};

// One week of samples and the texts and meter share it gives.
struct WeekRow {
    const char* name;
    // Each sample is how many days ago, suggestions shown, suggestions right and switches made.
    std::vector<Day> days;
    std::string title;
    std::string switches;
    // The share of right suggestions from 0 to 1. It is not rounded, unlike the title.
    double fraction;
};

void PrintTo(const WeekRow& row, std::ostream* out) {
    *out << row.name;
}

class WeekTexts : public ::testing::TestWithParam<WeekRow> {};

TEST_P(WeekTexts, FollowTheSevenDaysEndingToday) {
    const auto& row = GetParam();
    LearningPaneHarness harness({}, row.days);
    LearningSettingsModel model(harness.dependencies());
    EXPECT_EQ(model.weekTitle(), row.title);
    EXPECT_EQ(model.weekSwitches(), row.switches);
    EXPECT_DOUBLE_EQ(model.weekFraction(), row.fraction);
}

const std::string none = "No suggestions were shown this week yet";
// The sentence expected for n out of ten.
std::string right(int n) {
    return "Suggestions were right " + std::to_string(n) + " times out of 10";
}

// One right out of four is 2.5 of ten, so the title rounds up to 3 while the meter stays at 0.25.
// In "sumsTheSevenDays", today and six days ago add up to 4 shown, 1 right and 5 switches. The
// sample from seven days ago lies just outside and would change all three results if counted. With
// nothing shown there is no division, and the share is 0.
INSTANTIATE_TEST_SUITE_P(
    Weeks, WeekTexts,
    ::testing::Values(
        WeekRow{"nothingLearned", {}, none, "0 switches", 0},
        WeekRow{"noneShownSevenSwitches", {{0, 0, 0, 7}}, none, "7 switches", 0},
        WeekRow{"oneSwitchIsSingular", {{0, 0, 0, 1}}, none, "1 switch", 0},
        WeekRow{"oneOfFourRoundsHalfUp", {{0, 4, 1, 9}}, right(3), "9 switches", 0.25},
        WeekRow{"twoOfThree", {{1, 3, 2, 3}}, right(7), "3 switches", 2.0 / 3},
        WeekRow{"noneRight", {{0, 5, 0, 5}}, right(0), "5 switches", 0},
        WeekRow{"allRight", {{0, 5, 5, 5}}, right(10), "5 switches", 1},
        WeekRow{"threeOfFourRoundsTheTitleOnly", {{0, 4, 3, 4}}, right(8), "4 switches", 0.75},
        WeekRow{"sumsTheSevenDays",
                {{0, 1, 1, 2}, {6, 3, 0, 3}, {7, 50, 50, 50}},
                right(3),
                "5 switches",
                0.25},
        // A file may hold anything: the meter is full and the title says 10.
        WeekRow{"hitsAboveShown", {{0, 2, 5, 2}}, right(10), "2 switches", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LearningModelTest, HabitRowsAreTheStrongPairsAsWholePercentagesStrongestFirst) {
    EXPECT_EQ(shown(), (std::vector<ShownRow>{{"G", "H", "100%"},
                                              {"A", "C", "70%"},
                                              {"D", "E", "67%"},
                                              {"D", "F", "33%"},
                                              {"A", "B", "30%"}}));
}

class CappedHabits : public LearningModelTest {
protected:
    static std::vector<Habit> many() {
        // 25 from-apps each going to one app: all equally strong, so by from-app.
        std::vector<Habit> habits;
        // Listed from 24 down, so the ascending order expected later is not simply the order
        // given.
        for (int i = 24; i >= 0; --i) {
            // The leading zero makes text order equal number order. Without it "app10" would sort
            // before "app2".
            const std::string from = "app" + std::string(i < 10 ? "0" : "") + std::to_string(i);
            // A count of 6 is enough evidence, and with a single target the strength is 6.5/6.5 =
            // 1 for every app.
            habits.push_back({from, "target", 6});
        }
        return habits;
    }
    CappedHabits() : LearningModelTest(many()) {}
};

TEST_F(CappedHabits, AtMostTwentyRowsOrderedByFromAppOnEqualStrength) {
    const auto listed = pairs();
    // Of 25 equal habits, app00 to app19 remain and the last five are cut.
    ASSERT_EQ(listed.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(listed[i].from, "app" + std::string(i < 10 ? "0" : "") + std::to_string(i));
}

TEST(LearningModelBlocked, ABlockedPairIsNeverListed) {
    // Both habits are equally strong, so only the block, the harness's third argument, can explain
    // the one that is absent.
    LearningPaneHarness harness({{"A", "B", 9}, {"C", "D", 9}}, {}, {{"A", "B"}});
    LearningSettingsModel model(harness.dependencies());
    const auto rows = model.habits();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].pair, (AppPair{"C", "D"}));
}

TEST_F(LearningModelTest, NamesComeFromTheCatalogueThenTheWorkspaceThenTheIdentifier) {
    // Set before the first use of the model. H is given no name anywhere, so its identifier is
    // shown.
    harness->installedNames = {{"G", "Gimp.app Helper.app"}, {"A", "Workspace A"}};
    // A is listed twice, to show which entry counts, and G not at all, so G has to keep its
    // workspace name.
    harness->appList.apps = {
        {{"A", "Alpha"}, false}, {{"A", "Second Alpha"}, true}, {{"C", "Charlie"}, false}};
    const auto before = shown();
    EXPECT_EQ(before[0], (ShownRow{"Gimp Helper", "H", "100%"})) << "every .app goes";
    EXPECT_EQ(before[1], (ShownRow{"Workspace A", "C", "70%"}));

    model().loadApps();
    // The catalogue has answered, but the names wait in a job for the main thread. Running the
    // main jobs delivers them, with one announcement.
    EXPECT_TRUE(model().names().empty()) << "assigned on the main thread only";
    announcements = 0;
    harness->runMainJobs();
    EXPECT_EQ(announcements, 1);
    const auto after = shown();
    EXPECT_EQ(after[1], (ShownRow{"Alpha", "Charlie", "70%"})) << "the first entry's name wins";
    EXPECT_EQ(after[0], (ShownRow{"Gimp Helper", "H", "100%"}));
}

TEST_F(LearningModelTest, ACatalogueAnswerAfterTheModelIsGoneDoesNothing) {
    // Holds the answer back, so that it can arrive after the model has been destroyed. There is
    // nothing to compare at the end: the test passes if the late answer and its main-thread job do
    // not touch the dead model.
    harness->appList.answersAtOnce = false;
    model().loadApps();
    model_.reset();
    harness->appList.answer(0, {{{"A", "Alpha"}, false}});
    harness->runMainJobs();
}

TEST_F(LearningModelTest, ForgettingARowDropsItAtOnceAndFromTheFileOffThisThread) {
    // Makes the model now, so that its announcements are already being counted when the forget
    // happens.
    model();
    announcements = 0;
    model().forget({"D", "E"});
    EXPECT_EQ(announcements, 1);
    const auto atOnce = pairs();
    EXPECT_EQ(std::count(atOnce.begin(), atOnce.end(), AppPair{"D", "E"}), 0)
        << "gone before the service has heard of it";
    EXPECT_TRUE(harness->store->saveThreads().empty()) << "handed over after the redraw";
    // A forget takes three steps. The row is hidden at once, a main-thread job then hands the pair
    // to the service, which works on another thread, and when that is done a second main-thread
    // job makes the pane read again. Hence the two runs with the wait between them.
    harness->runMainJobs();
    model().waitForForgetting();
    announcements = 0;
    harness->runMainJobs();
    EXPECT_EQ(announcements, 1) << "once forgotten, the pane reads its app's other rows again";
    EXPECT_EQ(shown(),
              (std::vector<ShownRow>{{"G", "H", "100%"}, {"A", "C", "70%"}, {"A", "B", "30%"}}))
        << "D keeps F alone, too little evidence to be listed";

    const auto file = harness->onDisk();
    ASSERT_TRUE(file);
    // D itself stays in the file because it still leads to F, so looking it up here does not
    // throw.
    EXPECT_FALSE(file->transitions.at("D").contains("E"));
    EXPECT_TRUE(file->transitions.at("A").contains("B")) << "nothing else is forgotten";
    const auto threads = harness->store->saveThreads();
    // One forget is one save, made away from the thread that draws the pane.
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_EQ(harness->defaults.writes, 0) << "the settings are not touched";
}

TEST_F(LearningModelTest, AForgetStillWaitingForTheMainThreadIsKeptWhenThePaneCloses) {
    model().forget({"D", "E"});
    model().forget({"A", "B"});
    // Hands over the first two forgets only. The third is asked for afterwards and is still queued
    // when the model goes away.
    harness->runMainJobs();
    model().waitForForgetting();
    model().forget({"G", "H"});
    // The window closes before the main thread hands the last forget over, once a save is due.
    harness->clock.advance(61);
    // Destroying the model must pass on the waiting forget, because the main jobs run below no
    // longer have a model to act for.
    model_.reset();
    harness->runMainJobs();

    for (const auto& pair : {AppPair{"D", "E"}, AppPair{"A", "B"}, AppPair{"G", "H"}}) {
        // Asks the service directly, since calling model() here would make a new one.
        const auto habits = harness->learning->learnedHabits(20);
        EXPECT_TRUE(std::none_of(habits.begin(), habits.end(),
                                 [&](const LearnedHabit& habit) { return habit.pair == pair; }))
            << pair.from << " > " << pair.to;
    }
    const auto file = harness->onDisk();
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->transitions.at("D").contains("E"));
    EXPECT_FALSE(file->transitions.at("A").contains("B"));
    // Passes whether G was dropped with its only target or kept with an empty list. The first half
    // also keeps the lookup from throwing when G is gone.
    EXPECT_FALSE(file->transitions.contains("G") && file->transitions.at("G").contains("H"))
        << "the forget still waiting comes back at the next launch";
    EXPECT_TRUE(file->transitions.at("A").contains("C")) << "nothing else is forgotten";
}

TEST_F(LearningModelTest, ForgetEverythingAfterForgetsStillUnderWayLeavesNoFile) {
    // Without a file at the start, its absence at the end would prove nothing.
    ASSERT_TRUE(std::filesystem::exists(harness->habitFile()));
    const auto settingsBefore = harness->settings.current();
    model().forget({"A", "B"});
    harness->runMainJobs();
    model().waitForForgetting();
    model().forget({"G", "H"});
    // One forget is finished by now and one is still queued, so the erase overtakes the second.
    model().forgetEverything();
    // The second forget's hand-over comes after the erase: it must not write the file again.
    harness->runMainJobs();
    model().waitForForgetting();

    EXPECT_TRUE(model().habits().empty());
    EXPECT_EQ(model().weekTitle(), none);
    EXPECT_EQ(model().weekSwitches(), "0 switches");
    EXPECT_FALSE(std::filesystem::exists(harness->habitFile()));
    // Forgetting everything clears what was learned and leaves the settings alone, the learning
    // switches among them.
    EXPECT_EQ(harness->settings.current(), settingsBefore);
    EXPECT_EQ(harness->defaults.writes, 0);
}

TEST_F(LearningModelTest, AForgottenPairComesBackOnlyWhenLearnedAgain) {
    model().forget({"G", "H"});
    harness->runMainJobs();
    model().waitForForgetting();
    // With G to H gone, the next strongest pair moves to the front.
    EXPECT_EQ(shown().front(), (ShownRow{"A", "C", "70%"}));
    // G, then H for longer than a settling stay, then away: G to H counts once more.
    for (int round = 0; round < 6; ++round) {
        for (const char* app : {"G", "H"}) {
            harness->clock.advance(5);
            harness->learning->frontAppChanged(std::string(app));
        }
    }
    EXPECT_EQ(shown().front().from, "G");
}

// One of the three switches, and what writing it changes.
struct SwitchRow {
    const char* name;
    // The switch as a member pointer, so that one test body can read, write and compare any of the
    // three.
    bool FerrowSettings::*field;
};

void PrintTo(const SwitchRow& row, std::ostream* out) {
    *out << row.name;
}

class LearningSwitches : public LearningModelTest,
                         public ::testing::WithParamInterface<SwitchRow> {};

TEST_P(LearningSwitches, WriteOnlyTheirFieldAndAnEqualValueWritesNothing) {
    const auto field = GetParam().field;
    const auto before = harness->settings.current();
    // The switch has to be on to begin with, or writing false would change nothing and the counts
    // below would be wrong.
    ASSERT_TRUE(before.*field);
    auto binding = model().binding(field);
    announcements = 0;
    binding.set(false);
    // The expected settings are the old ones with this one field turned off, so the comparison
    // covers every other field as well.
    auto expected = before;
    expected.*field = false;
    EXPECT_EQ(harness->settings.current(), expected);
    EXPECT_FALSE(binding.get());
    EXPECT_EQ(harness->defaults.writes, 1);
    EXPECT_EQ(announcements, 1);

    // The same value a second time leaves both counters at 1.
    binding.set(false);
    EXPECT_EQ(harness->defaults.writes, 1);
    EXPECT_EQ(announcements, 1);
}

INSTANTIATE_TEST_SUITE_P(Fields, LearningSwitches,
                         ::testing::Values(SwitchRow{"learn", &FerrowSettings::learnFromSwitching},
                                           SwitchRow{"timeOfDay", &FerrowSettings::useTimeOfDay},
                                           SwitchRow{"rest", &FerrowSettings::restWhenOftenWrong}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LearningModelTest, TheLearnedDataSignalAnnouncesAndReadingWritesNothing) {
    model();
    // Stands for the learning service reporting new data. The model passes it on as one
    // announcement, so that the pane reads its rows again.
    harness->learningChanges.send();
    EXPECT_EQ(announcements, 1);
    (void)model().habits();
    (void)model().weekTitle();
    EXPECT_EQ(harness->defaults.writes, 0);
    EXPECT_EQ(harness->store->saveThreads().size(), 0u) << "reading saves nothing";
}

} // namespace
} // namespace ferrow
