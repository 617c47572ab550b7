/*
 * Checks which private system functions PrivateAPI offers when the test decides what the symbol
 * source holds. A single table, members(), ties a symbol name to a presence check and to a
 * callable of the right signature; allSymbols() turns it into the contents of the fake, and the
 * tests walk the same table to compare. The cases cover the switched-off object, one name missing
 * at a time, symbols of an unusable type, and how often a name is looked up.
 */
#include "Helpers/System/PrivateAPI.h"
#include "Tests/Helpers/System/FakePlatform.h"

#include <gtest/gtest.h>

using namespace ferrow;
using ferrow::testing::FakeSymbols;
namespace pf = ferrow::platform::privatefunctions;

namespace {

struct Member {
    std::string name;
    std::function<bool(const PrivateAPI&)> isPresent;
    // The lambdas below are wrapped in their pf type before they get here, because std::any keeps
    // the exact type: a bare lambda would be stored under its closure type and not match.
    std::any symbol; // of the right signature
};

// The order counts: the last test takes _AXUIElementGetWindow by its index, 5, so a row put in
// before it shifts that index.
std::vector<Member> members() {
    return {
        {"CGSMainConnectionID", [](auto& api) { return api.mainConnectionID().has_value(); },
         pf::CGSMainConnectionID([] { return 1; })},
        {"CGSCopyManagedDisplaySpaces",
         [](auto& api) { return api.copyManagedDisplaySpaces().has_value(); },
         pf::CGSCopyManagedDisplaySpaces([](std::int32_t) { return std::nullopt; })},
        {"CGSCopyWindowsWithOptionsAndTags",
         [](auto& api) { return api.copyWindowsWithOptionsAndTags().has_value(); },
         pf::CGSCopyWindowsWithOptionsAndTags(
             [](std::int32_t, std::uint32_t, const platform::cf::Value&, std::uint32_t,
                std::uint64_t*, std::uint64_t*) { return std::nullopt; })},
        {"CGSSetSymbolicHotKeyEnabled",
         [](auto& api) { return api.setSymbolicHotKeyEnabled().has_value(); },
         pf::CGSSetSymbolicHotKeyEnabled([](std::int32_t, bool) { return 0; })},
        {"CGSIsSymbolicHotKeyEnabled",
         [](auto& api) { return api.isSymbolicHotKeyEnabled().has_value(); },
         pf::CGSIsSymbolicHotKeyEnabled([](std::int32_t) { return true; })},
        {"_AXUIElementGetWindow", [](auto& api) { return api.windowID().has_value(); },
         pf::AXUIElementGetWindow([](const platform::ax::AXUIElement&, std::uint32_t*) {
             return platform::ax::AXError::success;
         })},
        {"_AXUIElementCreateWithRemoteToken",
         [](auto& api) { return api.elementWithRemoteToken().has_value(); },
         pf::AXUIElementCreateWithRemoteToken([](const platform::Bytes&) { return std::nullopt; })},
        {"GetProcessForPID", [](auto& api) { return api.processForPID().has_value(); },
         pf::GetProcessForPID([](std::int32_t, pf::ProcessSerialNumber*) { return 0; })},
        {"_SLPSSetFrontProcessWithOptions",
         [](auto& api) { return api.setFrontProcess().has_value(); },
         pf::SLPSSetFrontProcessWithOptions(
             [](const pf::ProcessSerialNumber*, std::uint32_t, std::uint32_t) { return 0; })},
        {"SLPSPostEventRecordTo", [](auto& api) { return api.postEventRecord().has_value(); },
         pf::SLPSPostEventRecordTo(
             [](const pf::ProcessSerialNumber*, const platform::Bytes&) { return 0; })},
    };
}

std::map<std::string, std::any, std::less<>> allSymbols() {
    std::map<std::string, std::any, std::less<>> symbols;
    for (const auto& member : members())
        symbols[member.name] = member.symbol;
    return symbols;
}

} // namespace

TEST(PrivateAPI, TurnedOffLooksNothingUpAndHasNoMember) {
    FakeSymbols symbols(allSymbols());
    // Every symbol is available here, so a member can be absent only because of the false.
    PrivateAPI api(symbols, false);
    for (const auto& member : members()) {
        EXPECT_FALSE(member.isPresent(api)) << member.name;
    }
    // Counted after the presence checks, so that a lookup put off until first use would show up as
    // well.
    EXPECT_EQ(symbols.lookups(), 0);
    EXPECT_EQ(PrivateAPI::nativeSwitcherHotKeys, (std::array<std::int32_t, 2>{1, 2}));
}

class PrivateAPIMissingName : public ::testing::TestWithParam<std::string> {};

TEST_P(PrivateAPIMissingName, IsAbsentWhileTheOthersAreFoundUnderTheirExactNames) {
    FakeSymbols symbols(allSymbols());
    symbols.remove(GetParam());
    PrivateAPI api(symbols, true);
    for (const auto& member : members()) {
        // With GetProcessForPID removed, for example, its row must report false and the other nine
        // true, which also catches a member that looks under another member's name.
        EXPECT_EQ(member.isPresent(api), member.name != GetParam()) << member.name;
        EXPECT_EQ(symbols.lookups(member.name), 1) << member.name;
    }
}

// The lambda runs at once, and ValuesIn copies the names, so the local vector may go when it
// returns.
INSTANTIATE_TEST_SUITE_P(EachFunction, PrivateAPIMissingName, [] {
    std::vector<std::string> names;
    for (const auto& member : members())
        names.push_back(member.name);
    return ::testing::ValuesIn(names);
}());

TEST(PrivateAPI, ASymbolThatCannotBeCalledThroughItsSignatureIsMissing) {
    struct Row {
        std::string label;
        std::any symbol;
    };
    // The name is right in all rows, so only the content can make the member missing. The last row
    // even has the right type but holds nothing to call.
    for (const auto& row : std::vector<Row>{
             {"another result type", std::function<std::int64_t()>([] { return 1; })},
             {"a raw function pointer", +[]() -> std::int32_t { return 1; }},
             {"not a function", std::int32_t{1}},
             {"an empty function", pf::CGSMainConnectionID()},
         }) {
        FakeSymbols symbols({{"CGSMainConnectionID", row.symbol}});
        PrivateAPI api(symbols, true);
        EXPECT_FALSE(api.mainConnectionID().has_value()) << row.label;
    }
}

TEST(PrivateAPI, EachMemberIsLookedUpOnceFoundOrNot) {
    FakeSymbols symbols({{"CGSMainConnectionID", pf::CGSMainConnectionID([] { return 42; })}});
    PrivateAPI api(symbols, true);
    ASSERT_TRUE(api.mainConnectionID());
    EXPECT_FALSE(api.windowID());
    // A function that appears later stays missing.
    symbols.add("_AXUIElementGetWindow", members()[5].symbol);
    // The value 42 shows that the callable handed out is the one from the symbol source.
    EXPECT_EQ((*api.mainConnectionID())(), 42);
    EXPECT_FALSE(api.windowID());
    EXPECT_EQ(symbols.lookups("CGSMainConnectionID"), 1);
    EXPECT_EQ(symbols.lookups("_AXUIElementGetWindow"), 1);
    // Two in total: the eight members that nobody asked for were not looked up, so lookups happen
    // on first use and not in the constructor.
    EXPECT_EQ(symbols.lookups(), 2);
}
