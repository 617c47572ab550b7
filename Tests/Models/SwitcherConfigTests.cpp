#include "Models/KeyCode.h"
#include "Models/ModifierSet.h"
#include "Models/Shortcut.h"
#include "Models/SwitcherConfig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

using namespace ferrow;
using nlohmann::json;

namespace {

const ModifierSet command = ModifierSet::command;
const ModifierSet control = ModifierSet::control;
const ModifierSet option = ModifierSet::option;
const ModifierSet shift = ModifierSet::shift;

const char* const allWindowsText = "00000000-0000-4000-8000-000000000001";

std::string switcherWithID(const std::string& id) {
    return R"({"id":)" + id + R"(,"scope":"allWindows"})";
}

} // namespace

TEST(ModifierSet, MembersHaveTheSharedBitValues) {
    EXPECT_EQ(control.rawValue, 1);
    EXPECT_EQ(option.rawValue, 2);
    EXPECT_EQ(shift.rawValue, 4);
    EXPECT_EQ(command.rawValue, 8);
    EXPECT_EQ((ModifierSet{command, control}).rawValue, 9);
    EXPECT_TRUE(ModifierSet{}.isEmpty());
}

TEST(ModifierSet, SetAlgebraKeepsBitsBeyondTheMembers) {
    const ModifierSet commandShift{command, shift};
    const ModifierSet stray(24); // command plus bit 16, which belongs to no member
    struct Row {
        const char* what;
        ModifierSet result;
        std::int64_t expected;
    };
    const std::vector<Row> rows{
        {"union", commandShift | option, 14},
        {"intersection", commandShift & ModifierSet{shift, control}, 4},
        {"symmetric difference", commandShift ^ ModifierSet{shift, control}, 9},
        {"subtraction", commandShift - shift, 8},
        {"subtraction of an absent member", command - shift, 8},
        {"stray bit kept by union", stray | shift, 28},
        {"stray bit kept by subtraction", stray - command, 16},
        {"negative raw value", ModifierSet(-1) - command, -9},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.result.rawValue, row.expected) << row.what;

    EXPECT_NE(stray, command);
    EXPECT_TRUE(stray.contains(command));
    EXPECT_TRUE(command.isSubset(stray));
    EXPECT_FALSE(stray.isSubset(command));
    EXPECT_TRUE(command.isDisjoint(ModifierSet{shift, option}));
    EXPECT_FALSE(commandShift.isDisjoint(shift));
    EXPECT_TRUE(commandShift.contains(ModifierSet{}));

    ModifierSet edited{control};
    edited.insert(ModifierSet{command, shift});
    edited.remove(control);
    EXPECT_EQ(edited, commandShift);
    EXPECT_EQ((std::unordered_set<ModifierSet>{ModifierSet(8), command, ModifierSet(24)}).size(),
              2u);
}

TEST(Shortcut, ReadingIsStrictAboutKeysTypesAndRanges) {
    struct Row {
        const char* text;
        std::optional<Shortcut> expected;
    };
    const std::vector<Row> rows{
        {R"({"keyCode":48,"modifiers":8})", Shortcut{48, command}},
        {R"({"keyCode":0,"modifiers":0})", Shortcut{0, {}}},
        {R"({"keyCode":65535,"modifiers":9})", Shortcut{65535, {command, control}}},
        {R"({"keyCode":65536,"modifiers":8})", std::nullopt},
        {R"({"keyCode":-1,"modifiers":8})", std::nullopt},
        {R"({"keyCode":4294967344,"modifiers":8})", std::nullopt},
        {R"({"keyCode":48})", std::nullopt},
        {R"({"modifiers":8})", std::nullopt},
        {R"({"keyCode":null,"modifiers":8})", std::nullopt},
        {R"({"keyCode":"48","modifiers":8})", std::nullopt},
        {R"({"keyCode":true,"modifiers":8})", std::nullopt},
        {R"({"keyCode":48.5,"modifiers":8})", std::nullopt},
        {R"({"keyCode":48,"modifiers":"8"})", std::nullopt},
        {R"({"keyCode":48,"modifiers":false})", std::nullopt},
        {R"({"keyCode":48,"modifiers":[8]})", std::nullopt},
        {R"([48,8])", std::nullopt},
        {R"("Cmd-Tab")", std::nullopt},
        {R"({"keyCode":48,"modifiers":8,"label":"Tab"})", Shortcut{48, command}},
        // Integral numbers count whatever their written form, as long as nothing was rounded.
        {R"({"keyCode":48.0,"modifiers":8e0})", Shortcut{48, command}},
        {R"({"keyCode":4.8e1,"modifiers":-0.0})", Shortcut{48, {}}},
        {R"({"keyCode":1e3,"modifiers":8})", Shortcut{1000, command}},
        {R"({"keyCode":48,"modifiers":-1})", Shortcut{48, ModifierSet(-1)}},
        {R"({"keyCode":48,"modifiers":9223372036854775807})", Shortcut{48, ModifierSet(INT64_MAX)}},
        {R"({"keyCode":48,"modifiers":-9223372036854775808})",
         Shortcut{48, ModifierSet(INT64_MIN)}},
        {R"({"keyCode":48,"modifiers":9223372036854775808})", std::nullopt},
        {R"({"keyCode":48,"modifiers":-9223372036854775809})", std::nullopt},
        {R"({"keyCode":48,"modifiers":18446744073709551616})", std::nullopt},
        {R"({"keyCode":48,"modifiers":1e19})", std::nullopt},
        {R"({"keyCode":48,"modifiers":9007199254740991.0})",
         Shortcut{48, ModifierSet(9007199254740991)}},
        {R"({"keyCode":48,"modifiers":9007199254740992.0})", std::nullopt},
        {R"({"keyCode":48,"modifiers":-9007199254740993.0})", std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Shortcut::fromJSON(json::parse(row.text)), row.expected) << row.text;
        if (!row.expected) {
            EXPECT_ANY_THROW(json::parse(row.text).get<Shortcut>()) << row.text;
        }
    }
}

TEST(Shortcut, StrayModifierBitsSurviveARoundTrip) {
    Shortcut shortcut{50, ModifierSet(24)};
    json written = shortcut;
    EXPECT_EQ(written, json::parse(R"({"keyCode":50,"modifiers":24})"));
    EXPECT_EQ(written.get<Shortcut>(), shortcut);
    EXPECT_NE(written.get<Shortcut>(), (Shortcut{50, command}));
}

TEST(SwitcherConfig, BuiltInsAreCommandTabAndCommandBacktickInThatOrder) {
    const auto& builtIns = SwitcherConfig::defaults();
    ASSERT_EQ(builtIns.size(), 2u);
    EXPECT_EQ(builtIns[0].id.uuidString(), allWindowsText);
    EXPECT_EQ(builtIns[0].scope, SwitcherScope::allWindows);
    EXPECT_EQ(builtIns[0].shortcut, (Shortcut{48, command}));
    EXPECT_EQ(builtIns[1].id.uuidString(), "00000000-0000-4000-8000-000000000002");
    EXPECT_EQ(builtIns[1].scope, SwitcherScope::currentApp);
    EXPECT_EQ(builtIns[1].shortcut, (Shortcut{50, command}));
    EXPECT_EQ(builtIns[0], SwitcherConfig::allWindows());
    EXPECT_EQ(builtIns[1].id, SwitcherConfig::currentAppID());

    json written = builtIns;
    EXPECT_EQ(written[0], json::parse(R"({"id":"00000000-0000-4000-8000-000000000001",
        "scope":"allWindows","shortcut":{"keyCode":48,"modifiers":8}})"));
    EXPECT_EQ(written.get<std::vector<SwitcherConfig>>(), builtIns);
}

TEST(SwitcherConfig, WritingLeavesOutAnAbsentShortcutAndUsesUpperCaseIDs) {
    SwitcherConfig config{*platform::UUID::fromString("abcdef01-2345-4789-8abc-def012345678"),
                          SwitcherScope::currentSpace, std::nullopt};
    json written = config;
    EXPECT_EQ(written, json::parse(R"({"id":"ABCDEF01-2345-4789-8ABC-DEF012345678",
        "scope":"currentSpace"})"));
    EXPECT_EQ(SwitcherConfig::fromJSON(written), config);
}

TEST(SwitcherConfig, ReadingIsStrictExceptForAnAbsentOrNullShortcut) {
    const auto builtIn = SwitcherConfig::allWindows();
    auto withoutShortcut = builtIn;
    withoutShortcut.shortcut.reset();
    struct Row {
        std::string text;
        std::optional<SwitcherConfig> expected;
    };
    const std::vector<Row> rows{
        {R"({"id":"00000000-0000-4000-8000-000000000001","scope":"allWindows",
             "shortcut":{"keyCode":48,"modifiers":8},"name":"ignored"})",
         builtIn},
        {switcherWithID(R"("00000000-0000-4000-8000-000000000001")"), withoutShortcut},
        {R"({"id":"00000000-0000-4000-8000-000000000001","scope":"allWindows","shortcut":null})",
         withoutShortcut},
        {R"({"id":"00000000-0000-4000-8000-000000000001","scope":"everything"})", std::nullopt},
        {R"({"id":"00000000-0000-4000-8000-000000000001","scope":"AllWindows"})", std::nullopt},
        {R"({"id":"00000000-0000-4000-8000-000000000001"})", std::nullopt},
        {R"({"scope":"allWindows"})", std::nullopt},
        {R"({"id":null,"scope":"allWindows"})", std::nullopt},
        {R"({"id":"00000000-0000-4000-8000-000000000001","scope":"allWindows",
             "shortcut":{"keyCode":70000,"modifiers":8}})",
         std::nullopt},
        {R"({"id":"00000000-0000-4000-8000-000000000001","scope":"allWindows",
             "shortcut":{"keyCode":48}})",
         std::nullopt},
        {R"({"id":"00000000-0000-4000-8000-000000000001","scope":"allWindows","shortcut":{}})",
         std::nullopt},
        {R"({"id":"00000000-0000-4000-8000-000000000001","scope":"allWindows","shortcut":false})",
         std::nullopt},
        {R"({"id":"00000000-0000-4000-8000-000000000001","scope":"allWindows","shortcut":"⌘⇥"})",
         std::nullopt},
        {R"(["00000000-0000-4000-8000-000000000001","allWindows"])", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SwitcherConfig::fromJSON(json::parse(row.text)), row.expected) << row.text;
}

TEST(SwitcherConfig, OnlyTheHyphenatedUUIDFormReadsInEitherCase) {
    struct Row {
        std::string id;
        bool reads;
    };
    const std::vector<Row> rows{
        {R"("00000000-0000-4000-8000-000000000001")", true},
        {R"("abcdef01-2345-4789-8abc-def012345678")", true},
        {R"("AbCdEf01-2345-4789-8aBc-DeF012345678")", true},
        {R"("{00000000-0000-4000-8000-000000000001}")", false},
        {R"("urn:uuid:00000000-0000-4000-8000-000000000001")", false},
        {R"("00000000000040008000000000000001")", false},
        {R"(" 00000000-0000-4000-8000-000000000001")", false},
        {R"("00000000-0000-4000-8000-000000000001 ")", false},
        {R"("00000000-0000-4000-8000-00000000001")", false},
        {R"("00000000-0000-4000-8000-0000000000001")", false},
        {R"("000000000-000-4000-8000-000000000001")", false},
        {R"("0000000g-0000-4000-8000-000000000001")", false},
        {R"("00000000-0000-4000-8000+000000000001")", false},
        {R"("")", false},
        {"1", false},
        {R"({"uuid":"00000000-0000-4000-8000-000000000001"})", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SwitcherConfig::fromJSON(json::parse(switcherWithID(row.id))).has_value(),
                  row.reads)
            << row.id;
}

TEST(KeyCode, DigitsFollowTheKeyboardNotNumericOrder) {
    const std::vector<std::uint16_t> expected{18, 19, 20, 21, 23, 22, 26, 28, 25};
    EXPECT_EQ(std::vector<std::uint16_t>(KeyCode::digits.begin(), KeyCode::digits.end()), expected);
    EXPECT_EQ(KeyCode::digits[4], 23) << "key 5";
    EXPECT_EQ(KeyCode::digits[5], 22) << "key 6";
}
