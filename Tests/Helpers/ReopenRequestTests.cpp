/*
 * Checks the text form of a reopen request in both directions, and how launch options become a
 * request. Literal messages go through the parser first, then built requests go out through their
 * own message and back through the parser, and last whole argument lists are turned into requests.
 * The expected values are compared as complete requests, so a wrong kind and a wrong section both
 * fail. The tests share no state and can run in any order.
 */
#include "Helpers/ReopenRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ferrow;

namespace {

using Kind = ReopenRequest::Kind;

} // namespace

TEST(ReopenRequest, OnlyOneKnownLineIsARequest) {
    struct Row {
        // Held as a std::string because one row has a null inside: built with a length of 8, it
        // keeps the three letters, the null, "pen" and the newline.
        std::string message;
        std::optional<ReopenRequest> request;
    };
    // The two oversized rows are 14 + maximumLength + 1 and 7 + maximumLength bytes long, so they
    // pass the limit whatever its value is.
    for (const auto& row : std::vector<Row>{
             {"reopen\n", ReopenRequest{}},
             {"open-settings\n", ReopenRequest{Kind::openSettings}},
             {"open-settings Appearance\n",
              ReopenRequest{Kind::openSettings, SettingsSection::appearance}},
             {"open-settings About\n", ReopenRequest{Kind::openSettings, SettingsSection::about}},
             // Sections by their exact names only.
             {"open-settings appearance\n", std::nullopt},
             {"open-settings Nonsense\n", std::nullopt},
             {"open-settings \n", std::nullopt},
             {"open-settings  Rules\n", std::nullopt},
             {"open-settings Rules \n", std::nullopt},
             {"open-settingsRules\n", std::nullopt},
             {"reopen Rules\n", std::nullopt},
             // Not one whole line.
             {"", std::nullopt},
             {"\n", std::nullopt},
             {"reopen", std::nullopt},
             {"reopen\r\n", std::nullopt},
             {"reopen\nreopen\n", std::nullopt},
             {"reopen\n\n", std::nullopt},
             {std::string("reo\0pen\n", 8), std::nullopt},
             {"REOPEN\n", std::nullopt},
             {"\xff\xfe\n", std::nullopt},
             // Oversized, even when it starts like a request.
             {"open-settings " + std::string(ReopenRequest::maximumLength, 'A') + "\n",
              std::nullopt},
             {"reopen\n" + std::string(ReopenRequest::maximumLength, ' '), std::nullopt},
         }) {
        // PrintToString escapes control bytes, which keeps the rows with nulls, line ends or
        // invalid UTF-8 readable in a failure.
        SCOPED_TRACE(::testing::PrintToString(row.message));
        EXPECT_EQ(ReopenRequest::parse(row.message), row.request);
    }
}

TEST(ReopenRequest, EveryRequestReadsBackFromItsOwnMessage) {
    std::vector<ReopenRequest> requests{ReopenRequest{}, ReopenRequest{Kind::openSettings}};
    // The sections are named by hand, so a new one is not covered until it is added here.
    for (const auto section :
         {SettingsSection::general, SettingsSection::order, SettingsSection::windows,
          SettingsSection::appearance, SettingsSection::rules, SettingsSection::tabs,
          SettingsSection::learning, SettingsSection::updates, SettingsSection::about})
        requests.push_back({Kind::openSettings, section});
    for (const auto& request : requests) {
        SCOPED_TRACE(request.message());
        // The parser refuses anything oversized, so even the longest section name has to fit.
        EXPECT_LE(request.message().size(), ReopenRequest::maximumLength);
        EXPECT_EQ(ReopenRequest::parse(request.message()), request);
    }
}

TEST(ReopenRequest, TheLaunchOptionsMakeTheRequest) {
    struct Row {
        std::vector<std::string> arguments;
        ReopenRequest request;
    };
    // A section counts only together with --open-settings: the third row names Rules and still
    // gives the plain request.
    for (const auto& row : std::vector<Row>{
             {{}, ReopenRequest{}},
             {{"--open-switcher"}, ReopenRequest{}},
             {{"--settings-section", "Rules"}, ReopenRequest{}},
             {{"--open-settings"}, {Kind::openSettings}},
             {{"--open-settings", "--settings-section", "Appearance"},
              {Kind::openSettings, SettingsSection::appearance}},
             // An unknown or missing name opens the settings as they come, as at launch.
             {{"--open-settings", "--settings-section", "Nonsense"}, {Kind::openSettings}},
             {{"--open-settings", "--settings-section"}, {Kind::openSettings}},
         }) {
        SCOPED_TRACE(::testing::PrintToString(row.arguments));
        auto all = row.arguments;
        // The program's path goes in front as in argv, so the rows hold only what follows it.
        all.insert(all.begin(), "/usr/bin/ferrow");
        EXPECT_EQ(ReopenRequest::from(LaunchArguments(all)), row.request);
    }
}
