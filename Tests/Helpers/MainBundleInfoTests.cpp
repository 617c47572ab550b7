/*
 * Checks which build values enter the bundle dictionary: each of the two is judged on its own, so
 * a bad version leaves a good build number in place, and an empty one is left out.
 */
#include "Helpers/MainBundleInfo.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ferrow {
namespace {

namespace cf = platform::cf;

struct BuildRow {
    // Also the suffix of the test's name, so it must hold just letters, digits and underscores.
    const char* name;
    std::string shortVersion;
    std::string buildNumber;
    cf::Dictionary info;
};

void PrintTo(const BuildRow& row, std::ostream* out) {
    *out << row.name;
}

class MainBundleInfoTest : public ::testing::TestWithParam<BuildRow> {};

// A value that is not text stays out of the dictionary, so its reader takes the default.
TEST_P(MainBundleInfoTest, HoldsOnlyTheValuesThatAreText) {
    EXPECT_EQ(MainBundleInfo::forBuildValues(GetParam().shortVersion, GetParam().buildNumber),
              GetParam().info);
}

// "1\0002" is three characters, 1, NUL and 2, because an octal escape takes at most three digits;
// the explicit length keeps the NUL.
INSTANTIATE_TEST_SUITE_P(
    Build, MainBundleInfoTest,
    ::testing::Values(
        BuildRow{"Empty", "", "", {}},
        BuildRow{"Both",
                 "1.2.0",
                 "45",
                 {{"CFBundleShortVersionString", "1.2.0"}, {"CFBundleVersion", "45"}}},
        BuildRow{"ControlCharacter", "1.2\n", "45", {{"CFBundleVersion", "45"}}},
        BuildRow{"NotUTF8", "1.2", "4\xff", {{"CFBundleShortVersionString", "1.2"}}},
        BuildRow{"NulInside", std::string("1\0002", 3), "", {}},
        BuildRow{"Unicode", "2.0 \u03b2", "", {{"CFBundleShortVersionString", "2.0 \u03b2"}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ferrow
