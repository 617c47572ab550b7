/*
 * Drives SystemNativeSwitcher through a PrivateAPI whose symbol table holds recording lambdas in
 * place of the window server's functions. A row decides which of the two functions exist and how
 * hot keys 1 and 2 start, and the fixture keeps what was asked and what was set, in order. The
 * parameterised tests compare those records with the row, and the last test turns the private
 * functions off altogether.
 */
#include "Helpers/System/SystemNativeSwitcher.h"

#include "Tests/Helpers/System/FakePlatform.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace ferrow {
namespace {

namespace pf = platform::privatefunctions;

// canControl follows the setter alone. Without a getter, enabled is expected to be true whatever
// the hot keys hold, as in OnlyTheSetter.
struct Row {
    std::string name;
    bool setter;
    bool getter;
    bool hotKey1;
    bool hotKey2;
    bool canControl;
    bool enabled;
    std::vector<std::int32_t> asked; // the hot keys the getter is asked for, in order
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// The window server's symbolic hot keys, with every question and change recorded.
class NativeSwitcherTest : public ::testing::TestWithParam<Row> {
protected:
    // The members already exist when SetUp runs, so the functions are registered after api_ and
    // native_ were built; a lookup made in their constructors would find an empty table.
    void SetUp() override {
        hotKeys_ = {{1, GetParam().hotKey1}, {2, GetParam().hotKey2}};
        if (GetParam().setter)
            symbols_.add("CGSSetSymbolicHotKeyEnabled",
                         pf::CGSSetSymbolicHotKeyEnabled([this](std::int32_t key, bool on) {
                             sets_.emplace_back(key, on);
                             hotKeys_[key] = on;
                             return std::int32_t{0};
                         }));
        if (GetParam().getter)
            symbols_.add("CGSIsSymbolicHotKeyEnabled",
                         pf::CGSIsSymbolicHotKeyEnabled([this](std::int32_t key) {
                             asked_.push_back(key);
                             return hotKeys_[key];
                         }));
    }

    testing::FakeSymbols symbols_;
    PrivateAPI api_{symbols_, true};
    SystemNativeSwitcher native_{api_};
    std::map<std::int32_t, bool> hotKeys_;
    std::vector<std::int32_t> asked_;
    std::vector<std::pair<std::int32_t, bool>> sets_;
};

TEST_P(NativeSwitcherTest, ReadsTheHotKeysAsTheFunctionsAllow) {
    EXPECT_EQ(native_.canControl(), GetParam().canControl);
    EXPECT_EQ(native_.isNativeSwitcherEnabled(), GetParam().enabled);
    // Compared after both calls above, so canControl must answer without asking for a hot key.
    EXPECT_EQ(asked_, GetParam().asked);
    EXPECT_TRUE(sets_.empty());
}

TEST_P(NativeSwitcherTest, SetsHotKeyOneThenTwoWheneverTheSetterExists) {
    native_.setNativeSwitcherEnabled(false);
    native_.setNativeSwitcherEnabled(true);
    using Sets = std::vector<std::pair<std::int32_t, bool>>;
    // Both keys are written on each call, even when a key already has the value: BothOff still
    // records {1, false} and {2, false}. Without the setter the calls do nothing.
    const Sets expected =
        GetParam().setter ? Sets{{1, false}, {2, false}, {1, true}, {2, true}} : Sets{};
    EXPECT_EQ(sets_, expected);
    // Setting must not read the current state first.
    EXPECT_TRUE(asked_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NativeSwitcherTest,
    ::testing::Values(Row{"BothOn", true, true, true, true, true, true, {1, 2}},
                      // Hot key 2 is not asked once hot key 1 is off.
                      Row{"OneOff", true, true, false, true, true, false, {1}},
                      Row{"TwoOff", true, true, true, false, true, false, {1, 2}},
                      Row{"BothOff", true, true, false, false, true, false, {1}},
                      Row{"OnlyTheSetter", true, false, false, false, false, true, {}},
                      Row{"OnlyTheGetter", false, true, false, true, false, false, {1}},
                      Row{"Neither", false, false, false, false, false, true, {}}),
    [](const auto& info) { return info.param.name; });

TEST(NativeSwitcherWithoutPrivateFunctionsTest, ReadsAsOnAndLooksNothingUp) {
    testing::FakeSymbols symbols;
    // The getter is present here, so the reading of true must come from the flag given to
    // PrivateAPI and not from an absent function.
    symbols.add("CGSIsSymbolicHotKeyEnabled", pf::CGSIsSymbolicHotKeyEnabled([](std::int32_t) {
                    ADD_FAILURE() << "asked with the private functions turned off";
                    return false;
                }));
    PrivateAPI api(symbols, false);
    SystemNativeSwitcher native(api);
    EXPECT_FALSE(native.canControl());
    EXPECT_TRUE(native.isNativeSwitcherEnabled());
    native.setNativeSwitcherEnabled(false);
    EXPECT_EQ(symbols.lookups(), 0);
}

} // namespace
} // namespace ferrow
