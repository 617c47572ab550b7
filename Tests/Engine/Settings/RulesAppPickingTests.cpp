// The rule choosers' pure steps: picker rows, a ticked set back into a list, one app at a time.
#include "Engine/Settings/RulesAppPicking.h"

#include "Tests/Support/AppPrinting.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ferrow {

namespace {

using Selection = RulesAppPicking::Selection;
using Entries = std::vector<RulesCatalogEntry>;

const AppRef mail{"com.apple.mail", "Mail"};
const AppRef notes{"com.apple.Notes", "Notes"};
const AppRef safari{"com.apple.Safari", "Safari"};
const AppRef lowerSafari{"org.example.safari", "safari"};
const AppRef zed{"dev.zed.Zed", "Zed"};

TEST(RulesAppPicking, RowsAreTheCatalogueOnceThenTheRestSortedByNameCaseIgnored) {
    const Entries catalog{
        {zed, true}, {safari, false}, {{zed.bundleID, "Other Zed"}, false}, {mail, true}};
    // Notes is not installed; Safari by another name is already listed; lower-case safari is
    // another app that sorts with Safari and after it.
    const std::vector<AppRef> current{notes, {safari.bundleID, "Old Safari"}, lowerSafari};
    const Entries expected{
        {mail, true}, {notes, false}, {safari, false}, {lowerSafari, false}, {zed, true}};
    EXPECT_EQ(RulesAppPicking::entries(catalog, current), expected);
}

TEST(RulesAppPicking, AnEmptyCatalogueGivesRowsOfTheCurrentAppsAlone) {
    EXPECT_EQ(RulesAppPicking::entries({}, {zed, mail}), (Entries{{mail, false}, {zed, false}}));
}

// A ticked set merged into the current apps over the rows [Mail, Notes, Safari, Zed].
struct MergeRow {
    const char* name;
    std::vector<AppRef> current;
    Selection selection;
    std::vector<AppRef> expected;
};

void PrintTo(const MergeRow& row, std::ostream* out) {
    *out << row.name;
}

class Merge : public ::testing::TestWithParam<MergeRow> {};

TEST_P(Merge, KeepsTheSelectedInPlaceAndAppendsTheNewInRowOrder) {
    const auto& row = GetParam();
    const Entries rows{{mail, false},
                       {notes, true},
                       {{safari.bundleID, "Safari (catalogue)"}, false},
                       {zed, true}};
    EXPECT_EQ(RulesAppPicking::merged(row.current, row.selection, rows), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, Merge,
    ::testing::Values(
        MergeRow{"unchanged", {zed, mail}, {zed.bundleID, mail.bundleID}, {zed, mail}},
        MergeRow{"newAppendedWithTheRowsNames",
                 {zed},
                 {zed.bundleID, safari.bundleID, mail.bundleID},
                 {zed, mail, {safari.bundleID, "Safari (catalogue)"}}},
        MergeRow{"deselectedDropped", {zed, mail, notes}, {notes.bundleID}, {notes}},
        MergeRow{"nothingSelected", {zed, mail}, {}, {}},
        MergeRow{"aRepeatStays", {zed, mail, zed}, {zed.bundleID, mail.bundleID}, {zed, mail, zed}},
        MergeRow{"unknownSelectionIgnored", {}, {"org.example.gone"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What a single-app picker accepts of a proposed selection.
struct SingleRow {
    const char* name;
    Selection old;
    Selection proposed;
    Selection accepted;
};

void PrintTo(const SingleRow& row, std::ostream* out) {
    *out << row.name;
}

class Single : public ::testing::TestWithParam<SingleRow> {};

TEST_P(Single, HoldsTheSelectionToOneApp) {
    const auto& row = GetParam();
    EXPECT_EQ(RulesAppPicking::single(row.old, row.proposed), row.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, Single,
    ::testing::Values(
        SingleRow{"firstPick", {}, {"com.b"}, {"com.b"}},
        SingleRow{"anotherPickReplaces", {"com.b"}, {"com.b", "com.a"}, {"com.a"}},
        SingleRow{"pickingTheChosenAgainClears", {"com.b"}, {}, {}},
        SingleRow{"unchanged", {"com.b"}, {"com.b"}, {"com.b"}},
        SingleRow{"selectAllKeepsTheSmallestAdded",
                  {"com.b"},
                  {"com.a", "com.b", "com.c", "Com.z"},
                  {"Com.z"}},
        SingleRow{"deselectionOfSeveralAsProposed", {"com.a", "com.b"}, {"com.a"}, {"com.a"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RulesAppPicking, AnAppIsNamedFromTheTableElseByItsBundleIdentifier) {
    const RulesAppPicking::Names names{{mail.bundleID, "Mail"}};
    EXPECT_EQ(RulesAppPicking::app(mail.bundleID, names), mail);
    EXPECT_EQ(RulesAppPicking::app("org.example.gone", names),
              (AppRef{"org.example.gone", "org.example.gone"}));
}

} // namespace
} // namespace ferrow
