// The About pane's texts and links, over a fixed date and the build's information dictionary.
#include "Engine/Settings/AboutSettingsModel.h"

#include "Helpers/MainBundleInfo.h"
#include "Protocols/SystemStateReading.h"
#include "Tests/Support/TestDateProvider.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ferrow {
namespace {

namespace cf = platform::cf;

// Checks of the settings model follow one pattern: build it from explicit dependencies, then read
// back a text, a flag or the URLs it opened. This row pairs a build information dictionary with
// the version line it should give. No dictionary at all is a case of its own, apart from a
// dictionary with unusable values.
struct VersionRow {
    const char* name;
    std::optional<cf::Dictionary> info;
    std::string versionLine;
};

// Makes a failure show the row's name, since GoogleTest cannot print the struct itself in readable
// form.
void PrintTo(const VersionRow& row, std::ostream* out) {
    *out << row.name;
}

class AboutVersionTest : public ::testing::TestWithParam<VersionRow> {};

// The date and the zone are fixed and the same for all rows, so the dictionary is the only input
// that varies.
TEST_P(AboutVersionTest, BuildsTheLineFromTextValuesOnly) {
    testing::TestDateProvider dates{Date::fromSecondsSince1970(0)};
    AboutSettingsModel model(
        {.info = GetParam().info, .dateProvider = dates, .calendar = platform::Calendar("UTC")});
    EXPECT_EQ(model.versionLine(), GetParam().versionLine);
}

// Each of the two values falls back by itself, the version to 1.0.0 and the build to 1. An empty
// version with build 7 gives 1.0.0 (7). Numbers, arrays and booleans count as missing, so 2.5 is
// not turned into text and build 12 becomes 1. Text is used as written: 3.0 is not padded to three
// parts.
INSTANTIATE_TEST_SUITE_P(
    About, AboutVersionTest,
    ::testing::Values(
        VersionRow{"NoDictionary", std::nullopt, "Version 1.0.0 (1)"},
        VersionRow{"EmptyBuildValues", MainBundleInfo::forBuildValues("", ""), "Version 1.0.0 (1)"},
        VersionRow{"BothGiven", MainBundleInfo::forBuildValues("2.4.1", "318"),
                   "Version 2.4.1 (318)"},
        VersionRow{"OnlyTheBuildNumber", MainBundleInfo::forBuildValues("", "7"),
                   "Version 1.0.0 (7)"},
        VersionRow{"ShortVersionAsANumber",
                   cf::Dictionary{{"CFBundleShortVersionString", 2.5}, {"CFBundleVersion", "9"}},
                   "Version 1.0.0 (9)"},
        VersionRow{"BuildNumberAsANumber",
                   cf::Dictionary{{"CFBundleShortVersionString", "3.0"}, {"CFBundleVersion", 12}},
                   "Version 3.0 (1)"},
        VersionRow{"ValuesOfOtherKinds",
                   cf::Dictionary{{"CFBundleShortVersionString", cf::Array{"2.0"}},
                                  {"CFBundleVersion", true}},
                   "Version 1.0.0 (1)"}),
    [](const auto& info) { return std::string(info.param.name); });

// An instant and a zone, which together decide the year in the expected text.
struct YearRow {
    const char* name;
    double secondsSince1970;
    const char* timeZone;
    const char* copyright;
};

void PrintTo(const YearRow& row, std::ostream* out) {
    *out << row.name;
}

class AboutCopyrightTest : public ::testing::TestWithParam<YearRow> {};

// The year is the date's in the calendar's zone, not in UTC.
TEST_P(AboutCopyrightTest, TakesTheYearOfTheProvidedDateInTheCalendar) {
    testing::TestDateProvider dates{Date::fromSecondsSince1970(GetParam().secondsSince1970)};
    AboutSettingsModel model({.info = std::nullopt,
                              .dateProvider = dates,
                              .calendar = platform::Calendar(GetParam().timeZone)});
    EXPECT_EQ(model.copyright(), GetParam().copyright);
    // 400 days are longer than any year, so the provided date now lies in a later year for each
    // row. From 2030-06-15 it moves to 2031-07-20, and a text computed again at this point would
    // differ.
    dates.advance(400 * 86400.0);
    EXPECT_EQ(model.copyright(), GetParam().copyright) << "fixed when the model was made";
}

// The two New Year rows share one instant and differ only in the zone. 23:30 UTC is 08:30 on 1
// January in Tokyo and 18:30 on 31 December in New York, so reading the year in UTC would fail the
// Tokyo row.
INSTANTIATE_TEST_SUITE_P(
    About, AboutCopyrightTest,
    ::testing::Values(
        // 2030-06-15 12:00 UTC.
        YearRow{"NoonIn2030", 1907755200, "UTC", "\u00a9 2030 Palem. All rights reserved."},
        // 2029-12-31 23:30 UTC is already 2030 in Tokyo, still 2029 in New York.
        YearRow{"NewYearAheadOfUTC", 1893454200, "Asia/Tokyo",
                "\u00a9 2030 Palem. All rights reserved."},
        YearRow{"NewYearBehindUTC", 1893454200, "America/New_York",
                "\u00a9 2029 Palem. All rights reserved."}),
    [](const auto& info) { return std::string(info.param.name); });

// A display service whose reduce flag the test can flip after the model has been built.
class FixedDisplay final : public DisplayAccessibilityReading {
public:
    bool reduceMotion() const override { return reduce; }
    bool increaseContrast() const override { return false; }
    bool reduce = false;
};

TEST(AboutSettingsModel, LinksAreAMailLinkAndTheMakersPageOpenedThroughTheSeam) {
    testing::TestDateProvider dates{Date::fromSecondsSince1970(0)};
    // Stands in for the system's URL opener, so the test records the requests and no mail program
    // or browser starts.
    std::vector<std::string> opened;
    AboutSettingsModel model({.info = std::nullopt,
                              .dateProvider = dates,
                              .calendar = platform::Calendar("UTC"),
                              .openURL = [&](const std::string& url) { opened.push_back(url); }});
    // The links come from a static function and need no model; only opening one goes through the
    // instance.
    const auto links = AboutSettingsModel::links();
    // Stops the test if the count is wrong, since the next checks index into the list.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0], (AboutSettingsModel::Link{"settings.about.feedback", "Send Feedback",
                                                  "envelope", "mailto:support@palem.app"}));
    EXPECT_EQ(links[1], (AboutSettingsModel::Link{"settings.about.allApps", "All Apps",
                                                  "square.grid.2x2", "https://palem.app"}));
    for (const auto& link : links)
        model.open(link.url);
    // Compares the whole list, so each URL must arrive once, unchanged and in the order of the
    // links.
    EXPECT_EQ(opened, (std::vector<std::string>{"mailto:support@palem.app", "https://palem.app"}));
}

TEST(AboutSettingsModel, ReadsReduceMotionAtEachAskAndOpensNothingWithoutASeam) {
    testing::TestDateProvider dates{Date::fromSecondsSince1970(0)};
    AboutSettingsModel bare(
        {.info = std::nullopt, .dateProvider = dates, .calendar = platform::Calendar("UTC")});
    EXPECT_FALSE(bare.reduceMotion()) << "no display service: motion is not reduced";
    // No expectation follows because there is nothing to observe. Without an opener the call
    // simply has to return.
    bare.open("https://palem.app");

    // Declared before the model, which gets its address, so that it is destroyed after the model.
    FixedDisplay display;
    AboutSettingsModel model({.info = std::nullopt,
                              .dateProvider = dates,
                              .calendar = platform::Calendar("UTC"),
                              .displayAccessibility = &display});
    EXPECT_FALSE(model.reduceMotion());
    // Changed behind the model's back. The next check passes only if the model asks the service
    // again and does not keep the value it read earlier.
    display.reduce = true;
    EXPECT_TRUE(model.reduceMotion());
}

} // namespace
} // namespace ferrow
