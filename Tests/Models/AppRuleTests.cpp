/*
 * Checks one app rule as a sentence and as JSON. Each table starts from a complete default, either
 * a rule built in code or a stored JSON object, and lets a row make its change before the summary
 * or the reader sees it. Reading is all or nothing: a part that cannot be read costs the whole
 * rule, apart from unknown keys, which are ignored, and the arrangement, which may be absent or
 * null. Round trips show that fields come back unchanged, even in combinations that make little
 * sense.
 */
#include "Models/AppRule.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace ferrow;
using nlohmann::json;

namespace {

const AppRef safari{"com.apple.Safari", "Safari"};
const AppRef mail{"com.apple.mail", "Mail"};
const AppRef notes{"com.apple.Notes", "Notes"};
const AppRef music{"com.apple.Music", "Music"};
const AppRef tv{"com.apple.TV", "TV"};

// The id is fixed so that two rules built here can compare equal. The edit runs last and may
// overwrite anything set before it.
AppRule ruleFor(const AppRef& app, const std::function<void(AppRule&)>& edit = {}) {
    AppRule rule;
    rule.id = *platform::UUID::fromString("0A0B0C0D-1111-4222-8333-444455556666");
    rule.app = app;
    if (edit)
        edit(rule);
    return rule;
}

// A complete stored rule; each row of the reading table changes one part of it.
json storedRule() {
    // Parsed anew on each call, so an edit made by one table row cannot reach the next.
    return json::parse(R"({
        "id": "0a0b0c0d-1111-4222-8333-444455556666",
        "app": {"bundleID": "com.apple.Terminal", "name": "Terminal"},
        "arrange": "recent",
        "alwaysNext": [{"bundleID": "com.apple.Safari", "name": "Safari"}],
        "tabsFirst": true,
        "hidden": [],
        "isEnabled": false
    })");
}

} // namespace

TEST(AppRule, SummaryNamesEachSettingInItsFixedOrder) {
    struct Row {
        // Starts from a rule that changes nothing. One next app reads as "always second", two or
        // more as "always next"; switching the rule off does not show in the summary.
        std::function<void(AppRule&)> edit;
        std::string expected;
    };
    const std::vector<Row> rows{
        {[](AppRule&) {}, "Changes nothing yet"},
        {[](AppRule& r) { r.isEnabled = false; }, "Changes nothing yet"},
        {[](AppRule& r) { r.alwaysNext = {safari}; }, "Safari always second"},
        {[](AppRule& r) {
             r.alwaysNext = {mail, notes, safari};
         },
         "Mail, Notes, Safari always next"},
        {[](AppRule& r) {
             r.hidden = {music, tv};
         },
         "Hides Music, TV"},
        {[](AppRule& r) { r.arrange = ArrangeMode::mostUsed; }, "Arranged: Most used"},
        {[](AppRule& r) { r.arrange = ArrangeMode::adaptive; }, "Arranged: Adaptive"},
        {[](AppRule& r) { r.tabsFirst = true; }, "Its tabs come first"},
        {[](AppRule& r) {
             r.tabsFirst = true;
             r.alwaysNext = {mail, notes};
             r.arrange = ArrangeMode::recent;
         },
         "Its tabs come first \u00B7 Mail, Notes always next \u00B7 Arranged: Recent"},
        {[](AppRule& r) {
             // Set in the reverse of the order in which they are printed: tabs, next apps,
             // arrangement, hidden apps. The text must not follow the assignments.
             r.hidden = {tv};
             r.arrange = ArrangeMode::recent;
             r.alwaysNext = {mail};
             r.tabsFirst = true;
         },
         "Its tabs come first \u00B7 Mail always second \u00B7 Arranged: Recent \u00B7 Hides TV"},
        // Names as stored, never bundle identifiers, even when a name is empty.
        {[](AppRule& r) {
             r.hidden = {{"com.example.unnamed", ""}, music};
         },
         "Hides , Music"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ruleFor(mail, row.edit).summary(), row.expected);
}

TEST(AppRule, RoundTripLeavesOutAnAbsentArrangement) {
    const std::vector<AppRule> rules{
        ruleFor(safari),
        ruleFor(safari,
                [](AppRule& r) {
                    r.arrange = ArrangeMode::mostUsed;
                    r.alwaysNext = {mail, notes};
                    r.hidden = {music};
                    r.tabsFirst = true;
                    r.isEnabled = false;
                }),
        // The record enforces no relation between its fields.
        ruleFor(safari,
                [](AppRule& r) {
                    // Both lists get the same app twice; duplicates and an app that is both next
                    // and hidden must survive the round trip.
                    r.alwaysNext = r.hidden = {safari, safari};
                }),
    };
    for (const auto& rule : rules) {
        json written = rule;
        // An unset arrangement leaves its key out instead of writing null, though the reader
        // accepts both.
        EXPECT_EQ(written.contains("arrange"), rule.arrange.has_value()) << written.dump();
        EXPECT_EQ(written["id"], "0A0B0C0D-1111-4222-8333-444455556666");
        EXPECT_EQ(written.get<AppRule>(), rule) << written.dump();
    }
}

TEST(AppRule, ReadingFailsTheWholeRuleForAnyUnreadablePart) {
    struct Row {
        const char* what;
        std::function<void(json&)> edit;
        // Whether the rule as a whole can be read. An arrangement that is missing means none, but
        // a word that names no case fails, so a damaged value is not mistaken for no choice.
        bool reads;
    };
    const std::vector<Row> rows{
        {"complete", [](json&) {}, true},
        {"arrangement absent", [](json& j) { j.erase("arrange"); }, true},
        {"arrangement null", [](json& j) { j["arrange"] = nullptr; }, true},
        {"unknown keys", [](json& j) { j["colour"] = "red"; }, true},
        {"empty lists", [](json& j) { j["alwaysNext"] = json::array(); }, true},
        {"arrangement names no case", [](json& j) { j["arrange"] = "sometimes"; }, false},
        {"arrangement capitalised", [](json& j) { j["arrange"] = "Recent"; }, false},
        {"arrangement not a string", [](json& j) { j["arrange"] = 1; }, false},
        {"isEnabled missing", [](json& j) { j.erase("isEnabled"); }, false},
        {"isEnabled a number", [](json& j) { j["isEnabled"] = 1; }, false},
        {"tabsFirst missing", [](json& j) { j.erase("tabsFirst"); }, false},
        {"tabsFirst a string", [](json& j) { j["tabsFirst"] = "true"; }, false},
        {"id missing", [](json& j) { j.erase("id"); }, false},
        {"id in braces", [](json& j) { j["id"] = "{0a0b0c0d-1111-4222-8333-444455556666}"; },
         false},
        {"app missing", [](json& j) { j.erase("app"); }, false},
        {"app without name", [](json& j) { j["app"].erase("name"); }, false},
        {"app name a number", [](json& j) { j["app"]["name"] = 7; }, false},
        {"alwaysNext missing", [](json& j) { j.erase("alwaysNext"); }, false},
        {"alwaysNext null", [](json& j) { j["alwaysNext"] = nullptr; }, false},
        {"alwaysNext an object", [](json& j) { j["alwaysNext"] = j["app"]; }, false},
        {"hidden missing", [](json& j) { j.erase("hidden"); }, false},
        {"one malformed hidden app",
         [](json& j) {
             // The first app is complete and the second lacks its name. The good entry is not kept
             // on its own: the rule fails.
             j["hidden"] = json::parse(R"([{"bundleID":"a","name":"A"},{"bundleID":"b"}])");
         },
         false},
        {"one malformed next app", [](json& j) { j["alwaysNext"].push_back("Mail"); }, false},
    };
    for (const auto& row : rows) {
        auto stored = storedRule();
        row.edit(stored);
        EXPECT_EQ(AppRule::fromJSON(stored).has_value(), row.reads) << row.what;
    }
    // Something other than an object gives an empty result and no exception.
    EXPECT_FALSE(AppRule::fromJSON(json::array()));
    // The literal becomes a JSON string holding the word; it is not parsed as JSON text.
    EXPECT_FALSE(AppRule::fromJSON("rule"));
}

TEST(AppRule, StoredRuleIsTakenUnchanged) {
    auto rule = AppRule::fromJSON(storedRule());
    ASSERT_TRUE(rule);
    // Stored in lower case and printed in upper case: the text is parsed into a UUID, so its
    // letter case is not kept.
    EXPECT_EQ(rule->id.uuidString(), "0A0B0C0D-1111-4222-8333-444455556666");
    EXPECT_EQ(rule->app, (AppRef{"com.apple.Terminal", "Terminal"}));
    EXPECT_EQ(rule->arrange, ArrangeMode::recent);
    EXPECT_EQ(rule->alwaysNext, std::vector<AppRef>{safari});
    EXPECT_TRUE(rule->tabsFirst);
    EXPECT_TRUE(rule->hidden.empty());
    EXPECT_FALSE(rule->isEnabled);
}

TEST(AppRef, SameBundleWithAnotherNameIsUnequalButSharesItsIdentity) {
    AppRef renamed{"com.apple.Safari", "Safari Technology Preview"};
    EXPECT_NE(safari, renamed);
    // Only the bundle identifier forms the identity, so matching by id() still finds an app after
    // its name changed, where == would not.
    EXPECT_EQ(safari.id(), renamed.id());
    for (const char* text : {R"({"bundleID":"a"})", R"({"name":"A"})",
                             R"({"bundleID":1,"name":"A"})", R"(["a","A"])", "null"})
        EXPECT_FALSE(AppRef::fromJSON(json::parse(text))) << text;
}
