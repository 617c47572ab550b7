/*
 * Checks how settings survive damaged, odd or huge stored text. Most reading tests go through one
 * helper: it parses the row's text, builds the expected record by editing the defaults, and
 * compares the two. Damage costs as little as possible: a bad value falls back to its default, a
 * bad list entry is dropped, and only text that is not one well-formed JSON object is refused
 * outright. The writing and normalizing tests rely on one rule: a record that is already
 * normalized stays the same when it is normalized again or written and read back.
 */
#include "Models/FerrowSettings.h"
#include "Tests/Support/SettingsSamples.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace ferrow;
using ferrow::testing::largeSettings;
using ferrow::testing::sampleUUID;
using nlohmann::json;

namespace {

const AppRef safari{"com.apple.Safari", "Safari"};
const AppRef mail{"com.apple.mail", "Mail"};

const SwitcherConfig custom{sampleUUID(7), SwitcherScope::currentSpace, Shortcut{18, {}}};

const std::string customText =
    R"({"id":"5A3E0C1D-7B2F-4C8A-9D1E-000000000007","scope":"currentSpace",
        "shortcut":{"keyCode":18,"modifiers":0}})";
// Has no shortcut, unlike the built-in with the same id, so a result shows whether the stored
// entry was kept or the default was put back.
const std::string allWindowsText =
    R"({"id":"00000000-0000-4000-8000-000000000001","scope":"allWindows"})";
const std::string currentAppText =
    R"({"id":"00000000-0000-4000-8000-000000000002","scope":"currentApp",
        "shortcut":{"keyCode":50,"modifiers":8}})";
const std::string validRule = R"({"id":"0A0B0C0D-1111-4222-8333-444455556666",
    "app":{"bundleID":"com.apple.Safari","name":"Safari"},"alwaysNext":[],"tabsFirst":true,
    "hidden":[],"isEnabled":true})";

AppRule rule(unsigned n, std::optional<ArrangeMode> arrange) {
    // Positional, in the order id, app, arrange, alwaysNext, tabsFirst, hidden, isEnabled;
    // `ruleText` writes the same values and both must change together.
    return {sampleUUID(n), safari, arrange, {mail}, false, {}, true};
}

// `arrange` goes into the text as it is, so the caller passes a whole JSON token: "recent" with
// its quotes, null or 7.
std::string ruleText(unsigned n, const std::string& arrange) {
    return R"({"id":")" + sampleUUID(n).uuidString() +
           R"(","app":{"bundleID":"com.apple.Safari","name":"Safari"},"arrange":)" + arrange +
           R"(,"alwaysNext":[{"bundleID":"com.apple.mail","name":"Mail"}],"tabsFirst":false,
              "hidden":[],"isEnabled":true})";
}

// The writing test compares these as a set, so order does not matter here, but a new key must be
// added or that test fails.
const std::vector<std::string> allKeys{"showMenuBarIcon",
                                       "hasCompletedOnboarding",
                                       "switchers",
                                       "showDelay",
                                       "arrange",
                                       "firstStop",
                                       "likelyNextCount",
                                       "pins",
                                       "briefVisitSeconds",
                                       "spaces",
                                       "displays",
                                       "showMinimized",
                                       "showHiddenApps",
                                       "showWindowlessApps",
                                       "focusOnlyChosenWindow",
                                       "panelDisplay",
                                       "neverShow",
                                       "style",
                                       "size",
                                       "showNumberKeys",
                                       "appearance",
                                       "highlightWhileChoosing",
                                       "highlightAfterSwitching",
                                       "highlightColor",
                                       "rules",
                                       "showTabs",
                                       "tabsPerApp",
                                       "tabPlacement",
                                       "tabApps",
                                       "learnFromSwitching",
                                       "useTimeOfDay",
                                       "restWhenOftenWrong"};

// A reading row: the document, and the edit that turns the defaults into the expected record.
struct ReadingRow {
    std::string text;
    std::function<void(FerrowSettings&)> expect;
};

// The edit starts from the defaults, so whatever it leaves out is expected unchanged. A row that
// cannot be read at all ends the helper, and the rows after it are not run.
void expectReads(const std::vector<ReadingRow>& rows) {
    for (const auto& row : rows) {
        auto expected = FerrowSettings::defaults();
        row.expect(expected);
        auto read = FerrowSettings::fromJSONText(row.text);
        ASSERT_TRUE(read) << row.text;
        EXPECT_EQ(*read, expected) << row.text << "\nread as " << read->toJSONText();
    }
}

void keep(FerrowSettings&) {}

// nested(2) gives [[1]]. Great depths show that reading does not run out of stack on nested input.
std::string nested(std::size_t depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

} // namespace

TEST(FerrowSettingsReading, ScalarsKeepTheirDefaultWhenUnreadable) {
    // Numbers count by value: 2.0 and 3e0 are whole and accepted, 2.5 is not. Out of range means
    // the default, not the nearest choice, so 7 does not become 3. 18446744073709551617 is 2^64 +
    // 1 and would wrap to 1, a permitted count, if it were cut to 64 bits. Types are not
    // converted, so "2" and true are refused.
    expectReads({
        {"{}", keep},
        {R"({"showTabs":false,"zzz":1,"colour":{"x":[1,2]},"style":"list"})",
         [](FerrowSettings& s) {
             s.showTabs = false;
             s.style = SwitcherStyle::list;
         }},
        {R"({"likelyNextCount":7})", keep},
        {R"({"likelyNextCount":0})", [](FerrowSettings& s) { s.likelyNextCount = 0; }},
        {R"({"likelyNextCount":"2"})", keep},
        {R"({"likelyNextCount":2.0})", [](FerrowSettings& s) { s.likelyNextCount = 2; }},
        {R"({"likelyNextCount":3e0})", [](FerrowSettings& s) { s.likelyNextCount = 3; }},
        {R"({"likelyNextCount":2.5})", keep},
        {R"({"likelyNextCount":true})", keep},
        {R"({"likelyNextCount":[2]})", keep},
        {R"({"likelyNextCount":18446744073709551617})", keep},
        // Beyond the range of a double: only the value itself is lost, not the record.
        {R"({"likelyNextCount":1e400,"showTabs":false})",
         [](FerrowSettings& s) { s.showTabs = false; }},
        {R"({"briefVisitSeconds":-)" + std::string(400, '9') + R"(,"style":"list"})",
         [](FerrowSettings& s) { s.style = SwitcherStyle::list; }},
        {R"({"pins":[{"bundleID":"1e400","name":"\"2e999"}],"tabsPerApp":3E+999})",
         [](FerrowSettings& s) {
             // These strings look like numbers too large for a double, one after an escaped quote,
             // and must be left alone; only the real number 3E+999 is lost, so tabsPerApp keeps
             // its default.
             s.pins = {{"1e400", "\"2e999"}};
         }},
        {R"({"tabsPerApp":4})", keep},
        {R"({"tabsPerApp":8})", [](FerrowSettings& s) { s.tabsPerApp = 8; }},
        {R"({"tabsPerApp":1e3})", keep},
        {R"({"tabsPerApp":-9223372036854775808})", keep},
        {R"({"briefVisitSeconds":-1})", keep},
        {R"({"briefVisitSeconds":3})", [](FerrowSettings& s) { s.briefVisitSeconds = 3; }},
        {R"({"showDelay":"never"})", keep},
        {R"({"showDelay":"LongerHold"})", keep},
        {R"({"showDelay":2})", keep},
        {R"({"showDelay":"longerHold"})",
         [](FerrowSettings& s) { s.showDelay = ShowDelay::longerHold; }},
        {R"({"showMenuBarIcon":null})", keep},
        {R"({"showMenuBarIcon":0})", keep},
        {R"({"showMenuBarIcon":"false"})", keep},
        {R"({"showMenuBarIcon":false})", [](FerrowSettings& s) { s.showMenuBarIcon = false; }},
        // A repeated key: the later value counts.
        {R"({"arrange":"recent","arrange":"mostUsed"})",
         [](FerrowSettings& s) { s.arrange = ArrangeMode::mostUsed; }},
        {R"({"arrange":"mostUsed","arrange":"never"})", keep},
    });
}

TEST(FerrowSettingsReading, AppListsDropUnreadableEntriesAndLaterDuplicates) {
    // A value that is not an array keeps the default list. An array replaces it, even when none of
    // its entries can be read, which leaves the list empty.
    expectReads({
        {R"({"pins":"com.apple.Safari"})", keep},
        {R"({"pins":null})", keep},
        {R"({"pins":{"bundleID":"com.apple.Safari","name":"Safari"}})", keep},
        {R"({"pins":[]})", keep},
        {R"({"pins":[{"bundleID":"com.apple.Safari","name":"Safari"},
                     {"bundleID":"com.apple.Safari","name":"Other"},
                     {"bundleID":"com.apple.safari","name":"Lower"}]})",
         [](FerrowSettings& s) {
             // Bundle identifiers are compared with their case, so the lower-case one is another
             // app; of the two equal ones the first stays, with its name.
             s.pins = {safari, {"com.apple.safari", "Lower"}};
         }},
        {R"({"neverShow":[{"bundleID":"com.apple.Safari","name":"Safari"},
                          {"bundleID":"com.apple.Notes"},
                          5, null, "com.apple.TV", [], {},
                          {"bundleID":"com.apple.mail","name":"Mail"}]})",
         [](FerrowSettings& s) {
             s.neverShow = {safari, mail};
         }},
        {R"({"tabApps":[{"name":"Mail"},1]})", [](FerrowSettings& s) { s.tabApps = {}; }},
        {R"({"tabApps":[{"bundleID":"com.apple.mail","name":"Mail"}],"pins":[3]})",
         [](FerrowSettings& s) { s.tabApps = {mail}; }},
    });
}

TEST(FerrowSettingsReading, BuiltInSwitchersArePutBackAtTheirPlace) {
    const auto allWindows = SwitcherConfig::allWindows();
    const auto currentApp = SwitcherConfig::currentApp();
    auto allWindowsUnbound = allWindows;
    // What a stored built-in without a shortcut reads as: it stays unbound instead of getting its
    // default shortcut back.
    allWindowsUnbound.shortcut.reset();
    auto customOther = custom;
    customOther.scope = SwitcherScope::allWindows;
    expectReads({
        {R"({"switchers":[]})", keep},
        {R"({"switchers":"all"})", keep},
        {R"({"switchers":null})", keep},
        {R"({"switchers":[)" + customText + "]}",
         [&](FerrowSettings& s) {
             // Both built-ins are missing and go to their default places, 0 and 1, which moves the
             // custom switcher to 2.
             s.switchers = {allWindows, currentApp, custom};
         }},
        {R"({"switchers":[)" + customText + "," + allWindowsText + "]}",
         [&](FerrowSettings& s) {
             // Only the current-app switcher is missing. It goes in at index 1, its default place,
             // between the two stored entries, whose own order stays.
             s.switchers = {custom, currentApp, allWindowsUnbound};
         }},
        {R"({"switchers":[)" + currentAppText + "]}", keep},
        {R"({"switchers":[)" + currentAppText + "," + allWindowsText + "]}",
         [&](FerrowSettings& s) {
             s.switchers = {currentApp, allWindowsUnbound};
         }},
        {R"({"switchers":[)" + customText + "," + customText + "]}",
         [&](FerrowSettings& s) {
             s.switchers = {allWindows, currentApp, custom};
         }},
        {R"({"switchers":[)" + customText +
             R"(,{"id":"5a3e0c1d-7b2f-4c8a-9d1e-000000000007","scope":"allWindows"}]})",
         [&](FerrowSettings& s) {
             // The lower-case id is the same UUID, so this entry is a duplicate of the first and
             // is dropped in spite of its other scope.
             s.switchers = {allWindows, currentApp, custom};
         }},
        {R"({"switchers":[{"id":"5a3e0c1d-7b2f-4c8a-9d1e-000000000007","scope":"allWindows"},)" +
             customText + "]}",
         [&](FerrowSettings& s) {
             // The same pair the other way round: the first entry wins whatever it holds, so the
             // scope is allWindows and the later shortcut is lost.
             customOther.shortcut.reset();
             s.switchers = {allWindows, currentApp, customOther};
         }},
        // A shortcut that cannot be read drops its switcher; a built-in then comes back whole.
        {R"({"switchers":[{"id":"00000000-0000-4000-8000-000000000001","scope":"allWindows",
                           "shortcut":{"keyCode":65536,"modifiers":8}},)" +
             customText + "]}",
         [&](FerrowSettings& s) {
             // 65536 is one past 65535, the key code the writing test round-trips. The dropped
             // entry leaves allWindows missing, so it returns with its default shortcut instead of
             // unbound.
             s.switchers = {allWindows, currentApp, custom};
         }},
        {R"({"switchers":[{"id":"00000000-0000-4000-8000-000000000001","scope":"allWindows",
                           "shortcut":null},
                          {"id":"not-a-uuid","scope":"allWindows"},
                          {"id":"00000000-0000-4000-8000-000000000009","scope":"everything"},
                          {"scope":"currentApp"}]})",
         [&](FerrowSettings& s) {
             // A null shortcut reads like an absent one. The other three entries have a malformed
             // id, an unknown scope and no id, and are dropped.
             s.switchers = {allWindowsUnbound, currentApp};
         }},
        {R"({"switchers":[)" + customText + R"(,{"id":"00000000-0000-4000-8000-000000000009",
                          "scope":"allWindows","shortcut":{"keyCode":1e400,"modifiers":8}}]})",
         [&](FerrowSettings& s) {
             s.switchers = {allWindows, currentApp, custom};
         }},
    });
}

TEST(FerrowSettingsReading, RulesAreReadStrictlyOneByOneAndKeptAsStored) {
    const auto recent = rule(1, ArrangeMode::recent);
    // Equal to `recent`, id included; unlike switchers and app lists, rules are not thinned out,
    // so both copies must remain.
    const auto duplicate = rule(1, ArrangeMode::recent);
    const auto unarranged = rule(3, std::nullopt);
    expectReads({
        {R"({"rules":[)" + ruleText(1, R"("recent")") + "," + ruleText(2, R"("sometimes")") + "," +
             ruleText(3, "null") + "]}",
         [&](FerrowSettings& s) {
             // The second rule fails on its arrangement and is skipped, while null in the third
             // means no arrangement.
             s.rules = {recent, unarranged};
         }},
        {R"({"rules":[)" + ruleText(1, R"("recent")") + "," + ruleText(1, R"("recent")") + "]}",
         [&](FerrowSettings& s) {
             s.rules = {recent, duplicate};
         }},
        {R"({"rules":[)" + ruleText(2, "7") + "]}", [](FerrowSettings& s) { s.rules = {}; }},
        {R"({"rules":)" + validRule + "}", keep},
    });
}

TEST(FerrowSettingsReading, OnlyAJSONObjectIsReadable) {
    // Explicit lengths keep the NUL bytes in; built from the literal alone, the braces followed by
    // a NUL would end there and be a valid empty object. The tolerance for overlarge numbers does
    // not extend to bad syntax, so 01e400 and 1e400x still fail.
    const std::vector<std::string> unreadable{
        "",
        " ",
        "[]",
        R"(["showTabs",false])",
        R"("settings")",
        "1",
        "-0.5",
        "null",
        "true",
        "{",
        R"({"showTabs":false)",
        R"({"showTabs":false} trailing)",
        R"({"showTabs":false}{})",
        R"({showTabs:false})",
        R"({'showTabs':false})",
        R"({"showTabs":false,})",
        "/* note */ {}",
        std::string("{}\0", 3),
        std::string("{\"showTabs\":false}\0{\"zzz\":", 23),
        "\xFF\xFE{}",
        std::string("{\0}\0", 4), // UTF-16 little-endian
        std::string("\xFF\xFE{\0}\0", 6),
        R"({"pins":[{"bundleID":"com.example.)"
        "\xC3\x28"
        R"(","name":"Bad"}]})",
        R"({"pins":[{"bundleID":"com.example.)"
        "\xED\xA0\x80"
        R"(","name":"Surrogate"}]})",
        R"({"zzz":")"
        "\x80"
        R"("})",
        "{\"name\":\"tab\there\"}",
        nested(100000),
        "1e400",
        "[1e400]",
        R"({"likelyNextCount":01e400})",
        R"({"likelyNextCount":1e400x})",
        "{\"deep\":" + std::string(100000, '['),
    };
    for (const auto& text : unreadable)
        EXPECT_FALSE(FerrowSettings::fromJSONText(text)) << text.substr(0, 80);
    EXPECT_ANY_THROW(json::array().get<FerrowSettings>());
}

TEST(FerrowSettingsReading, OddButWellFormedDocumentsAreRead) {
    std::string longName(10 * 1024 * 1024, 'n');
    // A UTF-8 byte order mark and JSON's own whitespace are allowed. Deep nesting is no error
    // where the value is ignored anyway: under an unknown key, or as an unreadable entry of pins,
    // after which the next entry is still read.
    expectReads({
        {"\xEF\xBB\xBF{}", keep},
        {" \n\t{ \"showTabs\" :\r\n false } \n", [](FerrowSettings& s) { s.showTabs = false; }},
        {R"({"showTabs":false,"deep":)" + nested(100000) + "}",
         [](FerrowSettings& s) { s.showTabs = false; }},
        {R"({"pins":[)" + nested(100000, "{}") +
             R"(,{"bundleID":"com.apple.Safari","name":"Safari"}]})",
         [](FerrowSettings& s) { s.pins = {safari}; }},
        {R"({"pins":[{"bundleID":"com.apple.Safari","name":")" + longName + R"("}]})",
         [&](FerrowSettings& s) {
             s.pins = {{"com.apple.Safari", longName}};
         }},
        {R"({"pins":[{"bundleID":"\u0000\ud83d\ude00\"","name":"\u00e9"}]})",
         [](FerrowSettings& s) {
             // The escapes decode to one NUL byte, four bytes for the surrogate pair and a quote,
             // six in all; the length is given because the literal would otherwise stop at its
             // first byte.
             s.pins = {{std::string("\0\xF0\x9F\x98\x80\"", 6), "\xC3\xA9"}};
         }},
    });
}

TEST(FerrowSettingsReading, TenMegabytesOfRepeatedAndBrokenEntriesRead) {
    std::string text = R"({"pins":[)";
    std::size_t entries = 0;
    while (text.size() < 10 * 1024 * 1024) {
        // Identifiers repeat after 1000 entries, so most of the text is duplicates, with an
        // unreadable 1 after each.
        auto n = std::to_string(entries++ % 1000);
        text += R"({"bundleID":"com.example.app)" + n + R"(","name":"App )" + n + R"("},1,)";
    }
    // Comes after the duplicates to show that reading goes on to the end. Having no comma behind
    // it, it also closes the array validly.
    text += R"({"bundleID":"com.example.last","name":"Last"}],"switchers":[)";
    for (int i = 0; i < 20000; ++i)
        text += customText + ",";
    text += allWindowsText + "]}";

    auto read = FerrowSettings::fromJSONText(text);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->pins.size(), 1001u);
    EXPECT_EQ(read->pins[999], (AppRef{"com.example.app999", "App 999"}));
    EXPECT_EQ(read->pins.back().bundleID, "com.example.last");
    // 20000 copies of one custom switcher collapse into one; with the stored allWindows and the
    // restored currentApp that makes three.
    ASSERT_EQ(read->switchers.size(), 3u);
    EXPECT_EQ(read->switchers[0], custom);
}

TEST(FerrowSettingsWriting, EveryKeyIsWrittenAndReadsBackEqual) {
    auto unusual = FerrowSettings::defaults();
    unusual.pins = {{std::string("com.example.\0nul", 16), "Quote \" backslash \\ tab \t"},
                    {"com.example.emoji", "\xF0\x9F\x98\x80 \xE2\x80\xA8"}};
    unusual.switchers = {{sampleUUID(9), SwitcherScope::currentApp, std::nullopt}};
    // Adds the missing built-ins first. Reading puts them back as well, so the record could not
    // read back equal without this step.
    unusual = unusual.normalized();
    auto bare = FerrowSettings::defaults();
    // The highest key code and the lowest 64-bit modifier value must pass through the text
    // unchanged.
    bare.switchers.front().shortcut = Shortcut{65535, ModifierSet(INT64_MIN)};

    for (const auto& record : {FerrowSettings::defaults(), largeSettings(), unusual, bare}) {
        ASSERT_EQ(record, record.normalized());
        auto written = json::parse(record.toJSONText());
        std::set<std::string> keys;
        for (const auto& item : written.items())
            keys.insert(item.key());
        EXPECT_EQ(keys, std::set<std::string>(allKeys.begin(), allKeys.end()));
        EXPECT_EQ(FerrowSettings::fromJSONText(record.toJSONText()), record);
    }
    EXPECT_EQ(json::parse(FerrowSettings::defaults().toJSONText())["pins"], json::array());
}

TEST(FerrowSettingsWriting, TextThatIsNotUTF8IsWrittenWithReplacementCharacters) {
    auto settings = FerrowSettings::defaults();
    // The byte E9 starts a multi-byte sequence in UTF-8 that never continues. By default
    // nlohmann's dump() throws on such text, which would keep the whole record from being written
    // because of one name.
    settings.pins = {{"com.example.bad", "Caf\xE9"}};
    std::string text;
    ASSERT_NO_THROW(text = settings.toJSONText());
    auto read = FerrowSettings::fromJSONText(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pins.front().name, "Caf\xEF\xBF\xBD");
}

TEST(FerrowSettingsNormalizing, ReplacesOutOfRangeValuesByTheDefaultAndIsIdempotent) {
    struct Row {
        const char* what;
        std::function<void(FerrowSettings&)> edit;
        std::function<void(FerrowSettings&)> expect;
    };
    // A value outside its choices goes to the default, as in reading: 4 does not become 3. With
    // currentApp stored alone, allWindows is put in front of it at index 0, which gives the
    // default list again.
    const std::vector<Row> rows{
        {"likely-next 4 is not clamped", [](FerrowSettings& s) { s.likelyNextCount = 4; }, keep},
        {"likely-next 0 stays", [](FerrowSettings& s) { s.likelyNextCount = 0; },
         [](FerrowSettings& s) { s.likelyNextCount = 0; }},
        {"tabs per app 6", [](FerrowSettings& s) { s.tabsPerApp = 6; }, keep},
        {"tabs per app 3 stays", [](FerrowSettings& s) { s.tabsPerApp = 3; },
         [](FerrowSettings& s) { s.tabsPerApp = 3; }},
        {"brief visit minimum", [](FerrowSettings& s) { s.briefVisitSeconds = INT64_MIN; }, keep},
        {"both built-ins gone",
         [](FerrowSettings& s) {
             s.switchers = {custom, custom};
         },
         [](FerrowSettings& s) { s.switchers.push_back(custom); }},
        {"current app first",
         [](FerrowSettings& s) { s.switchers = {SwitcherConfig::currentApp()}; }, keep},
        {"duplicate tab apps",
         [](FerrowSettings& s) {
             s.tabApps = {mail, safari, {"com.apple.mail", "Mail 2"}, mail};
         },
         [](FerrowSettings& s) {
             s.tabApps = {mail, safari};
         }},
        {"rules untouched",
         [](FerrowSettings& s) {
             s.rules = {rule(1, std::nullopt), rule(1, std::nullopt)};
             s.rules[0].alwaysNext = s.rules[0].hidden = {safari, safari};
         },
         [](FerrowSettings& s) {
             s.rules = {rule(1, std::nullopt), rule(1, std::nullopt)};
             s.rules[0].alwaysNext = s.rules[0].hidden = {safari, safari};
         }},
    };
    for (const auto& row : rows) {
        auto edited = FerrowSettings::defaults();
        row.edit(edited);
        auto expected = FerrowSettings::defaults();
        row.expect(expected);
        auto once = edited.normalized();
        EXPECT_EQ(once, expected) << row.what;
        EXPECT_EQ(once.normalized(), once) << row.what;
        EXPECT_EQ(FerrowSettings::fromJSONText(once.toJSONText()), once) << row.what;
    }
    // The defaults are what bad values fall back to, so they have to pass the same checks
    // themselves.
    EXPECT_EQ(FerrowSettings::defaults().normalized(), FerrowSettings::defaults());
    EXPECT_EQ(largeSettings().normalized(), largeSettings());
}

TEST(FerrowSettings, ChoicesAreListedInPickerOrder) {
    EXPECT_EQ(FerrowSettings::likelyNextChoices, (std::array<std::int64_t, 4>{0, 1, 2, 3}));
    // The gaps matter: 4 and 6 are refused although they lie between allowed values.
    EXPECT_EQ(FerrowSettings::tabsPerAppChoices, (std::array<std::int64_t, 3>{3, 5, 8}));
    EXPECT_EQ(FerrowSettings::briefVisitChoices, (std::array<std::int64_t, 4>{0, 1, 2, 3}));
}
