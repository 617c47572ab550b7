/*
 * Checks the model that learns which app tends to follow which. Counts of switches are kept in
 * HabitData as rows, from the app left to the apps switched to. Recording first fades old counts
 * to the time of the switch, then adds the new one. Smoothed probabilities are worked out from the
 * rows, and the habits and proposed rules are drawn from them with lower limits of 30 and 60
 * percent. Blocking keeps a pair's counts but leaves it out of the habits, while forgetting
 * removes its count.
 */
#include "Engine/Learning/HabitModel.h"
#include "Tests/Support/DateText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>

using namespace ferrow;
using ferrow::testing::dateFrom;

namespace {

const platform::Calendar london("Europe/London");
// 10:00 in London summer time. Fresh data takes it as asOf, the time from which decay is reckoned.
const Date start = dateFrom("2024-06-03T09:00:00Z");

HabitData withRows(std::map<std::string, std::map<std::string, double>> transitions) {
    HabitData data = HabitData::fresh(start);
    data.transitions = std::move(transitions);
    return data;
}

AppRule ruleFor(const std::string& app, std::vector<std::string> next, bool enabled) {
    AppRule rule;
    rule.app = {app, app};
    for (auto& id : next)
        rule.alwaysNext.push_back({id, id});
    rule.isEnabled = enabled;
    return rule;
}

struct ProbabilityCase {
    const char* name;
    std::map<std::string, std::map<std::string, double>> rows;
    const char* to;
    double total;
    std::optional<double> probability;
};

void PrintTo(const ProbabilityCase& c, std::ostream* os) {
    *os << c.name;
}

class HabitProbability : public ::testing::TestWithParam<ProbabilityCase> {};

} // namespace

// Half a count is added for each target: (count + 0.5) / (total + 0.5 * targets). With B at 6 and
// C at 3, B gets 6.5 / 10 = 0.65 and the unseen D 0.5 / 10 = 0.05.
TEST_P(HabitProbability, SmoothsCountsOnceThereIsEnoughEvidence) {
    const auto& c = GetParam();
    auto data = withRows(c.rows);
    EXPECT_DOUBLE_EQ(HabitModel::total("A", data), c.total);
    auto p = HabitModel::probability("A", c.to, data);
    ASSERT_EQ(p.has_value(), c.probability.has_value());
    if (p) {
        EXPECT_DOUBLE_EQ(*p, *c.probability);
    }
}

// With one target the smoothed total must reach 5, less a billionth: 4 + 0.5 is too little,
// 4.4999999995 + 0.5 just enough, 4.4999999985 + 0.5 just short.
INSTANTIATE_TEST_SUITE_P(
    Cases, HabitProbability,
    ::testing::Values(
        ProbabilityCase{"NoRow", {}, "B", 0, std::nullopt},
        ProbabilityCase{"SeenOften", {{"A", {{"B", 6}, {"C", 3}}}}, "B", 9, 0.65},
        ProbabilityCase{"SeenLess", {{"A", {{"B", 6}, {"C", 3}}}}, "C", 9, 0.35},
        ProbabilityCase{"NeverSeen", {{"A", {{"B", 6}, {"C", 3}}}}, "D", 9, 0.05},
        ProbabilityCase{"OnlyTarget", {{"A", {{"B", 5}}}}, "B", 5, 1.0},
        ProbabilityCase{"TooFewSwitches", {{"A", {{"B", 4}}}}, "B", 4, std::nullopt},
        ProbabilityCase{"JustEnough", {{"A", {{"B", 4.4999999995}}}}, "B", 4.4999999995, 1.0},
        ProbabilityCase{
            "JustTooLittle", {{"A", {{"B", 4.4999999985}}}}, "B", 4.4999999985, std::nullopt},
        ProbabilityCase{"EmptyRowCountsOneTarget", {{"A", {}}}, "B", 0, std::nullopt},
        // Weights from an edited file whose sum overflows give no probability at all.
        ProbabilityCase{
            "Overflow", {{"A", {{"B", 1e308}, {"C", 1e308}}}}, "B", INFINITY, std::nullopt}));

TEST(HabitLearnedHabits, ListsPairsFromThirtyPercentBestFirst) {
    auto data = withRows({{"A", {{"B", 6}, {"C", 3}}}});
    auto habits = HabitModel::learnedHabits(data, 20);
    ASSERT_EQ(habits.size(), 2u);
    EXPECT_EQ(habits[0].pair, (AppPair{"A", "B"}));
    EXPECT_DOUBLE_EQ(habits[0].probability, 0.65);
    EXPECT_EQ(habits[1].pair, (AppPair{"A", "C"}));
    EXPECT_DOUBLE_EQ(habits[1].probability, 0.35);
    EXPECT_EQ(HabitModel::learnedHabits(data, 1).size(), 1u);
    EXPECT_TRUE(HabitModel::learnedHabits(data, 0).empty());
    EXPECT_TRUE(HabitModel::learnedHabits(data, -1).empty());
}

TEST(HabitLearnedHabits, OrdersEqualProbabilitiesByFromThenTo) {
    // B to Q and X to P are both at 1.0, and A's two targets at 3.5 / 7 = 0.5 each, so both ties
    // have to be settled by name.
    auto data = withRows({{"X", {{"P", 5}}}, {"A", {{"R", 3}, {"Q", 3}}}, {"B", {{"Q", 5}}}});
    std::vector<AppPair> order;
    for (const auto& habit : HabitModel::learnedHabits(data, 20))
        order.push_back(habit.pair);
    EXPECT_EQ(order, (std::vector<AppPair>{{"B", "Q"}, {"X", "P"}, {"A", "Q"}, {"A", "R"}}));
}

TEST(HabitLearnedHabits, LeavesOutBlockedPairsAndThoseBelowThirtyPercent) {
    // The divisor is 10 + 1.5 = 11.5. C comes to 3.5 / 11.5, about 0.304, so it is the block that
    // keeps it out, while D at 1.5 / 11.5, about 0.13, is below the limit.
    auto data = withRows({{"A", {{"B", 6}, {"C", 3}, {"D", 1}}}});
    data.blocked = {{"A", "C"}, {"C", "A"}};
    auto habits = HabitModel::learnedHabits(data, 20);
    ASSERT_EQ(habits.size(), 1u);
    EXPECT_EQ(habits[0].pair, (AppPair{"A", "B"}));
}

// A record, and the pair forgotten in it; the ranking mended from the one before must be the
// one worked out afresh.
struct RerankCase {
    const char* name;
    std::map<std::string, std::map<std::string, double>> rows;
    std::vector<AppPair> blocked;
    AppPair forgotten;
};

void PrintTo(const RerankCase& c, std::ostream* out) {
    *out << c.name;
}

class HabitReranking : public ::testing::TestWithParam<RerankCase> {};

TEST_P(HabitReranking, MendsTheForgottenPairsRowAsAFreshRankingWouldHaveIt) {
    const auto& c = GetParam();
    auto before = withRows(c.rows);
    before.blocked = c.blocked;
    // No cap, so that complete lists are compared; a capped one could lack pairs that move up once
    // another is gone.
    const auto all = std::numeric_limits<std::int64_t>::max();
    const auto after = HabitModel::forgetting(c.forgotten, before);
    // Takes the old list, the app whose row changed and the new data. Forgetting a pair shifts the
    // probabilities of that app's other targets, since they share a divisor, but not those of
    // other apps.
    EXPECT_EQ(HabitModel::reranked(HabitModel::learnedHabits(before, all), c.forgotten.from, after),
              HabitModel::learnedHabits(after, all));
}

// In NeverListed, C at 1.5 / 11 is absent from the old list, yet forgetting it lifts B from 9.5 /
// 11 to 1.0. In TooLittleLeft one switch remains, which is too little evidence, so none of C's
// pairs is listed. In BlockedStaysOut, C would reach 5.5 / 7 but is blocked.
INSTANTIATE_TEST_SUITE_P(
    Cases, HabitReranking,
    ::testing::Values(
        RerankCase{"Strongest", {{"A", {{"B", 9}}}, {"C", {{"D", 6}, {"E", 3}}}}, {}, {"A", "B"}},
        // C's other target rises to the top, past A's, and passes E below it.
        RerankCase{"OtherTargetRises",
                   {{"A", {{"B", 6}, {"X", 4}}}, {"C", {{"D", 6}, {"E", 3}, {"F", 3}}}},
                   {},
                   {"C", "D"}},
        // Equal strength: the app names order it among the others.
        RerankCase{"TiesOrderedByName",
                   {{"A", {{"P", 5}}}, {"B", {{"Q", 5}, {"R", 5}}}, {"C", {{"S", 5}}}},
                   {},
                   {"B", "R"}},
        RerankCase{"RowEmptied", {{"A", {{"B", 5}}}, {"C", {{"D", 5}}}}, {}, {"C", "D"}},
        RerankCase{
            "TooLittleLeft", {{"A", {{"B", 5}}}, {"C", {{"D", 4}, {"E", 1}}}}, {}, {"C", "D"}},
        RerankCase{
            "BlockedStaysOut", {{"A", {{"B", 5}, {"C", 5}, {"D", 1}}}}, {{"A", "C"}}, {"A", "B"}},
        RerankCase{"NeverListed", {{"A", {{"B", 9}, {"C", 1}}}}, {}, {"A", "C"}},
        RerankCase{"UnknownApp", {{"A", {{"B", 9}}}}, {}, {"Z", "B"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HabitSuggestedRules, ProposesPairsFromSixtyPercentInTenths) {
    auto data = withRows({{"A", {{"B", 6}, {"C", 3}}}, {"E", {{"F", 5}}}});
    auto rules = HabitModel::suggestedRules(data, {});
    // The number is the probability in tenths, rounded: 1.0 gives 10 and 0.65 gives 7. A to C at
    // 0.35 is a habit but too weak for a rule.
    EXPECT_EQ(rules, (std::vector<SuggestedRule>{{{"E", "F"}, 10}, {{"A", "B"}, 7}}));
}

TEST(HabitSuggestedRules, SkipsPairsThatAnyRuleAlreadyPutsNextEnabledOrNot) {
    auto data = withRows({{"A", {{"B", 6}, {"C", 3}}}, {"E", {{"F", 5}}}});
    for (bool enabled : {true, false}) {
        // B is second in its rule and is still skipped, whether that rule is enabled or not. The
        // rule from F to E runs the opposite way and so leaves E to F proposed.
        auto rules = HabitModel::suggestedRules(
            data, {ruleFor("A", {"X", "B"}, enabled), ruleFor("F", {"E"}, true)});
        EXPECT_EQ(rules, (std::vector<SuggestedRule>{{{"E", "F"}, 10}})) << enabled;
    }
    EXPECT_EQ(HabitModel::learnedHabits(data, 20).size(), 3u);
}

// From A, B is seen `countOfB` times and C the rest of nine: B's probability is
// (countOfB + 0.5) / 10 and C's (9.5 - countOfB) / 10.
struct ThresholdCase {
    const char* name;
    double countOfB;
    std::size_t habits;
    std::size_t rules;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) {
    *os << c.name;
}

class HabitThresholds : public ::testing::TestWithParam<ThresholdCase> {};

// A count of 5.499999995 puts B at 0.5999999995, which still makes a rule; 5.499999985 puts it at
// 0.5999999985, which does not. Raising B's count lowers C, so the last three cases try C against
// 30 percent.
TEST_P(HabitThresholds, AdmitPairsUpToOneBillionthBelowTheRoundValue) {
    const auto& c = GetParam();
    auto data = withRows({{"A", {{"B", c.countOfB}, {"C", 9 - c.countOfB}}}});
    EXPECT_EQ(HabitModel::learnedHabits(data, 20).size(), c.habits);
    EXPECT_EQ(HabitModel::suggestedRules(data, {}).size(), c.rules);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HabitThresholds,
    ::testing::Values(ThresholdCase{"RuleAtSixty", 5.5, 2, 1},
                      ThresholdCase{"RuleHalfABillionthBelowSixty", 5.499999995, 2, 1},
                      ThresholdCase{"RuleOneAndAHalfBillionthsBelowSixty", 5.499999985, 2, 0},
                      ThresholdCase{"HabitAtThirty", 6.5, 2, 1},
                      ThresholdCase{"HabitHalfABillionthBelowThirty", 6.500000005, 2, 1},
                      ThresholdCase{"HabitOneAndAHalfBillionthsBelowThirty", 6.500000015, 1, 1}));

struct DecayCase {
    const char* name;
    double days;
    double count;
    std::optional<double> after; // nothing: dropped
};

void PrintTo(const DecayCase& c, std::ostream* os) {
    *os << c.name;
}

class HabitDecay : public ::testing::TestWithParam<DecayCase> {};

TEST_P(HabitDecay, HalvesEveryCountInFourteenDaysAndDropsTheSmallest) {
    const auto& c = GetParam();
    // C at 100 outlasts every case, so A's row stays and the check looks at B alone; otherwise a
    // dropped B would take the row with it.
    auto data = withRows({{"A", {{"B", c.count}, {"C", 100}}}});
    data.appUse = {{"B", c.count}};
    data.hourUse = {{"B", {c.count, 0, 0, 0, 0, 0, 0, 0}}};
    Date now = start.addingSeconds(c.days * 86400);
    auto decayed = HabitModel::decayed(data, now);
    // A time that is not later leaves asOf where it is, so counts do not grow by decaying
    // backwards.
    EXPECT_EQ(decayed.asOf, c.days > 0 ? now : start);
    if (!c.after) {
        EXPECT_FALSE(decayed.transitions["A"].contains("B"));
        EXPECT_FALSE(decayed.appUse.contains("B"));
        EXPECT_FALSE(decayed.hourUse.contains("B"));
        return;
    }
    EXPECT_NEAR(decayed.transitions["A"]["B"], *c.after, 1e-12);
    EXPECT_NEAR(decayed.appUse["B"], *c.after, 1e-12);
    EXPECT_NEAR(decayed.hourUse["B"][0], *c.after, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, HabitDecay,
                         ::testing::Values(DecayCase{"FourteenDays", 14, 8, 4},
                                           DecayCase{"SevenDays", 7, 1, 0.7071067811865476},
                                           DecayCase{"TwentyEightDays", 28, 8, 2},
                                           DecayCase{"SmallCountDropped", 14, 0.015, std::nullopt},
                                           DecayCase{"SameMoment", 0, 0.005, 0.005},
                                           DecayCase{"Earlier", -3, 8, 8}));

TEST(HabitDecay, DropsEmptiedRowsWithTheirSittingAndKeepsTheRest) {
    auto data = withRows({{"A", {{"B", 0.015}}}, {"C", {{"D", 8}}}});
    // D's first slot falls to 0.0075 and becomes 0 in place, since the position in the list tells
    // the slot. B's list goes entirely, as both its counts fall that low.
    data.hourUse = {{"B", {0.015, 0.015, 0, 0, 0, 0, 0, 0}}, {"D", {0.015, 8, 0, 0, 0, 0, 0, 0}}};
    data.sitting = {{"A", {start, {"B"}}}, {"C", {start, {"D"}}}};
    data.blocked = {{"A", "B"}};
    data.samples = {{19877, 1, 1, 1}};
    data.restingSince = start;
    auto decayed = HabitModel::decayed(data, start.addingSeconds(14 * 86400));
    EXPECT_EQ(decayed.transitions,
              (std::map<std::string, std::map<std::string, double>>{{"C", {{"D", 4}}}}));
    EXPECT_EQ(decayed.hourUse,
              (std::map<std::string, std::vector<double>>{{"D", {0, 4, 0, 0, 0, 0, 0, 0}}}));
    EXPECT_EQ(decayed.sitting.size(), 1u);
    EXPECT_TRUE(decayed.sitting.contains("C"));
    EXPECT_EQ(decayed.blocked, data.blocked);
    EXPECT_EQ(decayed.samples, data.samples);
    EXPECT_EQ(decayed.restingSince, data.restingSince);
}

struct SlotCase {
    const char* at;
    int slot;
};

void PrintTo(const SlotCase& c, std::ostream* os) {
    *os << c.at;
}

class HabitRecordingSlot : public ::testing::TestWithParam<SlotCase> {};

TEST_P(HabitRecordingSlot, CountsTheLocalThreeHourSlot) {
    auto data = HabitData::fresh(start);
    auto recorded = HabitModel::recording({"A", "B", dateFrom(GetParam().at)}, data, london);
    std::vector<double> expected(8, 0);
    expected[std::size_t(GetParam().slot)] = 1;
    EXPECT_EQ(recorded.hourUse["B"], expected);
}

// The slot is the local clock hour divided by three: 02:59 gives 0, 23:30 gives 7. On the spring
// change day 03:00 comes just two hours after midnight and is still slot 1, so time elapsed since
// midnight would not do.
INSTANTIATE_TEST_SUITE_P(
    LondonTimes, HabitRecordingSlot,
    ::testing::Values(SlotCase{"2024-06-03T01:59:00Z", 0}, // 02:59 summer time
                      SlotCase{"2024-06-03T02:00:00Z", 1}, // 03:00
                      SlotCase{"2024-06-03T22:30:00Z", 7}, // 23:30
                      SlotCase{"2024-06-03T23:01:00Z", 0}, // 00:01 the next day
                      SlotCase{"2024-12-03T02:59:00Z", 0}, // 02:59 winter time
                      SlotCase{"2024-12-03T03:00:00Z", 1},
                      // The spring change day skips 01:00-01:59.
                      SlotCase{"2024-03-31T00:59:00Z", 0}, // 00:59
                      SlotCase{"2024-03-31T01:00:00Z", 0}, // 02:00
                      SlotCase{"2024-03-31T02:00:00Z", 1}, // 03:00
                      // The autumn change day has 01:00-01:59 twice.
                      SlotCase{"2024-10-27T01:59:00Z", 0}, // 01:59 the second time
                      SlotCase{"2024-10-27T03:00:00Z", 1}));

TEST(HabitRecording, DecaysToTheSwitchThenCountsTransitionUseAndHour) {
    auto data = withRows({{"A", {{"B", 2}}}});
    data.appUse = {{"B", 2}, {"A", 2}};
    Date at = start.addingSeconds(14 * 86400);
    auto recorded = HabitModel::recording({"A", "B", at}, data, london);
    EXPECT_EQ(recorded.asOf, at);
    // Halved first, then counted: 2 becomes 1 over the fourteen days, plus 1 makes 2. Adding
    // before the decay would give 1.5.
    EXPECT_EQ(recorded.transitions["A"]["B"], 2);
    // App use grows for the app switched to; A just fades from 2 to 1 and gets no hour entry.
    EXPECT_EQ(recorded.appUse, (std::map<std::string, double>{{"A", 1}, {"B", 2}}));
    EXPECT_FALSE(recorded.hourUse.contains("A"));
    EXPECT_FALSE(recorded.transitions.contains("B"));
}

TEST(HabitRecording, IgnoresSwitchesToItselfOrWithoutAnApp) {
    auto data = withRows({{"A", {{"B", 2}}}});
    Date later = start.addingSeconds(86400);
    for (SwitchEvent event :
         {SwitchEvent{"A", "A", later}, SwitchEvent{"", "B", later}, SwitchEvent{"A", "", later}}) {
        // The whole value is compared, so an ignored switch must not even apply the day of decay
        // or move asOf.
        EXPECT_EQ(HabitModel::recording(event, data, london), data) << event.from << event.to;
    }
}

TEST(HabitRecording, WidensShortHourListsAndKeepsLongOnes) {
    for (std::size_t length : {0u, 1u, 7u, 9u, 1000u}) {
        auto data = HabitData::fresh(start);
        data.hourUse["B"] = std::vector<double>(length, 2);
        // 10:00 summer time, with no time elapsed for decay.
        auto recorded = HabitModel::recording({"A", "B", start}, data, london);
        auto& hours = recorded.hourUse["B"];
        ASSERT_EQ(hours.size(), std::max<std::size_t>(length, 8)) << length;
        // 10:00 is slot 3. An existing 2 becomes 3, while a slot added by the widening starts at 0
        // and becomes 1.
        EXPECT_EQ(hours[3], length > 3 ? 3 : 1) << length;
        EXPECT_EQ(hours[7], length > 7 ? 2 : 0) << length;
    }
}

TEST(HabitBlocking, AddsThePairOnceAndTakesItOutOfTheSitting) {
    auto data = withRows({{"A", {{"B", 6}}}});
    // B is in A's sitting twice and must go both times; C's sitting also has B but belongs to
    // another pair.
    data.sitting = {{"A", {start, {"B", "C", "B"}}}, {"C", {start, {"B"}}}};
    auto blocked = HabitModel::blocking({"A", "B"}, HabitModel::blocking({"A", "B"}, data));
    EXPECT_EQ(blocked.blocked, (std::vector<AppPair>{{"A", "B"}}));
    EXPECT_EQ(blocked.sitting["A"].bundleIDs, (std::vector<std::string>{"C"}));
    EXPECT_EQ(blocked.sitting["C"].bundleIDs, (std::vector<std::string>{"B"}));
    EXPECT_EQ(blocked.transitions, data.transitions);
    auto emptied = HabitModel::blocking({"A", "C"}, blocked);
    // Taking out the last app leaves an empty sitting behind, not a missing one.
    ASSERT_TRUE(emptied.sitting.contains("A"));
    EXPECT_TRUE(emptied.sitting["A"].bundleIDs.empty());
}

TEST(HabitForgetting, RemovesThePairAndARowLeftEmpty) {
    auto data = withRows({{"A", {{"B", 6}, {"C", 1}}}});
    data.appUse = {{"B", 6}};
    data.blocked = {{"A", "B"}};
    data.sitting = {{"A", {start, {"B", "C"}}}};
    auto forgotten = HabitModel::forgetting({"A", "B"}, data);
    EXPECT_EQ(forgotten.transitions["A"], (std::map<std::string, double>{{"C", 1}}));
    EXPECT_EQ(forgotten.sitting["A"].bundleIDs, (std::vector<std::string>{"C"}));
    // Forgetting takes the pair out of the transitions and the sitting; the use of B as an app and
    // the block on the pair stay.
    EXPECT_EQ(forgotten.appUse, data.appUse);
    EXPECT_EQ(forgotten.blocked, data.blocked);
    // C was the last target, so A's row goes entirely instead of staying empty.
    auto last = HabitModel::forgetting({"A", "C"}, forgotten);
    EXPECT_FALSE(last.transitions.contains("A"));

    auto neverSeen = HabitModel::forgetting({"A", "Z"}, data);
    EXPECT_EQ(neverSeen, data);
    auto cachedOnly = data;
    // Z has no count, just a place in the sitting, so its removal must not depend on finding a
    // transition first. The result equals the data from before Z was added.
    cachedOnly.sitting["A"].bundleIDs.push_back("Z");
    EXPECT_EQ(HabitModel::forgetting({"A", "Z"}, cachedOnly), data);
}
