/*
 * Checks that the on/off state of symbolic hot keys lives in one small JSON file, first through
 * SymbolicHotKeyState alone and then through the simulated desktop's setter and getter. A key with
 * no readable entry counts as on, and setEnabled returns a value that is true on failure, so
 * ASSERT_FALSE marks success. The desktop tests inherit file_ and state_, which lets state_ play a
 * second process on the desktop's file.
 */
#include "SimulatedDesktop/SymbolicHotKeyState.h"

#include "Tests/Support/SimulatedDesktopHarness.h"
#include "Tests/Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <any>
#include <cstdlib>
#include <fstream>

namespace ferrow::platform::simulated {
namespace {

namespace pf = privatefunctions;

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

class SymbolicHotKeyStateTest : public ::testing::Test {
protected:
    ferrow::testing::TemporaryDirectory directory_;
    // Members are initialised in declaration order: the folder must exist before the path is
    // formed from it, and the path before state_ takes it.
    std::filesystem::path file_ = directory_ / "hot-keys.json";
    SymbolicHotKeyState state_{file_};
};

TEST_F(SymbolicHotKeyStateTest, EveryHotKeyIsOnWhileTheFileIsMissing) {
    EXPECT_TRUE(state_.isEnabled(1));
    EXPECT_TRUE(state_.isEnabled(2));
    EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(SymbolicHotKeyStateTest, AChangeKeepsTheOtherHotKeysAndIsSeenByAnotherReader) {
    ASSERT_FALSE(state_.setEnabled(1, false));
    ASSERT_FALSE(state_.setEnabled(2, false));
    ASSERT_FALSE(state_.setEnabled(1, true));

    // A second object can know only what reached the file. Key 1, switched back on, stays in it as
    // an explicit true, while key 3 was never written and so reads as on.
    const SymbolicHotKeyState other(file_);
    EXPECT_TRUE(other.isEnabled(1));
    EXPECT_FALSE(other.isEnabled(2));
    EXPECT_TRUE(other.isEnabled(3));
    EXPECT_EQ(contents(file_), "{\"1\":true,\"2\":false}\n");
}

TEST_F(SymbolicHotKeyStateTest, ADamagedFileReadsAsOnAndIsReplacedByTheNextChange) {
    for (const char* damage : {"", "not json", "[false]", "{\"1\": \"off\"}", "{\"x\": false}",
                               "{\"99999999999\": false}", "{\"1\": false"}) {
        std::ofstream(file_) << damage;
        EXPECT_TRUE(state_.isEnabled(1)) << damage;
        ASSERT_FALSE(state_.setEnabled(2, false)) << damage;
        // One bad entry discards the whole file: after {"1": "off"} only key 2, just set, remains.
        EXPECT_EQ(contents(file_), "{\"2\":false}\n") << damage;
    }
}

TEST_F(SymbolicHotKeyStateTest, AFileThatCannotBeWrittenIsAnError) {
    const SymbolicHotKeyState nowhere(directory_ / "missing" / "hot-keys.json");
    EXPECT_TRUE(nowhere.setEnabled(1, false));
    EXPECT_TRUE(nowhere.isEnabled(1));
}

// The desktop's private functions, with or without a state file.
class SimulatedHotKeysTest : public SymbolicHotKeyStateTest {
protected:
    // any_cast throws unless the symbol is stored with exactly this function type.
    static pf::CGSSetSymbolicHotKeyEnabled setter(SimulatedDesktop& desktop) {
        return std::any_cast<pf::CGSSetSymbolicHotKeyEnabled>(
            desktop.symbols().lookup("CGSSetSymbolicHotKeyEnabled"));
    }
    static pf::CGSIsSymbolicHotKeyEnabled getter(SimulatedDesktop& desktop) {
        return std::any_cast<pf::CGSIsSymbolicHotKeyEnabled>(
            desktop.symbols().lookup("CGSIsSymbolicHotKeyEnabled"));
    }
};

TEST_F(SimulatedHotKeysTest, WithoutAStateFileTheDesktopKeepsThemItself) {
    ferrow::testing::SimulatedDesktopHarness harness;
    EXPECT_TRUE(getter(harness.desktop)(1));
    EXPECT_EQ(setter(harness.desktop)(1, false), 0);
    EXPECT_FALSE(getter(harness.desktop)(1));
    EXPECT_TRUE(getter(harness.desktop)(2));
    EXPECT_EQ(harness.desktop.log().count("CGSIsSymbolicHotKeyEnabled", "1"), 2u);
    EXPECT_EQ(harness.desktop.log().count("CGSSetSymbolicHotKeyEnabled", "1"), 1u);
}

TEST_F(SimulatedHotKeysTest, AStateFileGivenToTheDesktopIsWhereTheyLive) {
    ferrow::testing::SimulatedDesktopHarness harness;
    harness.desktop.symbols().keepSymbolicHotKeysIn(file_);
    auto set = setter(harness.desktop);
    EXPECT_EQ(set(2, false), 0);
    EXPECT_FALSE(state_.isEnabled(2));

    ASSERT_FALSE(state_.setEnabled(2, true)); // another process turns it back on
    // The getter must look in the file again; a remembered false from the set above would fail
    // here.
    EXPECT_TRUE(getter(harness.desktop)(2));
}

TEST_F(SimulatedHotKeysTest, TheEnvironmentCanNameTheStateFile) {
    ::setenv(SymbolicHotKeyState::environmentVariable, file_.c_str(), 1);
    ferrow::testing::SimulatedDesktopHarness harness;
    ::unsetenv(SymbolicHotKeyState::environmentVariable);
    // The variable is already gone, so the path must have been taken while the harness was
    // constructed.
    EXPECT_EQ(setter(harness.desktop)(1, false), 0);
    EXPECT_FALSE(state_.isEnabled(1));
}

TEST_F(SimulatedHotKeysTest, AStateFileThatCannotBeWrittenFailsTheSetter) {
    ferrow::testing::SimulatedDesktopHarness harness;
    harness.desktop.symbols().keepSymbolicHotKeysIn(directory_ / "missing" / "hot-keys.json");
    EXPECT_NE(setter(harness.desktop)(1, false), 0);
    // A change that failed to reach the file must not linger in memory.
    EXPECT_TRUE(getter(harness.desktop)(1));
}

} // namespace
} // namespace ferrow::platform::simulated
