/*
 * Feeds one valid habit document, and many damaged or extreme variants of it, to JSONHabitStore
 * and checks what becomes of the file: decoded and left in place, moved aside byte for byte, or
 * left in place because a newer version wrote it. Whatever decodes then goes through the habit
 * model, the accuracy monitor and the encoder, to check that odd but accepted numbers do not turn
 * into infinities or NaN further on. Two separate tests at the end call decodeHabitData directly.
 */
#include "Engine/Learning/AccuracyMonitor.h"
#include "Engine/Learning/HabitModel.h"
#include "Store/JSONHabitStore.h"
#include "Tests/Support/DateText.h"
#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace ferrow;
using ferrow::testing::dateFrom;
using ferrow::testing::TemporaryDirectory;

namespace {

const platform::Calendar london("Europe/London");
// Midday on day 19884 counted from 1970-01-01, one week after the document's asOf and its sample
// of day 19877.
const Date later = dateFrom("2024-06-10T12:00:00Z");

// A valid document in which `part` stands for the one piece a case replaces.
std::string document(const std::string& part, const std::string& replacement) {
    // A case must quote its part exactly as written here, without added spaces. Only the first
    // match is replaced, so a part that occurs twice, such as the date, needs enough of its
    // surroundings to pick the right one.
    std::string text = R"({"appUse":{"B":2.0,"C":1.0},"asOf":"2024-06-03T09:00:00Z",)"
                       R"("blocked":[{"from":"A","to":"C"}],"hourUse":{"B":[0,0,0,2,0,0,0,0]},)"
                       R"("samples":[{"day":19877,"hits":1,"shown":2,"switches":3}],)"
                       R"("sitting":{"A":{"bundleIDs":["B"],"computedAt":"2024-06-03T09:00:00Z"}},)"
                       R"("transitions":{"A":{"B":5.0,"C":1.0}},"version":1})";
    if (part.empty())
        return text;
    auto at = text.find(part);
    // replace would throw for npos as well, but without naming the part that was not found.
    if (at == std::string::npos)
        throw std::invalid_argument("no such part: " + part);
    return text.replace(at, part.size(), replacement);
}

std::string valid() {
    return document("", "");
}

// keptAsNewer: a newer version's file stays in place and loads as its version alone.
enum class Outcome { decodes, movedAside, keptAsNewer };

// The bytes come from a function, so the 50 MB inputs are built only when their case runs, not
// when the suite is registered.
struct BadInputCase {
    const char* name;
    std::function<std::string()> bytes;
    Outcome outcome;
};

void PrintTo(const BadInputCase& c, std::ostream* os) {
    *os << c.name;
}

std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool finite(const std::vector<Suggestion>& suggestions) {
    return std::all_of(suggestions.begin(), suggestions.end(), [](const Suggestion& s) {
        return std::isfinite(s.score) && std::isfinite(s.probability);
    });
}

// Everything the learning service does with a loaded record, then a save of the result.
void useAsTheServiceWould(HabitData data) {
    // Each step takes the record by move and returns the changed one, so later calls work on the
    // result of earlier ones. The two switches, A to B and back after 60 seconds, meet weights
    // that the case may have made negative or huge.
    data = HabitModel::recording({"A", "B", later}, std::move(data), london);
    data = HabitModel::recording({"B", "A", later.addingSeconds(60)}, std::move(data), london);
    // C starts no transition in the valid document, so it covers an app with nothing learned from
    // it.
    for (const char* from : {"A", "B", "C"}) {
        EXPECT_TRUE(finite(HabitModel::suggestions(from, later, data, true, london, 3))) << from;
        EXPECT_TRUE(finite(HabitModel::ranked(from, later, data, true, london))) << from;
    }
    for (const auto& habit : HabitModel::learnedHabits(data, 20))
        EXPECT_TRUE(std::isfinite(habit.probability));
    HabitModel::suggestedRules(data, {});
    data = AccuracyMonitor::recording(true, false, later, std::move(data), london);
    data = AccuracyMonitor::updatingRest(std::move(data), later, true, london);
    AccuracyMonitor::week(data, later, london);
    // A weight that had become infinite or NaN could not be saved.
    EXPECT_NO_THROW(encodeHabitData(data));
}

class HabitFileBadInput : public ::testing::TestWithParam<BadInputCase> {};

} // namespace

TEST_P(HabitFileBadInput, DecodesOrIsMovedAsideAndNeverPoisonsWhatFollows) {
    TemporaryDirectory folder;
    std::string bytes = GetParam().bytes();
    std::ofstream(folder / "habits.json", std::ios::binary) << bytes;
    auto stored = JSONHabitStore(folder.path()).load();
    // Bad content alone must not count as unreadable: nothing here stops the store from moving the
    // file away.
    EXPECT_FALSE(stored.unreadable);
    if (GetParam().outcome == Outcome::movedAside) {
        EXPECT_FALSE(stored.data);
        EXPECT_FALSE(std::filesystem::exists(folder / "habits.json"));
        // EXPECT_EQ would print both strings on a mismatch, and they reach 50 MB; this prints only
        // the failed condition.
        EXPECT_TRUE(read(folder / "habits.unreadable.json") == bytes);
        return;
    }
    if (GetParam().outcome == Outcome::keptAsNewer) {
        ASSERT_TRUE(stored.data);
        // Nothing but the version may come through: the rest must equal a default record, so
        // half-decoded fields would fail here.
        EXPECT_EQ(*stored.data, [] {
            HabitData newer;
            newer.version = 2;
            return newer;
        }());
        EXPECT_TRUE(read(folder / "habits.json") == bytes);
        EXPECT_FALSE(std::filesystem::exists(folder / "habits.unreadable.json"));
        return;
    }
    ASSERT_TRUE(stored.data);
    EXPECT_TRUE(read(folder / "habits.json") == bytes);
    useAsTheServiceWould(*stored.data);
}

// The lambda copies the two pointers, not the text, so the arguments must outlive the suite, as
// string literals do.
auto replacing(const char* part, const char* replacement) {
    return [=] { return document(part, replacement); };
}

std::string withVersion(std::string text, const char* version) {
    // 11 is the length of "version":1 with its quotes. The new value goes in as raw JSON, so 2
    // gives a number and "2" with quotes a string.
    return text.replace(text.find(R"("version":1)"), 11, std::string(R"("version":)") + version);
}

// The valid document with `version` and a date in a form the version-1 reader refuses.
auto inAnotherShape(const char* version) {
    return [=] {
        // 1717405200 is the same instant as the text date, in seconds since 1970, so only the form
        // differs.
        return withVersion(document(R"("asOf":"2024-06-03T09:00:00Z")", R"("asOf":1717405200)"),
                           version);
    };
}

// Numbers outside JSON or beyond the target type (NaN, 1e400, day 1e300) are moved aside, while
// 1e-400, which underflows, decodes. Negative or huge finite values decode; 1.7e308 twice is the
// extreme one, since each fits a double and their sum does not. Hour lists of other lengths than
// eight decode too. An undecodable file is kept as newer only if its version is a whole number
// above 1: 2 is, but 1, -3, 2.5 and the text "2" are not. A version 2 file in the known shape
// simply decodes.
INSTANTIATE_TEST_SUITE_P(
    Cases, HabitFileBadInput,
    ::testing::Values(
        BadInputCase{"Valid", valid, Outcome::decodes},
        BadInputCase{"Empty", [] { return std::string(); }, Outcome::movedAside},
        BadInputCase{"OnlySpaces", [] { return std::string("  \n"); }, Outcome::movedAside},
        BadInputCase{"ByteOrderMark", [] { return "\xEF\xBB\xBF" + valid(); }, Outcome::decodes},
        BadInputCase{"TrailingGarbage", [] { return valid() + "x"; }, Outcome::movedAside},
        BadInputCase{"NUL", [] { return valid() + std::string(1, '\0'); }, Outcome::movedAside},
        BadInputCase{"NaN", replacing("5.0", "NaN"), Outcome::movedAside},
        BadInputCase{"Infinity", replacing("5.0", "Infinity"), Outcome::movedAside},
        BadInputCase{"MinusInfinity", replacing("5.0", "-Infinity"), Outcome::movedAside},
        BadInputCase{"WeightBeyondDoubles", replacing("5.0", "1e400"), Outcome::movedAside},
        BadInputCase{"WeightBelowDoubles", replacing("5.0", "1e-400"), Outcome::decodes},
        BadInputCase{"DayBeyondIntegers", replacing("19877", "1e300"), Outcome::movedAside},
        BadInputCase{"NegativeWeights", replacing(R"("B":5.0,"C":1.0)", R"("B":-5.0,"C":-1.0)"),
                     Outcome::decodes},
        BadInputCase{"WeightsThatOverflowTheirSum",
                     replacing(R"("B":5.0,"C":1.0)", R"("B":1.7e308,"C":1.7e308)"),
                     Outcome::decodes},
        BadInputCase{"NegativeUseAndHours",
                     replacing(R"("B":[0,0,0,2,0,0,0,0])", R"("B":[-1,0,0,-2,0,0,0,1e308])"),
                     Outcome::decodes},
        BadInputCase{"NoHours", replacing("[0,0,0,2,0,0,0,0]", "[]"), Outcome::decodes},
        BadInputCase{"SevenHours", replacing("[0,0,0,2,0,0,0,0]", "[0,0,0,2,0,0,0]"),
                     Outcome::decodes},
        BadInputCase{"NineHours", replacing("[0,0,0,2,0,0,0,0]", "[0,0,0,2,0,0,0,0,9]"),
                     Outcome::decodes},
        BadInputCase{"AThousandHours",
                     [] {
                         std::string hours = "[1";
                         for (int i = 1; i < 1000; ++i)
                             hours += ",1";
                         return document("[0,0,0,2,0,0,0,0]", hours + "]");
                     },
                     Outcome::decodes},
        BadInputCase{"VersionZero", replacing(R"("version":1)", R"("version":0)"),
                     Outcome::decodes},
        BadInputCase{"VersionTwo", replacing(R"("version":1)", R"("version":2)"), Outcome::decodes},
        BadInputCase{"VersionMinusThree", replacing(R"("version":1)", R"("version":-3)"),
                     Outcome::decodes},
        BadInputCase{"VersionTwoAndAHalf", replacing(R"("version":1)", R"("version":2.5)"),
                     Outcome::movedAside},
        BadInputCase{"VersionTwoInAnotherShape", inAnotherShape("2"), Outcome::keptAsNewer},
        BadInputCase{"VersionTwoWithAWeightBeyondDoubles",
                     [] { return withVersion(document("5.0", "1e400"), "2"); },
                     Outcome::keptAsNewer},
        BadInputCase{"VersionOneInAnotherShape", inAnotherShape("1"), Outcome::movedAside},
        BadInputCase{"VersionMinusThreeInAnotherShape", inAnotherShape("-3"), Outcome::movedAside},
        BadInputCase{"VersionTwoAndAHalfInAnotherShape", inAnotherShape("2.5"),
                     Outcome::movedAside},
        BadInputCase{"VersionTwoAsTextInAnotherShape", inAnotherShape(R"("2")"),
                     Outcome::movedAside},
        BadInputCase{"DateWithFraction",
                     replacing("09:00:00Z\",\"blocked", "09:00:00.25Z\",\"blocked"),
                     Outcome::movedAside},
        BadInputCase{
            "DateWithSpace",
            replacing("2024-06-03T09:00:00Z\",\"blocked", "2024-06-03 09:00:00Z\",\"blocked"),
            Outcome::movedAside},
        BadInputCase{
            "DateInYear10000",
            replacing("2024-06-03T09:00:00Z\",\"blocked", "10000-06-03T09:00:00Z\",\"blocked"),
            Outcome::movedAside},
        BadInputCase{"DuplicateSampleDays",
                     replacing(R"({"day":19877,"hits":1,"shown":2,"switches":3})",
                               R"({"day":19884,"hits":1,"shown":2,"switches":3},)"
                               R"({"day":19884,"hits":9,"shown":9,"switches":9})"),
                     Outcome::decodes},
        BadInputCase{"CountsBeyondReason",
                     replacing(R"("hits":1,"shown":2,"switches":3)",
                               R"("hits":9223372036854775807,"shown":-9223372036854775808,)"
                               R"("switches":9223372036854775807)"),
                     Outcome::decodes},
        BadInputCase{"RepeatedSittingIDs", replacing(R"(["B"])", R"(["B","B","C","B"])"),
                     Outcome::decodes},
        BadInputCase{"DeepNestingInAnUnknownKey",
                     [] {
                         // 100000 arrays inside each other under a key the reader does not know:
                         // they must be skipped, and a reader that recursed once per level could
                         // run out of stack.
                         return document(R"({"appUse")", "{\"x\":" + std::string(100000, '[') +
                                                             std::string(100000, ']') +
                                                             R"(,"appUse")");
                     },
                     Outcome::decodes},
        BadInputCase{"FiftyMegabytes",
                     [] {
                         // 50 << 20 is 52428800 characters under an unknown key; size alone is no
                         // reason to refuse a file.
                         return document(R"({"appUse")", "{\"padding\":\"" +
                                                             std::string(50 << 20, 'x') +
                                                             R"(","appUse")");
                     },
                     Outcome::decodes},
        BadInputCase{"FiftyMegabytesOfGarbage", [] { return std::string(50 << 20, '{'); },
                     Outcome::movedAside}));

TEST(HabitFileBadInput, NoTruncationOfAValidFileDecodes) {
    std::string bytes = valid();
    // The closing brace is the last byte, so each shorter prefix, from empty to one byte less, is
    // an unfinished document.
    for (std::size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(decodeHabitData(std::string_view(bytes).substr(0, length))) << length;
    EXPECT_TRUE(decodeHabitData(bytes));
}

TEST(HabitFileBadInput, RepeatedSampleDaysCountIntoTheFirst) {
    auto data = decodeHabitData(document(R"({"day":19877,"hits":1,"shown":2,"switches":3})",
                                         R"({"day":19884,"hits":1,"shown":2,"switches":3},)"
                                         R"({"day":19884,"hits":9,"shown":9,"switches":9})"));
    ASSERT_TRUE(data);
    auto counted = AccuracyMonitor::recording(false, false, later, *data, london);
    // The fields are day, shown, hits and switches. The call with two false flags adds one switch
    // to the first entry for day 19884, 3 to 4, and leaves the second alone.
    EXPECT_EQ(counted.samples, (std::vector<AccuracySample>{{19884, 2, 1, 4}, {19884, 9, 9, 9}}));
    // The week sums both entries: 2 + 9 shown, 1 + 9 hits, 4 + 9 switches.
    EXPECT_EQ(AccuracyMonitor::week(counted, later, london), (WeekAccuracy{11, 10, 13}));
}
