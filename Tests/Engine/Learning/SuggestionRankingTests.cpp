/*
 * Checks how the switches counted from one app become ranked and picked suggestions for the next.
 * Each test fills a HabitData around the fixed time `now` and calls HabitModel::ranked, which
 * orders candidates with a score and a reason, or HabitModel::suggestions, which picks from them
 * up to a limit. The second also reads and rewrites data.sitting, the earlier pick with its time.
 * The expected numbers follow from a probability of (count + 0.5) / (sum + 0.5 per target) and a
 * score of 4 * probability + use relative to the largest + half the hour share.
 */
#include "Engine/Learning/HabitModel.h"
#include "Tests/Support/DateText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace ferrow;
using ferrow::testing::dateFrom;

namespace {

const platform::Calendar london("Europe/London");
// Hour use has eight slots of three hours, counted from 0: local hour 10 falls in slot 3 and hour
// 5 in slot 1. Use at index 3 in the lists below therefore means use at this hour.
const Date now = dateFrom("2024-06-03T09:00:00Z"); // 10:00 summer time: slot 3

std::vector<std::string> ids(const std::vector<Suggestion>& list) {
    std::vector<std::string> result;
    for (const auto& s : list)
        result.push_back(s.bundleID);
    return result;
}

std::vector<SuggestionReason> reasons(const std::vector<Suggestion>& list) {
    std::vector<SuggestionReason> result;
    for (const auto& s : list)
        result.push_back(s.reason);
    return result;
}

// Probabilities 0.35 (B), 0.40 (C) and 0.25 (D); B and C share the same use; all of B's hour
// use falls in the current slot and none of C's.
HabitData hourShareData() {
    // The counts add up to 18.5, and 0.5 for each of three targets makes 20, so B is (6.5 + 0.5) /
    // 20 = 0.35. D has no use at all and scores the bare 4 * 0.25 = 1.
    HabitData data = HabitData::fresh(now);
    data.transitions["A"] = {{"B", 6.5}, {"C", 7.5}, {"D", 4.5}};
    data.appUse = {{"B", 1}, {"C", 1}};
    data.hourUse["B"] = {0, 0, 0, 4, 0, 0, 0, 0};
    data.hourUse["C"] = {4, 0, 0, 0, 0, 0, 0, 0};
    return data;
}

// Leaves the current pick of A one hour old, so that the next request picks afresh.
void ageSitting(HabitData& data, std::vector<std::string> picked) {
    data.sitting["A"] = {now.addingSeconds(-3600), std::move(picked)};
}

using Reason = SuggestionReason;

} // namespace

// Without the hour C leads B by 2.6 to 2.4. B's full hour share adds 0.5 and makes 2.9, and it is
// this change of place that earns B the hour as its reason.
TEST(SuggestionRanking, LetsTheHourShareMoveACandidateAheadAndSaysSo) {
    auto ranking = HabitModel::ranked("A", now, hourShareData(), true, london);
    EXPECT_EQ(ids(ranking), (std::vector<std::string>{"B", "C", "D"}));
    EXPECT_EQ(reasons(ranking),
              (std::vector<Reason>{Reason::oftenAtThisHour, Reason::oftenNext, Reason::oftenNext}));
    EXPECT_NEAR(ranking[0].probability, 0.35, 1e-12);
    EXPECT_NEAR(ranking[0].score, 1.4 + 1 + 0.5, 1e-12);
    EXPECT_NEAR(ranking[1].score, 1.6 + 1, 1e-12);
    EXPECT_NEAR(ranking[2].score, 1.0, 1e-12);
}

// With the flag off, hourUse stays out of the scores and C keeps its lead of 2.6 to 2.4. No
// probability comes near 0.6, so the reason is oftenNext throughout.
TEST(SuggestionRanking, WithoutTimeOfDayOrdersByBaseAndNeverBlamesTheHour) {
    auto ranking = HabitModel::ranked("A", now, hourShareData(), false, london);
    EXPECT_EQ(ids(ranking), (std::vector<std::string>{"C", "B", "D"}));
    EXPECT_EQ(reasons(ranking),
              (std::vector<Reason>{Reason::oftenNext, Reason::oftenNext, Reason::oftenNext}));
}

TEST(SuggestionRanking, TakesTheHourFromTheCalendarsZone) {
    // 10:00 in London is 05:00 in New York: slot 1, where neither B nor C has use.
    auto ranking =
        HabitModel::ranked("A", now, hourShareData(), true, platform::Calendar("America/New_York"));
    EXPECT_EQ(ids(ranking), (std::vector<std::string>{"C", "B", "D"}));
}

struct UsuallyCase {
    double count; // of B, out of nine switches from A to B or C
    Reason reason;
};

class SuggestionReasonThreshold : public ::testing::TestWithParam<UsuallyCase> {};

// The denominator stays 9 + 2 * 0.5 = 10, so a count of 5.5 gives exactly 0.6. The tolerance
// absorbs rounding: 0.5e-9 below 0.6 still reads as usually, 1.5e-9 below does not.
TEST_P(SuggestionReasonThreshold, SaysUsuallyFromSixtyPercentLessTheTolerance) {
    HabitData data = HabitData::fresh(now);
    data.transitions["A"] = {{"B", GetParam().count}, {"C", 9 - GetParam().count}};
    auto ranking = HabitModel::ranked("A", now, data, false, london);
    ASSERT_EQ(ranking[0].bundleID, "B");
    EXPECT_EQ(ranking[0].reason, GetParam().reason) << ranking[0].probability;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SuggestionReasonThreshold,
    ::testing::Values(UsuallyCase{5.5, Reason::usuallyNext},         // 0.6
                      UsuallyCase{5.499999995, Reason::usuallyNext}, // .5999999995
                      UsuallyCase{5.499999985, Reason::oftenNext})); // .5999999985

TEST(SuggestionRanking, NeverRanksABlockedTargetHoweverStrong) {
    HabitData data = HabitData::fresh(now);
    data.transitions["A"] = {{"B", 50}, {"C", 5}};
    // A block has a direction, from and then to: {A, B} removes B here, while {C, A} concerns
    // switches from C and leaves C as a target of A.
    data.blocked = {{"A", "B"}, {"C", "A"}};
    EXPECT_EQ(ids(HabitModel::ranked("A", now, data, true, london)),
              (std::vector<std::string>{"C"}));
}

// A sole target has probability 9.5 / 9.5 = 1 and so a score of 4. With no use recorded there is
// no largest use to divide by, and the use share has to come out as 0.
TEST(SuggestionRanking, GivesNoUseShareWithoutAnyUse) {
    HabitData data = HabitData::fresh(now);
    data.transitions["A"] = {{"B", 9}};
    auto ranking = HabitModel::ranked("A", now, data, true, london);
    ASSERT_EQ(ranking.size(), 1u);
    EXPECT_DOUBLE_EQ(ranking[0].score, 4.0);
}

TEST(SuggestionRanking, SkipsCandidatesWhoseScoreOverflows) {
    HabitData data = HabitData::fresh(now);
    data.transitions["A"] = {{"B", 4}, {"C", 4}};
    data.appUse = {{"B", 1.7e308}, {"C", -1.7e308}, {"D", 1e-300}};
    // The largest double is about 1.8e308, so adding up C's first two slots, 3.4e308, gives
    // infinity.
    data.hourUse["C"] = {1.7e308, 1.7e308, 0, 0, 0, 0, 0, 0};
    auto ranking = HabitModel::ranked("A", now, data, true, london);
    for (const auto& s : ranking)
        EXPECT_TRUE(std::isfinite(s.score)) << s.bundleID;
}

TEST(SuggestionPicking, NeedsEnoughEvidenceAndDropsAStalePick) {
    HabitData data = HabitData::fresh(now);
    // As the sole target B has probability 1, so it is the four switches, too few to go on, that
    // hold it back.
    data.transitions["A"] = {{"B", 4}};
    data.sitting["A"] = {now.addingSeconds(-10), {"B"}};
    EXPECT_TRUE(HabitModel::suggestions("A", now, data, true, london, 3).empty());
    EXPECT_TRUE(data.sitting.contains("A")); // recent: kept, yet it yields nothing
    ageSitting(data, {"B"});
    EXPECT_TRUE(HabitModel::suggestions("A", now, data, true, london, 3).empty());
    EXPECT_FALSE(data.sitting.contains("A"));
}

TEST(SuggestionPicking, ReusesARecentPickUnchangedAndAsItIsRankedNow) {
    HabitData data = HabitData::fresh(now);
    data.transitions["A"] = {{"B", 6.5}, {"C", 2}}; // C at 2.5 / 9.5, about 0.26
    // One second short of an hour, so the pick is reused. "gone" is not ranked from A and the
    // second C is a repeat, so neither is returned, yet the stored pick keeps its names and its
    // time.
    SittingSuggestions pick{now.addingSeconds(-3599), {"C", "gone", "C"}};
    data.sitting["A"] = pick;
    auto reused = HabitModel::suggestions("A", now, data, false, london, 3);
    EXPECT_EQ(ids(reused), (std::vector<std::string>{"C"}));
    EXPECT_NEAR(reused[0].probability, 2.5 / 9.5, 1e-12);
    EXPECT_EQ(data.sitting["A"], pick);

    // Now the pick is 3600 seconds old and is made anew: C at 0.26 is not kept, B at 7 / 9.5 comes
    // in, and the stored time becomes that of this request.
    auto afresh = HabitModel::suggestions("A", now.addingSeconds(1), data, false, london, 3);
    EXPECT_EQ(ids(afresh), (std::vector<std::string>{"B"}));
    EXPECT_EQ(data.sitting["A"], (SittingSuggestions{now.addingSeconds(1), {"B"}}));
}

TEST(SuggestionPicking, TakesAPickFromTheFutureForRecent) {
    HabitData data = HabitData::fresh(now);
    data.transitions["A"] = {{"B", 6}, {"C", 3}};
    // A time ahead of now gives a negative age, which is under an hour. C is reused alone,
    // although B has 0.65 against its 0.35.
    data.sitting["A"] = {now.addingSeconds(86400), {"C"}};
    EXPECT_EQ(ids(HabitModel::suggestions("A", now, data, false, london, 3)),
              (std::vector<std::string>{"C"}));
}

TEST(SuggestionPicking, KeepsEarlierPicksFirstThenAddsNewOnes) {
    HabitData data = HabitData::fresh(now);
    // With 0.5 per target the sum is 10.6: B 0.61, C 0.33, D 0.057. C keeps its place in front of
    // the stronger B, D is too unlikely to be kept, and B fills a free place.
    data.transitions["A"] = {{"B", 6}, {"C", 3}, {"D", 0.1}};
    ageSitting(data, {"C", "D"});
    auto picked = HabitModel::suggestions("A", now, data, false, london, 3);
    EXPECT_EQ(ids(picked), (std::vector<std::string>{"C", "B"}));
    EXPECT_EQ(data.sitting["A"], (SittingSuggestions{now, {"C", "B"}}));
}

struct ReplacementCase {
    const char* name;
    double useOfW; // of 10: W's score is 2 + useOfW / 10, the kept Z's is 2
    std::vector<std::string> expected;
};

void PrintTo(const ReplacementCase& c, std::ostream* os) {
    *os << c.name;
}

class SuggestionReplacement : public ::testing::TestWithParam<ReplacementCase> {};

TEST_P(SuggestionReplacement, ReplacesTheWeakestKeptOnlyAboveItsScoreTimes1_15) {
    HabitData data = HabitData::fresh(now);
    data.transitions["A"] = {{"Z", 5}, {"W", 5}}; // both 0.5
    // M is no target of A and just sets the scale: its 10 is the largest use, so W's share is
    // useOfW / 10. The bar is 2 * 1.15 = 2.3, which 3.01 passes with 2.301 and 3 merely equals.
    data.appUse = {{"M", 10}, {"W", GetParam().useOfW}};
    ageSitting(data, {"Z"});
    EXPECT_EQ(ids(HabitModel::suggestions("A", now, data, false, london, 1)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SuggestionReplacement,
                         ::testing::Values(ReplacementCase{"Above", 3.01, {"W"}},
                                           ReplacementCase{"Exactly", 3, {"Z"}},
                                           ReplacementCase{"Below", 2.9, {"Z"}}));

TEST(SuggestionReplacement, ReplacesTheEarlierOfTwoEquallyWeakInItsPlace) {
    HabitData data = HabitData::fresh(now);
    data.transitions["A"] = {{"Y", 3}, {"Z", 3}, {"W", 3}}; // a third each
    // The use lifts W to 4 / 3 + 1 = 2.33, above 1.15 * 1.33 = 1.53. Both places are full and Y
    // and Z tie as the weakest, so W takes over Y's place at the front and Z does not move.
    data.appUse = {{"W", 1}};
    ageSitting(data, {"Y", "Z"});
    EXPECT_EQ(ids(HabitModel::suggestions("A", now, data, false, london, 2)),
              (std::vector<std::string>{"W", "Z"}));
}

TEST(SuggestionPicking, ALimitOfZeroPicksNothingAndForgetsThePick) {
    HabitData data = HabitData::fresh(now);
    data.transitions["A"] = {{"B", 6}};
    ageSitting(data, {"B"});
    EXPECT_TRUE(HabitModel::suggestions("A", now, data, false, london, 0).empty());
    EXPECT_FALSE(data.sitting.contains("A"));
}

TEST(SuggestionPicking, PicksOnlyFromThirtyPercentLessTheTolerance) {
    HabitData data = HabitData::fresh(now);
    // Four targets: B 0.4, C 0.3, D and E 0.15.
    data.transitions["A"] = {{"B", 7.5}, {"C", 5.5}, {"D", 2.5}, {"E", 2.5}};
    EXPECT_EQ(ids(HabitModel::suggestions("A", now, data, false, london, 3)),
              (std::vector<std::string>{"B", "C"}));
}

// From A only B is seen: probability 1, base 4, so the score less 4 is the hour share.
struct HourShareCase {
    const char* name;
    std::optional<std::vector<double>> hoursOfB;
    bool useTimeOfDay;
    double share;
};

void PrintTo(const HourShareCase& c, std::ostream* os) {
    *os << c.name;
}

class SuggestionHourShare : public ::testing::TestWithParam<HourShareCase> {};

TEST_P(SuggestionHourShare, AddsHalfTheShareOfUseInTheCurrentSlot) {
    HabitData data = HabitData::fresh(now);
    data.transitions["A"] = {{"B", 9}};
    if (GetParam().hoursOfB)
        data.hourUse["B"] = *GetParam().hoursOfB;
    auto ranking = HabitModel::ranked("A", now, data, GetParam().useTimeOfDay, london);
    ASSERT_EQ(ranking.size(), 1u);
    EXPECT_DOUBLE_EQ(ranking[0].score, 4 + GetParam().share);
}

// The share is the slot's part of the sum, halved: {1, 0, 0, 1} gives 1 / 2 * 0.5 = 0.25. A list
// of three has no index 3 and must count as 0 instead of being read past its end, and a sum of 0
// must not be divided by.
INSTANTIATE_TEST_SUITE_P(
    Cases, SuggestionHourShare,
    ::testing::Values(
        HourShareCase{"AllInTheSlot", std::vector<double>{0, 0, 0, 2, 0, 0, 0, 0}, true, 0.5},
        HourShareCase{"HalfInTheSlot", std::vector<double>{0, 0, 0, 1, 1, 0, 0, 0}, true, 0.25},
        HourShareCase{"TimeOfDayOff", std::vector<double>{0, 0, 0, 2, 0, 0, 0, 0}, false, 0},
        HourShareCase{"NoHours", std::nullopt, true, 0},
        HourShareCase{"NoUseInAnySlot", std::vector<double>(8, 0), true, 0},
        HourShareCase{"ListEndsBeforeTheSlot", std::vector<double>{5, 5, 5}, true, 0},
        HourShareCase{"ListEndsAtTheSlot", std::vector<double>{1, 0, 0, 1}, true, 0.25}));

// X and Y are seen equally often from A, so their bases tie; `favoured` has all of its hour use
// in the current slot.
struct TieCase {
    const char* name;
    std::optional<std::string> favoured;
    std::vector<std::string> order;
    std::vector<SuggestionReason> reasons;
};

void PrintTo(const TieCase& c, std::ostream* os) {
    *os << c.name;
}

class SuggestionTies : public ::testing::TestWithParam<TieCase> {};

TEST_P(SuggestionTies, BreakTiesByBundleIDInBothOrders) {
    HabitData data = HabitData::fresh(now);
    data.transitions["A"] = {{"Y", 3}, {"X", 3}};
    if (GetParam().favoured)
        data.hourUse[*GetParam().favoured] = {0, 0, 0, 1, 0, 0, 0, 0};
    auto ranking = HabitModel::ranked("A", now, data, true, london);
    EXPECT_EQ(ids(ranking), GetParam().order);
    EXPECT_EQ(reasons(ranking), GetParam().reasons);
}

// Both apps have probability 3.5 / 7 and a base of 2, and the favoured one gains 0.5. When that is
// X, which its name already puts first, no place changes and the reason stays oftenNext.
INSTANTIATE_TEST_SUITE_P(
    Cases, SuggestionTies,
    ::testing::Values(
        TieCase{"EqualScores", std::nullopt, {"X", "Y"}, {Reason::oftenNext, Reason::oftenNext}},
        // The hour lifts Y over X, which is ahead of it by base only through its name.
        TieCase{
            "HourLiftsTheLaterName", "Y", {"Y", "X"}, {Reason::oftenAtThisHour, Reason::oftenNext}},
        TieCase{
            "HourLiftsTheEarlierName", "X", {"X", "Y"}, {Reason::oftenNext, Reason::oftenNext}}));

// From A, C is seen `countOfC` times and B the rest of nine: C's probability,
// (countOfC + 0.5) / 10, sits at the least that a new pick takes.
struct PickThresholdCase {
    const char* name;
    double countOfC;
    std::vector<std::string> picked;
};

void PrintTo(const PickThresholdCase& c, std::ostream* os) {
    *os << c.name;
}

class SuggestionPickThreshold : public ::testing::TestWithParam<PickThresholdCase> {};

TEST_P(SuggestionPickThreshold, PicksUpToOneBillionthBelowThirtyPercent) {
    HabitData data = HabitData::fresh(now);
    data.transitions["A"] = {{"B", 9 - GetParam().countOfC}, {"C", GetParam().countOfC}};
    EXPECT_EQ(ids(HabitModel::suggestions("A", now, data, false, london, 3)), GetParam().picked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SuggestionPickThreshold,
    ::testing::Values(PickThresholdCase{"AtThirty", 2.5, {"B", "C"}},
                      PickThresholdCase{"HalfABillionthBelow", 2.499999995, {"B", "C"}},
                      PickThresholdCase{"OneAndAHalfBillionthsBelow", 2.499999985, {"B"}}));
