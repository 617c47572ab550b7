/*
 * Checks how SearchMatcher scores, marks, filters and orders switcher items for a typed query. The
 * table tests hand their rows to check(), which builds one item from a row, evaluates the query on
 * it and compares rank and title ranges. A lower rank is a better match, and a range is a
 * half-open pair of offsets in UTF-16 units of the title as given, not of its folded form. The
 * later tests go through matches() for dropping and sorting, and through layout() for the lane
 * that holds the results. The tests share no state, only the item() and check() helpers.
 */
#include "Engine/Search/SearchMatcher.h"

#include <gtest/gtest.h>

using namespace ferrow;

namespace {

// The number matters only to tests that tell windows apart. check() leaves it at 1, since
// evaluating a single item needs no identity.
SwitcherItem item(std::string title, std::string appName = "",
                  std::optional<std::string> host = std::nullopt, WindowNumber number = 1) {
    SwitcherItem result;
    result.target = WindowTarget{number};
    result.lane = Lane::results;
    result.app = {"com.example." + appName, appName};
    result.title = std::move(title);
    result.host = std::move(host);
    return result;
}

struct Row {
    const char* name;
    std::string query;
    std::string title;
    std::string appName;
    std::optional<std::string> host;
    // Empty means that the item must be dropped. In the tables below, {} in this place is that
    // empty value, while 0 is the best rank, so the two are not interchangeable.
    std::optional<int> rank;
    std::vector<TextRange> ranges;
};

void check(const std::vector<Row>& rows) {
    for (const auto& row : rows) {
        auto evaluation =
            SearchMatcher::evaluate(row.query, item(row.title, row.appName, row.host));
        // ASSERT leaves check() at once, so a row that is wrongly found or dropped also hides the
        // rows after it. It has to come before the reads below, which need both optionals to hold
        // a value.
        ASSERT_EQ(evaluation.has_value(), row.rank.has_value()) << row.name;
        if (!evaluation)
            continue;
        // A wrong rank or range only marks the test as failed, and the remaining rows still run.
        EXPECT_EQ(evaluation->rank, *row.rank) << row.name;
        EXPECT_EQ(evaluation->titleRanges, row.ranges) << row.name;
    }
}

} // namespace

// The rows pin down the cost of a term: 0 at a word start in the title, 1 at a word start in the
// app name or host, 2 inside a title word, 3 inside a word of the app name or host. The cheapest
// place counts: "bar" costs 2 in "Foobar" although "Crowbar" would cost 3. Occurrences may
// overlap: in "fo-o-o" the first "o-o" starts at 1, inside a word, but the one at 3 follows a
// dash, so the rank is 0 and the range {3, 6}.
TEST(SearchMatcher, CostsAndTitleRanges) {
    check({
        {"app name word start plus title word start",
         "mail inbox",
         "Inbox",
         "Mail",
         {},
         1,
         {{0, 5}}},
        {"title word start plus inside a title word",
         "mail inbox",
         "Mailinbox rules",
         "Notes",
         {},
         2,
         {{0, 9}}},
        {"a term found nowhere drops the item", "mail zzz", "Inbox", "Mail", {}, {}, {}},
        {"a later occurrence that starts a word wins", "bar", "foobar bar", "", {}, 0, {{7, 10}}},
        {"a word start inside the first occurrence counts", "o-o", "fo-o-o", "", {}, 0, {{3, 6}}},
        {"only inside a word", "bar", "Foobar", "Notes", {}, 2, {{3, 6}}},
        {"app name word start beats the title, title still marked",
         "bar",
         "Foobar",
         "Bar Tool",
         {},
         1,
         {{3, 6}}},
        {"inside a word of the app name", "ote", "Home", "Notes", {}, 3, {}},
        {"a dearer hit in the app name keeps the title's cost",
         "bar",
         "Foobar",
         "Crowbar",
         "crowbar.org",
         2,
         {{3, 6}}},
        {"inside a word of the host", "ample", "Home", "Safari", "example.com", 3, {}},
        {"host word start after a dot", "com", "Home", "Safari", "example.com", 1, {}},
        {"host word start after a dash", "site", "Home", "Safari", "my-site.org", 1, {}},
        {"no host never hits", "site", "Home", "Safari", {}, {}, {}},
        {"overlapping terms merge", "foo oob", "foobar", "", {}, 2, {{0, 4}}},
        {"touching terms merge", "foo bar", "foobar", "", {}, 2, {{0, 6}}},
        {"a term inside another keeps the longer range",
         "foobar oo",
         "foobar",
         "",
         {},
         2,
         {{0, 6}}},
        {"apart terms stay apart and sorted",
         "quux foo",
         "foo bar quux",
         "",
         {},
         0,
         {{0, 3}, {8, 12}}},
        {"a number before a hit joins the word", "beta", "v2beta", "", {}, 2, {{2, 6}}},
        {"an underscore separates words", "bar", "foo_bar", "", {}, 0, {{4, 7}}},
        {"an empty title can still match the app", "mail", "", "Mail", {}, 1, {}},
        {"whitespace of every kind separates terms",
         "  mail\t\n\u00a0inbox ",
         "Inbox",
         "Mail",
         {},
         1,
         {{0, 5}}},
    });
}

TEST(SearchMatcher, IgnoresCaseAndDiacriticsWithRangesInUtf16Units) {
    check({
        {"upper-case query", "MAIL", "Mail", "", {}, 0, {{0, 4}}},
        {"plain query, accented title", "resume", "R\u00e9sum\u00e9", "", {}, 0, {{0, 6}}},
        {"accented query, plain title", "R\u00e9sum\u00e9", "resume", "", {}, 0, {{0, 6}}},
        {"combining sequences in the title",
         "r\u00e9sum\u00e9",
         "Re\u0301sume\u0301",
         "",
         {},
         0,
         {{0, 8}}},
        {"a hit before a combining mark covers the mark",
         "cafe",
         "Cafe\u0301 bar",
         "",
         {},
         0,
         {{0, 5}}},
        {"a hit that stops short of a marked letter", "caf", "Cafe\u0301 bar", "", {}, 0, {{0, 3}}},
        {"a marked letter before a hit joins the word",
         "clair",
         "e\u0301clair",
         "",
         {},
         2,
         {{2, 7}}},
        {"sharp s against ss", "strasse", "Stra\u00dfe", "", {}, 0, {{0, 6}}},
        {"ss against sharp s", "STRA\u00dfE", "Strasse", "", {}, 0, {{0, 7}}},
        {"half of a sharp s marks the whole letter", "s", "\u00df", "", {}, 0, {{0, 1}}},
        {"dotted capital I against i", "istanbul", "\u0130stanbul", "", {}, 0, {{0, 8}}},
        {"i against dotted capital I", "\u0130STANBUL", "istanbul", "", {}, 0, {{0, 8}}},
        {"a digit of another script before a hit joins the word",
         "beta",
         "\u0663beta",
         "",
         {},
         2,
         {{1, 5}}},
        {"a ligature folds to its letters", "file", "\ufb01le", "", {}, 0, {{0, 3}}},
        {"inside a ligature is inside a word", "ile", "\ufb01le", "", {}, 2, {{0, 3}}},
        {"after an emoji", "party", "\U0001F389 Party", "", {}, 0, {{3, 8}}},
        {"an emoji is two units", "\U0001F389", "\U0001F389 Party", "", {}, 0, {{0, 2}}},
        {"an emoji separates words", "b", "a\U0001F389b", "", {}, 0, {{3, 4}}},
        {"variation selector is covered", "\u2764", "\u2764\ufe0f Love", "", {}, 0, {{0, 2}}},
        {"variation selector in the query is ignored",
         "\u2764\ufe0f",
         "\u2764 Love",
         "",
         {},
         0,
         {{0, 1}}},
        {"a query of only spaces matches with no ranges", "   ", "Inbox", "Mail", {}, 0, {}},
        {"a query of only a combining mark matches everything", "\u0301", "Inbox", "", {}, 0, {}},
    });
}

// Each bad byte in these titles reads as one replacement character of one unit. In "Bad \xff\xfe
// name" the bad bytes take 4 and 5 and the space 6, so "name" is {7, 11}. Two different bad bytes
// match each other because both read as the same character.
TEST(SearchMatcher, ReadsBrokenUtf8WithReplacementCharacters) {
    check({
        {"after two bad bytes", "name", "Bad \xff\xfe name", "", {}, 0, {{7, 11}}},
        {"a bad byte in the query finds a replacement",
         "\xff",
         "Bad \xfe name",
         "",
         {},
         0,
         {{4, 5}}},
        {"a truncated sequence at the end", "caf", "Caf\xc3", "", {}, 0, {{0, 3}}},
        {"an encoded surrogate is three replacements", "x", "\xed\xa0\x80x", "", {}, 0, {{3, 4}}},
        {"broken app name", "mail", "", "\xc0\xafMail", {}, 1, {}},
    });
}

TEST(SearchMatcher, HandlesEmptyAndVeryLongTitles) {
    // 65,536 letters and a space put the hit at 65537, beyond what a 16-bit offset can hold; such
    // an offset would wrap to 1.
    const std::string longTitle = std::string(64 * 1024, 'a') + " target";
    auto hit = SearchMatcher::evaluate("target", item(longTitle));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->titleRanges, (std::vector<TextRange>{{65537, 65543}}));

    // Each accented letter is two bytes in UTF-8 but one UTF-16 unit, so "ee" must mark {0, 2} and
    // not the four bytes it covers.
    std::string accented;
    for (int i = 0; i < 32 * 1024; ++i)
        accented += "\u00e9";
    hit = SearchMatcher::evaluate("ee", item(accented));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rank, 0);
    EXPECT_EQ(hit->titleRanges, (std::vector<TextRange>{{0, 2}}));

    // With no title, app name or host there is no text to find the term in.
    EXPECT_FALSE(SearchMatcher::evaluate("a", item("")));
}

TEST(SearchMatcher, SortsByCostThenCandidateOrder) {
    const std::vector<SwitcherItem> candidates{
        item("Foobar", "", {}, 1),         // 2
        item("Notes", "Bar", {}, 2),       // 1
        item("Other", "Bar tools", {}, 3), // 1
        item("Bar chart", "", {}, 4),      // 0
        item("Nothing", "", {}, 5),        // dropped
    };
    // Only the targets are compared, so the window numbers given to item() show where each
    // candidate ended up.
    std::vector<SwitcherTarget> order;
    for (const auto& match : SearchMatcher::matches("bar", candidates))
        order.push_back(match.item.target);
    // Windows 2 and 3 both cost 1 and keep their candidate order; window 5 has no hit and is
    // missing.
    EXPECT_EQ(order, (std::vector<SwitcherTarget>{WindowTarget{4}, WindowTarget{2}, WindowTarget{3},
                                                  WindowTarget{1}}));
    // Enough equal costs that a sort on the cost alone would mix them up.
    std::vector<SwitcherItem> many;
    std::vector<SwitcherTarget> expected, inside;
    for (WindowNumber number = 1; number <= 64; ++number) {
        // Every third window costs 2 and the others 0, which gives 43 cheap and 21 dear candidates
        // interleaved in the input.
        const bool wordStart = number % 3 != 0;
        many.push_back(item(wordStart ? "Bar" : "Foobar", "", {}, number));
        (wordStart ? expected : inside).push_back(WindowTarget{number});
    }
    // The expected order is all the cheap windows, then the dear ones, each group still in
    // ascending number.
    expected.insert(expected.end(), inside.begin(), inside.end());
    order.clear();
    for (const auto& match : SearchMatcher::matches("bar", many))
        order.push_back(match.item.target);
    EXPECT_EQ(order, expected);
    // Candidates handed over for good give the same matches.
    EXPECT_EQ(SearchMatcher::matches("bar", std::vector<SwitcherItem>(candidates)),
              SearchMatcher::matches("bar", candidates));
}

TEST(SearchMatcher, QueryOfOnlyWhitespaceKeepsEveryCandidateInOrder) {
    // Neither titles nor numbers ascend here, so sorting by either of them would be noticed.
    const std::vector<SwitcherItem> candidates{item("B", "", {}, 2), item("A", "", {}, 1)};
    const auto result = SearchMatcher::matches(" \t ", candidates);
    // Stops the test before the indexing below if a candidate was dropped.
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0], (SearchMatch{candidates[0], {}}));
    EXPECT_EQ(result[1], (SearchMatch{candidates[1], {}}));
}

TEST(SearchMatcher, LayoutHoldsOneResultsLaneEvenWhenEmpty) {
    const auto empty = SearchMatcher::layout({});
    ASSERT_EQ(empty.sections.size(), 1u);
    EXPECT_EQ(empty.sections[0].lane, Lane::results);
    EXPECT_EQ(empty.sections[0].caption, "Results");
    EXPECT_TRUE(empty.sections[0].items.empty());
    EXPECT_EQ(empty.mode, OrderMode(ArrangeMode::adaptive));
    EXPECT_FALSE(empty.fromApp);
    EXPECT_FALSE(empty.isStillLearning);

    // The match carries a title range, but the section takes over just the item.
    const auto one = SearchMatcher::layout({{item("A"), {{0, 1}}}});
    EXPECT_EQ(one.sections[0].items, (std::vector<SwitcherItem>{item("A")}));
}
