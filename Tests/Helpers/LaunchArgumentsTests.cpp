/*
 * Checks how the command line is read: as a list of whole arguments with the program's path first,
 * searched by exact, case-sensitive match. An option's value is the argument that follows its
 * first occurrence, and a form such as --guard=4242 is not understood. The list is built by hand,
 * split from raw bytes or taken from the running test.
 */
#include "Helpers/LaunchArguments.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ferrow;

namespace {

// Puts a program path at index 0, as in a real argument list. The vector is a copy, so the
// caller's row stays whole for the comparison.
LaunchArguments launch(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "/usr/bin/ferrow");
    return LaunchArguments(std::move(arguments));
}

} // namespace

TEST(LaunchArguments, GuardedPIDIsSetOnlyForAPositiveDecimalAfterTheFirstGuard) {
    struct Row {
        std::vector<std::string> arguments;
        std::optional<std::int32_t> pid;
    };
    // A valid id is a decimal number from 1 to 2147483647 with at most one plus sign before it.
    // "0042" is 42, as leading zeros do not mean octal, while "0x10" and "42 " fail because the
    // whole argument has to be used up. 2147483648, one above the limit, gives nothing and is not
    // cut to fit.
    for (const auto& row : std::vector<Row>{
             {{"--guard", "4242"}, 4242},
             {{"--guard", "+4242"}, 4242},
             {{"--guard", "0042"}, 42},
             {{"--guard", "2147483647"}, 2147483647},
             {{"--guard", "1", "--guard", "2"}, 1},
             {{"--open-settings", "--guard", "7"}, 7},
             // Refused: the exit watch cannot wait on these.
             {{"--guard", "-1"}, std::nullopt},
             {{"--guard", "0"}, std::nullopt},
             {{"--guard", "-0"}, std::nullopt},
             {{"--guard", "-2147483648"}, std::nullopt},
             // Not a number.
             {{"--guard", "abc"}, std::nullopt},
             {{"--guard", "12abc"}, std::nullopt},
             {{"--guard", ""}, std::nullopt},
             {{"--guard", "+"}, std::nullopt},
             {{"--guard", "-"}, std::nullopt},
             {{"--guard", "+-5"}, std::nullopt},
             {{"--guard", "++5"}, std::nullopt},
             {{"--guard", " 42"}, std::nullopt},
             {{"--guard", "42 "}, std::nullopt},
             {{"--guard", "4 2"}, std::nullopt},
             {{"--guard", "0x10"}, std::nullopt},
             {{"--guard", "\xd9\xa4"}, std::nullopt}, // ARABIC-INDIC DIGIT FOUR
             {{"--guard", "2147483648"}, std::nullopt},
             {{"--guard", "4294967297"}, std::nullopt}, // wraps to 1 when cut to 32 bits
             {{"--guard", "99999999999999999999999"}, std::nullopt},
             // The first "--guard" decides, even when a later one is followed by a number.
             {{"--guard", "x", "--guard", "5"}, std::nullopt},
             {{"--guard"}, std::nullopt},
             {{"4242", "--guard"}, std::nullopt},
             {{"--guard=4242"}, std::nullopt},
             {{"--GUARD", "4242"}, std::nullopt},
             {{}, std::nullopt},
         }) {
        SCOPED_TRACE(::testing::PrintToString(row.arguments));
        EXPECT_EQ(launch(row.arguments).guardedPID(), row.pid);
    }
}

TEST(LaunchArguments, ValueAfterTakesTheArgumentFollowingTheFirstOccurrence) {
    struct Row {
        std::vector<std::string> arguments;
        std::optional<std::string> value;
    };
    // A value may look like an option: with --settings-section given twice and nothing else, the
    // second is the value of the first. An empty argument is a value too, while an option at the
    // end has none.
    for (const auto& row : std::vector<Row>{
             {{"--settings-section", "rules"}, "rules"},
             {{"--settings-section", "rules", "--settings-section", "general"}, "rules"},
             {{"--settings-section", "--settings-section"}, "--settings-section"},
             {{"--settings-section", ""}, ""},
             {{"rules", "--settings-section"}, std::nullopt},
             {{"--settings-section=rules"}, std::nullopt},
             {{"--Settings-Section", "rules"}, std::nullopt},
             {{}, std::nullopt},
         }) {
        SCOPED_TRACE(::testing::PrintToString(row.arguments));
        EXPECT_EQ(launch(row.arguments).value("--settings-section"), row.value);
    }
}

TEST(LaunchArguments, OptionsCountOnlyWholeCaseSensitiveArguments) {
    struct Row {
        std::vector<std::string> arguments;
        bool opensSettings, opensSwitcher, noPrivateAPI;
    };
    // A longer or shorter word, another case or a leading space makes a different argument, and
    // the order of the options does not matter.
    for (const auto& row : std::vector<Row>{
             {{}, false, false, false},
             {{"--open-settings"}, true, false, false},
             {{"--open-switcher"}, false, true, false},
             {{"--no-private-api"}, false, false, true},
             {{"--no-private-api", "--open-switcher", "--open-settings"}, true, true, true},
             {{"--open-settings-now", "--open-switch", "--no-private-apis"}, false, false, false},
             {{"--Open-Settings", "--NO-PRIVATE-API", " --open-switcher"}, false, false, false},
             // A value of another option is still an argument of its own.
             {{"--settings-section", "--open-settings"}, true, false, false},
         }) {
        SCOPED_TRACE(::testing::PrintToString(row.arguments));
        const auto arguments = launch(row.arguments);
        EXPECT_EQ(arguments.opensSettings(), row.opensSettings);
        EXPECT_EQ(arguments.opensSwitcher(), row.opensSwitcher);
        EXPECT_EQ(arguments.noPrivateAPI(), row.noPrivateAPI);
    }
}

TEST(LaunchArguments, CommandLineSplitsAtEveryNulAndKeepsEmptyArguments) {
    using namespace std::string_literals;
    struct Row {
        std::string bytes;
        std::vector<std::string> all;
    };
    // The s suffix keeps the bytes after an inner NUL, where a plain C string would end. NUL
    // closes an argument and does not separate two, so "ferrow\0--guard\0\0" holds three
    // arguments, the last one empty, and no fourth.
    for (const auto& row : std::vector<Row>{
             {""s, {}},
             {"ferrow\0"s, {"ferrow"}},
             {"ferrow\0--guard\0\0"s, {"ferrow", "--guard", ""}},
             {"ferrow\0\0\0x\0"s, {"ferrow", "", "", "x"}},
             // A process that rewrote its arguments may leave the last one unterminated.
             {"ferrow\0--open-settings"s, {"ferrow", "--open-settings"}},
         }) {
        SCOPED_TRACE(::testing::PrintToString(row.bytes));
        const auto arguments = LaunchArguments::fromCommandLine(row.bytes);
        EXPECT_EQ(arguments.all(), row.all);
    }
}

TEST(LaunchArguments, CurrentReadsThisProcessArguments) {
    const auto& all = LaunchArguments::current().all();
    ASSERT_FALSE(all.empty());
    // Both paths are resolved because the first argument may be relative or pass through a link.
    // The test has to be started by path, as canonical throws for a bare name that is not in the
    // working folder.
    EXPECT_EQ(std::filesystem::canonical(all.front()),
              std::filesystem::canonical("/proc/self/exe"));
    // Both calls answer the same object, so its list can be held by reference, as above.
    EXPECT_EQ(&LaunchArguments::current(), &LaunchArguments::current());
}
