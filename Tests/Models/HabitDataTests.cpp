/*
 * Holds the JSON form of HabitData fixed from both sides: encodeHabitData must give exact bytes,
 * and decodeHabitData must return a whole value or nothing. One sample value and its handwritten
 * byte string are the shared reference. The encoding tests compare against them, while the reading
 * cases parse the string, make an edit, dump it and decode the result. Each reading case pairs its
 * edit with the change expected in the sample, so the sample and the string must be kept in step.
 */
#include "Models/HabitData.h"
#include "Tests/Support/DateText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>

using namespace ferrow;
using ferrow::testing::dateFrom;
using nlohmann::json;

namespace {

HabitData sampleData() {
    HabitData data;
    // The fraction must be cut off, not rounded: 01:00:00.75 is written as 01:00:00Z, where
    // rounding would give 01:00:01Z.
    data.asOf = Date{dateFrom("2024-03-31T01:00:00Z").secondsSince1970 + 0.75};
    // Filled out of order: the bytes must not depend on it.
    data.transitions["b"]["c"] = 1;
    data.transitions["b"]["a"] = 2.5;
    data.transitions["a"]["z"] = 0.25;
    data.appUse["c"] = 1;
    data.appUse["a"] = 1.5;
    data.hourUse["c"] = {0, 1, 0, 0, 0, 0, 0, 0};
    data.blocked = {{"x", "y"}};
    // The values are day, shown, hits and switches in that order; the JSON lists hits before shown
    // because its keys are sorted.
    data.samples = {{19813, 3, 1, 5}};
    data.restingSince = dateFrom("2024-04-01T00:00:00Z");
    data.sitting["a"] = {dateFrom("2024-03-31T01:00:00Z"), {"z"}};
    return data;
}

// The bytes for sampleData, with keys in alphabetical order at every level and no spaces. Weights
// keep a decimal point even when whole, so 1 becomes 1.0, while version, day and the sample counts
// are plain integers.
const char* sampleBytes =
    R"({"appUse":{"a":1.5,"c":1.0},"asOf":"2024-03-31T01:00:00Z",)"
    R"("blocked":[{"from":"x","to":"y"}],"hourUse":{"c":[0.0,1.0,0.0,0.0,0.0,0.0,0.0,0.0]},)"
    R"("restingSince":"2024-04-01T00:00:00Z","samples":[{"day":19813,"hits":1,"shown":3,)"
    R"("switches":5}],"sitting":{"a":{"bundleIDs":["z"],"computedAt":"2024-03-31T01:00:00Z"}},)"
    R"("transitions":{"a":{"z":0.25},"b":{"a":2.5,"c":1.0}},"version":1})";

} // namespace

TEST(HabitDataEncoding, WritesSortedCompactKeysAndWholeSecondUTCDates) {
    EXPECT_EQ(encodeHabitData(sampleData()), sampleBytes);
}

// An unset restingSince leaves its key out altogether instead of writing null.
TEST(HabitDataEncoding, FreshDataHasNoRestingKeyAndReadsBackWithoutItsFraction) {
    Date now{dateFrom("2024-05-01T10:20:30Z").secondsSince1970 + 0.4};
    auto fresh = HabitData::fresh(now);
    auto bytes = encodeHabitData(fresh);
    EXPECT_EQ(bytes, R"({"appUse":{},"asOf":"2024-05-01T10:20:30Z","blocked":[],"hourUse":{},)"
                     R"("samples":[],"sitting":{},"transitions":{},"version":1})");
    auto back = decodeHabitData(bytes);
    ASSERT_TRUE(back);
    // The value in memory still carries 0.4 seconds that the bytes dropped, so it is cut to the
    // whole second before comparing.
    fresh.asOf = dateFrom("2024-05-01T10:20:30Z");
    EXPECT_EQ(*back, fresh);
}

TEST(HabitDataEncoding, SameDataFilledInAnotherOrderGivesTheSameBytes) {
    HabitData data = sampleData();
    // Only transitions is refilled, with rows and columns now in ascending order, the reverse of
    // how sampleData adds them.
    data.transitions.clear();
    data.transitions["a"]["z"] = 0.25;
    data.transitions["b"]["a"] = 2.5;
    data.transitions["b"]["c"] = 1;
    EXPECT_EQ(encodeHabitData(data), encodeHabitData(sampleData()));
}

// JSON has no NaN or infinity, and nlohmann::json would dump them as null, so the encoder has to
// throw first. Each bad value is tried in each of the three weight maps, for nine combinations.
TEST(HabitDataEncoding, RefusesWeightsThatAreNotFinite) {
    for (double bad : {NAN, INFINITY, -INFINITY}) {
        for (int where = 0; where < 3; ++where) {
            HabitData data = sampleData();
            if (where == 0)
                data.transitions["a"]["z"] = bad;
            if (where == 1)
                data.appUse["a"] = bad;
            if (where == 2)
                data.hourUse["c"][3] = bad;
            EXPECT_THROW(encodeHabitData(data), std::invalid_argument) << bad << " at " << where;
        }
    }
}

TEST(HabitDataEncoding, ReplacesBytesThatAreNotUTF8InsteadOfFailing) {
    HabitData data = HabitData::fresh(dateFrom("2024-01-01T00:00:00Z"));
    // The byte 0xff can't occur in UTF-8, and nlohmann::json throws on such text when dumping with
    // its default settings.
    data.appUse["bad\xff"] = 1;
    auto bytes = encodeHabitData(data);
    auto back = decodeHabitData(bytes);
    ASSERT_TRUE(back);
    // The bytes ef bf bd are U+FFFD, the replacement character, so the key comes back changed
    // while its entry survives.
    EXPECT_EQ(back->appUse.count("bad\xef\xbf\xbd"), 1u);
}

// One edit to the parsed sample bytes, with the matching edit to the sample value that decoding
// should then give.
struct ReadingCase {
    const char* name;
    std::function<void(json&)> edit;
    // Nothing: the document must not decode at all.
    std::function<void(HabitData&)> expected;
};

// GoogleTest finds this by argument lookup when it prints a parameter, so a failure shows the case
// name instead of raw bytes.
void PrintTo(const ReadingCase& c, std::ostream* os) {
    *os << c.name;
}

class HabitDataReading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(HabitDataReading, DecodesWholeOrNotAtAll) {
    json document = json::parse(sampleBytes);
    GetParam().edit(document);
    auto decoded = decodeHabitData(document.dump());
    if (!GetParam().expected) {
        EXPECT_FALSE(decoded);
        return;
    }
    ASSERT_TRUE(decoded);
    HabitData expected = sampleData();
    // The bytes hold whole seconds, so the sample's 0.75 can't come back; the case's own change is
    // applied after this.
    expected.asOf = dateFrom("2024-03-31T01:00:00Z");
    GetParam().expected(expected);
    EXPECT_EQ(*decoded, expected);
}

auto removing(const char* key) {
    return [key](json& document) { document.erase(key); };
}
// Assigning through a JSON pointer creates an absent object key, so a misspelt path adds an
// unknown key instead of failing.
auto setting(json::json_pointer pointer, json value) {
    return [pointer, value](json& document) { document[pointer] = value; };
}
// Default constructed and therefore empty, which the test body takes to mean that decoding must
// fail. A function that does nothing, like the next one, isn't empty and demands the plain sample.
const std::function<void(HabitData&)> undecodable;
const auto unchanged = [](HabitData&) {};

// Every top-level key except restingSince is required; that one may be absent or null, and both
// leave it unset. Integers may be written as 1.0 but not 2.5, and 9223372036854775808 is one past
// the largest signed 64-bit value. The version number is passed through as read, even 0 or -3.
// Dates with fractional seconds are refused, but an offset is allowed: 02:00:00+01:00 is the same
// instant as 01:00:00Z.
INSTANTIATE_TEST_SUITE_P(
    Cases, HabitDataReading,
    ::testing::Values(
        ReadingCase{"AsWritten", [](json&) {}, unchanged},
        ReadingCase{"MissingVersion", removing("version"), undecodable},
        ReadingCase{"MissingAsOf", removing("asOf"), undecodable},
        ReadingCase{"MissingTransitions", removing("transitions"), undecodable},
        ReadingCase{"MissingAppUse", removing("appUse"), undecodable},
        ReadingCase{"MissingHourUse", removing("hourUse"), undecodable},
        ReadingCase{"MissingBlocked", removing("blocked"), undecodable},
        ReadingCase{"MissingSamples", removing("samples"), undecodable},
        ReadingCase{"MissingSitting", removing("sitting"), undecodable},
        ReadingCase{"MissingPairTo", [](json& d) { d["blocked"][0].erase("to"); }, undecodable},
        ReadingCase{"MissingSampleHits", [](json& d) { d["samples"][0].erase("hits"); },
                    undecodable},
        ReadingCase{"MissingComputedAt", [](json& d) { d["sitting"]["a"].erase("computedAt"); },
                    undecodable},
        ReadingCase{"MissingBundleIDs", [](json& d) { d["sitting"]["a"].erase("bundleIDs"); },
                    undecodable},
        ReadingCase{"VersionAsText", setting("/version"_json_pointer, "1"), undecodable},
        ReadingCase{"VersionWithFraction", setting("/version"_json_pointer, 2.5), undecodable},
        ReadingCase{"DayWithFraction", setting("/samples/0/day"_json_pointer, 19813.5),
                    undecodable},
        ReadingCase{"IntegerBeyondRange",
                    setting("/samples/0/shown"_json_pointer, 9223372036854775808ull), undecodable},
        ReadingCase{"IntegralNumberWithPoint", setting("/version"_json_pointer, 1.0), unchanged},
        ReadingCase{"VersionZero", setting("/version"_json_pointer, 0),
                    [](HabitData& d) { d.version = 0; }},
        ReadingCase{"VersionTwo", setting("/version"_json_pointer, 2),
                    [](HabitData& d) { d.version = 2; }},
        ReadingCase{"VersionNegative", setting("/version"_json_pointer, -3),
                    [](HabitData& d) { d.version = -3; }},
        ReadingCase{"WeightAsText", setting("/appUse/a"_json_pointer, "1.5"), undecodable},
        ReadingCase{"WeightAsBoolean", setting("/transitions/a/z"_json_pointer, true), undecodable},
        ReadingCase{"RowAsNumber", setting("/transitions/a"_json_pointer, 1), undecodable},
        ReadingCase{"HoursAsObject", setting("/hourUse/c"_json_pointer, json::object()),
                    undecodable},
        ReadingCase{"BlockedAsObject", setting("/blocked"_json_pointer, json::object()),
                    undecodable},
        ReadingCase{"BundleIDAsNumber", setting("/sitting/a/bundleIDs/0"_json_pointer, 1),
                    undecodable},
        ReadingCase{"DateAsNumber", setting("/asOf"_json_pointer, 0), undecodable},
        ReadingCase{"AsOfWithFraction", setting("/asOf"_json_pointer, "2024-03-31T01:00:00.500Z"),
                    undecodable},
        ReadingCase{"ComputedAtWithFraction",
                    setting("/sitting/a/computedAt"_json_pointer, "2024-03-31T01:00:00.5Z"),
                    undecodable},
        ReadingCase{"RestingWithFraction",
                    setting("/restingSince"_json_pointer, "2024-04-01T00:00:00.1Z"), undecodable},
        ReadingCase{"RestingAsNumber", setting("/restingSince"_json_pointer, 5), undecodable},
        ReadingCase{"RestingNull", setting("/restingSince"_json_pointer, nullptr),
                    [](HabitData& d) { d.restingSince.reset(); }},
        ReadingCase{"RestingMissing", removing("restingSince"),
                    [](HabitData& d) { d.restingSince.reset(); }},
        ReadingCase{"DateWithOffset", setting("/asOf"_json_pointer, "2024-03-31T02:00:00+01:00"),
                    unchanged},
        ReadingCase{"UnknownKeysAnywhere",
                    [](json& d) {
                        // Extra keys go only into objects with fixed fields. In maps such as
                        // appUse or transitions a new key would be data, not an unknown field.
                        d["later"] = {{"deep", json::array({1, 2})}};
                        d["blocked"][0]["note"] = "x";
                        d["samples"][0]["extra"] = 1.5;
                        d["sitting"]["a"]["score"] = nullptr;
                    },
                    unchanged},
        ReadingCase{"TopLevelArray", [](json& d) { d = json::array({d}); }, undecodable}));

TEST(HabitDataReading, DropsUnknownKeysOnTheNextWrite) {
    json document = json::parse(sampleBytes);
    document["later"] = 1;
    auto decoded = decodeHabitData(document.dump());
    ASSERT_TRUE(decoded);
    // Unknown fields aren't carried along, so one read and write loses whatever a document held
    // beyond the known keys.
    EXPECT_EQ(encodeHabitData(*decoded), sampleBytes);
}
