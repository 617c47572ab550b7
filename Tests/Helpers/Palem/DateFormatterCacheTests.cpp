/*
 * Checks a cache that hands out shared date formatters by pattern, time zone and locale. The first
 * tests compare pointers to learn when two requests share a formatter, and the later ones format
 * one fixed instant to check the text that comes out. Each test builds its own cache, so nothing
 * carries over between them.
 */
#include "Helpers/Palem/DateFormatterCache.h"

#include <gtest/gtest.h>

#include <set>

namespace palem {
namespace {

using ferrow::platform::Date;

// 2024-07-01 12:30 UTC: 13:30 in London, 14:30 in Berlin (both on summer time).
constexpr Date sample = Date::fromSecondsSince1970(1719837000);

TEST(DateFormatterCache, TheSameThreeTextsGiveTheSameFormatterAndAnyOtherAnother) {
    DateFormatterCache cache;
    const auto first = cache.formatter("yyyy-MM-dd", "Europe/Berlin", "en_GB");
    EXPECT_EQ(cache.formatter("yyyy-MM-dd", "Europe/Berlin", "en_GB"), first);

    // Holds first as well, so a size of 4 means that all four differ from one another.
    std::set<const DateFormatter*> others{first.get()};
    others.insert(cache.formatter("yyyy-MM-dd", "Europe/Berlin", "de_DE").get());
    others.insert(cache.formatter("yyyy-MM-dd", "Europe/London", "en_GB").get());
    others.insert(cache.formatter("dd.MM.yyyy", "Europe/Berlin", "en_GB").get());
    EXPECT_EQ(others.size(), 4u);
}

// Joined into one text with a separator, these two requests would share one formatter.
TEST(DateFormatterCache, TextsHoldingTheSeparatorStayApart) {
    DateFormatterCache cache;
    // Joined with |, both requests would read HH'|'mm|UTC|en_GB.
    const auto quoted = cache.formatter("HH'|'mm", "UTC", "en_GB");
    const auto other = cache.formatter("HH'", "'mm|UTC", "en_GB");
    EXPECT_NE(quoted, other);
    EXPECT_EQ(quoted->string(sample), "12|30");
}

TEST(DateFormatterCache, ClearingMakesNewFormattersAndKeepsHandedOutOnesWorking) {
    DateFormatterCache cache;
    const auto before = cache.formatter("HH:mm", "UTC", "en_GB");
    cache.clearCache();
    // The old formatter is still held here, so a new one cannot get its address and the pointers
    // can be compared.
    const auto after = cache.formatter("HH:mm", "UTC", "en_GB");
    EXPECT_NE(before, after);
    EXPECT_EQ(before->string(sample), "12:30");
}

// The name becomes part of the test's name, so it must be unique in its list and hold only
// letters, digits and underscores.
struct FormatCase {
    const char* name;
    const char* format;
    const char* timeZone;
    const char* locale;
    const char* expected;
};

// GoogleTest finds this by argument type and prints the name instead of the row's raw bytes.
void PrintTo(const FormatCase& row, std::ostream* out) {
    *out << row.name;
}

class DateFormatterText : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DateFormatterText, WritesThePatternInTheZoneAndLocale) {
    const FormatCase& row = GetParam();
    DateFormatterCache cache;
    EXPECT_EQ(cache.formatter(row.format, row.timeZone, row.locale)->string(sample), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DateFormatterText,
    ::testing::Values(
        FormatCase{"Berlin", "yyyy-MM-dd HH:mm", "Europe/Berlin", "en_GB", "2024-07-01 14:30"},
        FormatCase{"London", "yyyy-MM-dd HH:mm", "Europe/London", "en_GB", "2024-07-01 13:30"},
        FormatCase{"MonthName", "d MMMM", "UTC", "en_GB", "1 July"},
        FormatCase{"OtherLocale", "d MMMM", "UTC", "de_DE", "1 Juli"},
        FormatCase{"QuotedText", "'at' HH:mm", "Europe/London", "en_GB", "at 13:30"}),
    [](const auto& info) { return std::string(info.param.name); });

// What it does not know is the process's own zone or locale, never GMT or an empty formatter; the
// zone's long name tells GMT apart from a host zone of UTC.
TEST(DateFormatterCache, AnUnknownZoneOrLocaleIsTheCurrentOne) {
    DateFormatterCache cache;
    // Empty zone and locale give the host's own text, which serves as the expected value on any
    // machine. It must not be empty, or two failures would match.
    const std::string current = cache.formatter("d MMMM HH:mm zzzz", "", "")->string(sample);
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(cache.formatter("d MMMM HH:mm zzzz", "Nowhere/Atlantis", "")->string(sample),
              current);
    EXPECT_EQ(cache.formatter("d MMMM HH:mm zzzz", "", "@@@###")->string(sample), current);
}

} // namespace
} // namespace palem
