/*
 * Checks the pieces an update decision rests on: comparing dotted versions, reading a feed into
 * items, picking the newest one, parsing its dates, and timing checks and phased rollouts. The
 * feed and item helpers build small XML documents around the one detail a test varies. Parsing is
 * strict about the document and lenient about its items: a bad document yields an error, a bad
 * item is dropped. Times are passed in as values, so no test depends on the real clock.
 */
#include "Helpers/Updater/Engine/Appcast.h"
#include "Helpers/Updater/Engine/MachineVersion.h"
#include "Helpers/Updater/Engine/UpdateSchedule.h"

#include <gtest/gtest.h>

#include <cmath>

namespace palem::engine {
namespace {

using ferrow::platform::Date;

struct VersionCase {
    const char* left;
    const char* right;
    int order; // -1, 0, 1
};

class MachineVersionOrder : public ::testing::TestWithParam<VersionCase> {};

// Both texts must parse before they are compared, since the comparison dereferences the results.
TEST_P(MachineVersionOrder, ComparesDottedNumbers) {
    const auto& c = GetParam();
    auto left = MachineVersion::parse(c.left);
    auto right = MachineVersion::parse(c.right);
    ASSERT_TRUE(left && right);
    // The result of the three-way comparison is not an integer, so it is mapped to -1, 0 or 1 to
    // match the table.
    auto order = *left <=> *right;
    EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, c.order) << c.left << " against " << c.right;
}

// Parts compare as numbers, so 1.10 is above 1.9 and 010 is above 9. Missing parts count as zero,
// making 2 equal to 2.0. The last row holds the largest value that fits in 64 unsigned bits.
INSTANTIATE_TEST_SUITE_P(
    Table, MachineVersionOrder,
    ::testing::Values(VersionCase{"1.10", "1.9", 1}, VersionCase{"2", "2.0", 0},
                      VersionCase{"2.0.1", "2.0", 1}, VersionCase{"1.0", "1.0.0.0", 0},
                      VersionCase{"010", "9", 1}, VersionCase{"3.2.1", "3.10", -1},
                      VersionCase{"18446744073709551615", "1", 1}));

// Covers empty parts, signs, spaces, letters and other separators. The last two are well formed
// but too big: one number just beyond 64 bits, and one version with too many parts.
TEST(MachineVersion, RefusesWhatIsNotDottedNumbers) {
    for (const char* text : {"", ".", "1.", ".1", "1..2", "1.0a", "v2", "-1", "1 .2", "1,2",
                             "18446744073709551616", "1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1"})
        EXPECT_FALSE(MachineVersion::parse(text)) << '"' << text << '"';
}

// Binds the palem prefix to the namespace the parser expects. The items are inserted as they are,
// so they must already be valid XML.
std::string feed(const std::string& items) {
    return "<rss version=\"2.0\" xmlns:palem=\"" + std::string(appcastNamespace) +
           "\"><channel><title>Ferrow</title>" + items + "</channel></rss>";
}

// The default enclosure is complete, so a test can spoil one part of an item and know that nothing
// else is wrong with it.
std::string item(const std::string& inside,
                 const std::string& enclosure = "url=\"https://u/a.tar.gz\" length=\"10\" "
                                                "palem:edSignature=\"c2ln\"") {
    return "<item>" + inside + "<enclosure " + enclosure + "/></item>";
}

TEST(Appcast, ReadsEveryFieldOfAnItem) {
    std::string error;
    auto appcast =
        Appcast::parse(feed(item("<palem:version>2.1</palem:version>"
                                 "<palem:shortVersionString>2.1 (Lark)</palem:shortVersionString>"
                                 "<palem:minimumSystemVersion>6.1</palem:minimumSystemVersion>"
                                 "<palem:phasedRolloutInterval>86400</palem:phasedRolloutInterval>"
                                 "<pubDate>Fri, 15 Jan 2027 08:00:00 +0000</pubDate>")),
                       error);
    ASSERT_TRUE(appcast) << error;
    ASSERT_EQ(appcast->items.size(), 1u);
    const auto& read = appcast->items[0];
    EXPECT_EQ(read.version.text(), "2.1");
    EXPECT_EQ(read.displayVersion, "2.1 (Lark)");
    EXPECT_EQ(read.minimumSystemVersion, "6.1");
    EXPECT_EQ(read.phasedRolloutInterval, 86400);
    // 08:00:00 UTC on 15 January 2027 is 1,800,000,000 seconds after the start of 1970.
    EXPECT_EQ(read.publishedAt, Date::fromSecondsSince1970(1'800'000'000));
    EXPECT_EQ(read.enclosureURL, "https://u/a.tar.gz");
    EXPECT_EQ(read.enclosureLength, 10);
    EXPECT_EQ(read.edSignature, "c2ln");
}

// Only 3.0 is complete. The others have an unreadable version, none at all, one outside the
// namespace, a negative length, no signature, or no enclosure. Each is dropped without failing the
// feed.
TEST(Appcast, LeavesOutItemsItCannotOfferAndKeepsTheRest) {
    std::string error;
    auto appcast = Appcast::parse(
        feed(item("<palem:version>3.0</palem:version>") +
             item("<palem:version>not a version</palem:version>") + item("") +
             // Elements of another namespace are not ours.
             item("<version>4.0</version>") +
             item("<palem:version>5.0</palem:version>", "url=\"https://u/a\" length=\"-1\" "
                                                        "palem:edSignature=\"c2ln\"") +
             item("<palem:version>6.0</palem:version>", "url=\"https://u/a\" length=\"10\"") +
             "<item><palem:version>7.0</palem:version></item>"),
        error);
    ASSERT_TRUE(appcast) << error;
    ASSERT_EQ(appcast->items.size(), 1u);
    EXPECT_EQ(appcast->items[0].version.text(), "3.0");
    // Without a short version string, the version's own text is displayed.
    EXPECT_EQ(appcast->items[0].displayVersion, "3.0");
}

// 9.0 sits outside the channel and 8.0 inside another element, so neither counts. The version's
// text comes in pieces, " 2.", "1" and a space, which must be joined and trimmed to 2.1; the
// display text also takes in what the nested element holds.
TEST(Appcast, ReadsAFieldsWholeTextAndOnlyItemsOfAChannel) {
    std::string error;
    auto appcast = Appcast::parse(
        "<rss version=\"2.0\" xmlns:palem=\"" + std::string(appcastNamespace) + "\">" +
            item("<palem:version>9.0</palem:version>") + "<channel><other>" +
            item("<palem:version>8.0</palem:version>") + "</other>" +
            item("<palem:version> 2.<![CDATA[1]]> </palem:version><palem:shortVersionString>"
                 "2.1 &amp; <b>more</b></palem:shortVersionString>") +
            "</channel></rss>",
        error);
    ASSERT_TRUE(appcast) << error;
    ASSERT_EQ(appcast->items.size(), 1u);
    EXPECT_EQ(appcast->items[0].version.text(), "2.1");
    EXPECT_EQ(appcast->items[0].displayVersion, "2.1 & more");
}

// Refuses a truncated document, a different root, empty input, document type declarations with
// external references, and a text one byte over the size limit. Each must also leave a message in
// error.
TEST(Appcast, RefusesDocumentsThatAreNotFeeds) {
    for (std::string text :
         {std::string("<rss><channel>"), std::string("<html/>"), std::string(""),
          std::string("<?xml version=\"1.0\"?><!DOCTYPE rss SYSTEM \"https://x/rss.dtd\"><rss/>"),
          std::string("<!DOCTYPE rss [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><rss>&x;</rss>"),
          std::string(largestAppcastSize + 1, ' ')}) {
        std::string error;
        // Shortened because one of the texts is larger than the size limit.
        EXPECT_FALSE(Appcast::parse(text, error)) << text.substr(0, 80);
        EXPECT_FALSE(error.empty());
    }
}

// 1.10 stands between lower versions in the feed, so position does not decide. The bound is
// strict: running 1.10 itself finds nothing. When the filter turns 1.10 down, the next best, 1.9,
// is offered instead.
TEST(Appcast, OffersOnlyTheNewestItemAboveTheRunningVersion) {
    std::string error;
    auto appcast = Appcast::parse(feed(item("<palem:version>1.9</palem:version>") +
                                       item("<palem:version>1.10</palem:version>") +
                                       item("<palem:version>1.2</palem:version>")),
                                  error);
    ASSERT_TRUE(appcast);
    auto all = [](const AppcastItem&) { return true; };
    EXPECT_EQ(appcast->newestAbove(*MachineVersion::parse("1.5"), all)->version.text(), "1.10");
    EXPECT_EQ(appcast->newestAbove(*MachineVersion::parse("1.10"), all), nullptr);
    EXPECT_EQ(appcast
                  ->newestAbove(*MachineVersion::parse("1.5"),
                                [](const AppcastItem& i) { return i.version.text() != "1.10"; })
                  ->version.text(),
              "1.9");
}

// All four forms name the same instant: 09:30 at +0130 and 03:00 at -0500 are both 08:00 UTC. The
// weekday and the seconds may be left out, but an unknown zone name is refused rather than read as
// UTC.
TEST(RFC822Date, ReadsTheFormsFeedsWrite) {
    EXPECT_EQ(parseRFC822Date("Fri, 15 Jan 2027 08:00:00 +0000"),
              Date::fromSecondsSince1970(1'800'000'000));
    EXPECT_EQ(parseRFC822Date("15 Jan 2027 09:30 +0130"),
              Date::fromSecondsSince1970(1'800'000'000));
    EXPECT_EQ(parseRFC822Date("Fri, 15 Jan 2027 03:00:00 -0500"),
              Date::fromSecondsSince1970(1'800'000'000));
    EXPECT_EQ(parseRFC822Date("Fri, 15 Jan 2027 08:00:00 GMT"),
              Date::fromSecondsSince1970(1'800'000'000));
    for (const char* text : {"", "yesterday", "Fri, 15 Foo 2027 08:00:00 GMT",
                             "Fri, 32 Jan 2027 08:00:00 GMT", "Fri, 15 Jan 2027 25:00:00 GMT",
                             "Fri, 15 Jan 2027 08:00:00 CEST", "2027-01-15T08:00:00Z"})
        EXPECT_FALSE(parseRFC822Date(text)) << text;
}

TEST(UpdateSchedule, WaitsAnIntervalAfterTheLaterOfTheLastCheckAndTheLastAttempt) {
    Date now = Date::fromSecondsSince1970(100'000);
    // With neither a check nor an attempt on record, the first check is due at once.
    EXPECT_EQ(UpdateSchedule::delayUntilNextCheck(std::nullopt, std::nullopt, 3600, now), 0);
    // The last check was 600 seconds ago, so 3600 - 600 = 3000 remain. At 7200 seconds ago the
    // check is overdue, and the delay is 0 rather than negative.
    EXPECT_EQ(UpdateSchedule::delayUntilNextCheck(now.addingSeconds(-600), std::nullopt, 3600, now),
              3000);
    EXPECT_EQ(
        UpdateSchedule::delayUntilNextCheck(now.addingSeconds(-7200), std::nullopt, 3600, now), 0);
    // The attempt 60 seconds ago is later than the check, so it decides: 3600 - 60 = 3540. A
    // failed attempt thus does not lead to an immediate retry.
    EXPECT_EQ(UpdateSchedule::delayUntilNextCheck(now.addingSeconds(-7200), now.addingSeconds(-60),
                                                  3600, now),
              3540);
    // A last check "in the future" (a clock set back) waits one interval, not longer.
    EXPECT_EQ(UpdateSchedule::delayUntilNextCheck(now.addingSeconds(1e9), std::nullopt, 3600, now),
              3600);
    // No interval checks in a loop.
    EXPECT_EQ(UpdateSchedule::delayUntilNextCheck(now, std::nullopt, 0, now),
              UpdateSchedule::shortestInterval);
    // NaN makes every less-than test false, so a plain lower bound would let it through; it must
    // end at the shortest interval too.
    EXPECT_EQ(UpdateSchedule::delayUntilNextCheck(now, std::nullopt, std::nan(""), now),
              UpdateSchedule::shortestInterval);
}

// Group n is reached n intervals after publication. Two days on, group 2 is exactly due and counts
// as reached, while group 3 needs 259,200 seconds and only 172,800 have passed.
TEST(UpdateSchedule, PhaseGroupsReachAPhasedItemOneIntervalApart) {
    AppcastItem phased;
    phased.phasedRolloutInterval = 86400;
    phased.publishedAt = Date::fromSecondsSince1970(0);
    Date now = Date::fromSecondsSince1970(2 * 86400);
    EXPECT_TRUE(UpdateSchedule::hasReached(phased, 0, now));
    EXPECT_TRUE(UpdateSchedule::hasReached(phased, 2, now));
    EXPECT_FALSE(UpdateSchedule::hasReached(phased, 3, now));
    AppcastItem undated = phased;
    // Without a publication date there is nothing to count from, so the item reaches even a late
    // group at once.
    undated.publishedAt.reset();
    EXPECT_TRUE(UpdateSchedule::hasReached(undated, 6, now));
}

} // namespace
} // namespace palem::engine
