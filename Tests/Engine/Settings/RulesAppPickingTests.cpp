// The rule choosers' pure steps: picker rows, a ticked set back into a list, one app at a time,
// and an app named by its bundle identifier.
#include "Engine/Settings/RulesAppPicking.h"

#include "Tests/Support/AppPrinting.h"

#include <gtest/gtest.h>

#include <optional>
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
// Has the same name as Safari once case is ignored but a different identifier, so it tests that
// rows are told apart by identifier and not by name.
const AppRef lowerSafari{"org.example.safari", "safari"};
const AppRef zed{"dev.zed.Zed", "Zed"};

TEST(RulesAppPicking, RowsAreTheCatalogueOnceThenTheRestSortedByNameCaseIgnored) {
    // Zed appears twice under one identifier. The first entry wins with its name and flag, so
    // "Other Zed" leaves no row of its own.
    const Entries catalog{
        {zed, true}, {safari, false}, {{zed.bundleID, "Other Zed"}, false}, {mail, true}};
    // Notes is not installed; Safari by another name is already listed; lower-case safari is
    // another app that sorts with Safari and after it.
    const std::vector<AppRef> current{notes, {safari.bundleID, "Old Safari"}, lowerSafari};
    // Four catalogue entries and three current apps come down to five rows: one Zed and one Safari
    // are repeats. Apps that come only from the current list, here Notes and the lower-case
    // safari, get a false flag.
    const Entries expected{
        {mail, true}, {notes, false}, {safari, false}, {lowerSafari, false}, {zed, true}};
    EXPECT_EQ(RulesAppPicking::entries(catalog, current), expected);
}

TEST(RulesAppPicking, AnEmptyCatalogueGivesRowsOfTheCurrentAppsAlone) {
    // The current apps are sorted too: they go in as Zed, Mail and come out as Mail, Zed.
    EXPECT_EQ(RulesAppPicking::entries({}, {zed, mail}), (Entries{{mail, false}, {zed, false}}));
}

// A ticked set merged into the current apps over the rows [Mail, Notes, Safari, Zed].
struct MergeRow {
    const char* name;
    std::vector<AppRef> current;
    // Identifiers only, so the names in the result come from the current apps or from the rows.
    Selection selection;
    std::vector<AppRef> expected;
};

void PrintTo(const MergeRow& row, std::ostream* out) {
    *out << row.name;
}

class Merge : public ::testing::TestWithParam<MergeRow> {};

TEST_P(Merge, KeepsTheSelectedInPlaceAndAppendsTheNewInRowOrder) {
    const auto& row = GetParam();
    // Safari has a name here that differs from the constant above, which shows where the name of a
    // newly added app is taken from.
    const Entries rows{{mail, false},
                       {notes, true},
                       {{safari.bundleID, "Safari (catalogue)"}, false},
                       {zed, true}};
    EXPECT_EQ(RulesAppPicking::merged(row.current, row.selection, rows), row.expected);
}

// Current apps are filtered in place and then new ones follow in row order. In
// newAppendedWithTheRowsNames Zed stays first, then come Mail from the first row and Safari from
// the third, although the selection names Safari first. Filtering does not remove duplicates, so
// aRepeatStays keeps both Zeds.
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
    // The whole set the list control would hold after the click, not just the app clicked.
    Selection proposed;
    Selection accepted;
};

void PrintTo(const SingleRow& row, std::ostream* out) {
    *out << row.name;
}

class Single : public ::testing::TestWithParam<SingleRow> {};

// The answer depends on what the proposal adds to the old selection. With old {com.b} and proposed
// {com.a, com.b} the addition is com.a, and that alone is accepted. If nothing was added, the
// proposal is accepted as it stands, which is how a choice can be cleared.
TEST_P(Single, HoldsTheSelectionToOneApp) {
    const auto& row = GetParam();
    EXPECT_EQ(RulesAppPicking::single(row.old, row.proposed), row.accepted);
}

// In selectAllKeepsTheSmallestAdded the additions are com.a, com.c and Com.z. Com.z wins because
// the comparison is by bytes, where a capital C comes before a small one.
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
    // With no name in the table, the identifier fills both fields, so the app still has something
    // to show.
    EXPECT_EQ(RulesAppPicking::app("org.example.gone", names),
              (AppRef{"org.example.gone", "org.example.gone"}));
}

// Naming by bundle identifier with the installed apps' display names at hand: the table knows
// Mail; Calendar is installed (or, for the last rows, named as given).
struct NamingRow {
    const char* name;
    std::string bundleID;
    // What the installed app's lookup answers; nothing for an app that is not installed.
    std::optional<std::string> installedName;
    std::string expected;
};

void PrintTo(const NamingRow& row, std::ostream* out) {
    *out << row.name;
}

class Naming : public ::testing::TestWithParam<NamingRow> {};

TEST_P(Naming, TheTableFirstThenTheInstalledAppLessEveryExtensionThenTheIdentifier) {
    const auto& row = GetParam();
    // Records each identifier the lookup is asked for, so the test can check the number of calls
    // as well as their argument.
    std::vector<std::string> asked;
    const RulesAppPicking::InstalledName lookup = [&](const std::string& bundleID) {
        asked.push_back(bundleID);
        return row.installedName;
    };
    const RulesAppPicking::Names names{{mail.bundleID, "Mail"}};
    EXPECT_EQ(RulesAppPicking::app(row.bundleID, names, lookup),
              (AppRef{row.bundleID, row.expected}));
    // Needed for the first row in particular: "Mail.app" without its extension is also "Mail", so
    // the name alone would not show that the table was used. For the other rows it demands exactly
    // one call.
    EXPECT_EQ(asked, row.bundleID == mail.bundleID ? std::vector<std::string>{}
                                                   : std::vector<std::string>{row.bundleID})
        << "the lookup is asked only for what the table lacks";
}

// Each ".app" is cut wherever it stands and in that case only. "Fire.app Studio.app.app" loses
// three and becomes "Fire Studio", "Big.apple" becomes "Bigle", and "Notes.APP" is untouched. When
// nothing remains, as with ".app" itself, the identifier is used, just as for an app that is not
// installed.
INSTANTIATE_TEST_SUITE_P(
    ByBundleIdentifier, Naming,
    ::testing::Values(
        NamingRow{"theTableWinsOverTheInstalledName", mail.bundleID, "Mail.app", "Mail"},
        NamingRow{"onlyTheInstalledAppKnowsIt", "org.gnome.Calendar", "Calendar", "Calendar"},
        NamingRow{"aTrailingExtensionGoes", "org.gnome.Calendar", "Calendar.app", "Calendar"},
        NamingRow{"everyExtensionGoesEvenInTheMiddle", "org.example.Studio",
                  "Fire.app Studio.app.app", "Fire Studio"},
        NamingRow{"insideAWordToo", "org.example.Apple", "Big.apple", "Bigle"},
        NamingRow{"anotherCaseStays", "org.example.Notes", "Notes.APP", "Notes.APP"},
        NamingRow{"notInstalledIsTheIdentifier", "org.example.gone", std::nullopt,
                  "org.example.gone"},
        NamingRow{"aNameOfTheExtensionAloneIsTheIdentifier", "org.example.Blank", ".app",
                  "org.example.Blank"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ferrow
