/*
 * Checks how a configured team identifier becomes signing information: an empty text gives neither
 * a team nor an identifier, and the non-empty one gives both. The last test looks at the values of
 * the running build.
 */
#include "Helpers/CodeSigningInfo.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace CodeSigningInfo = ferrow::CodeSigningInfo;

TEST(CodeSigningInfo, OnlyABuildWithATeamIdentifierIsTeamSigned) {
    struct Row {
        std::string configured;
        std::optional<std::string> team;
        std::optional<std::string> identifier;
    };
    const std::vector<Row> rows{
        {"", std::nullopt, std::nullopt},
        {"ABCDE12345", "ABCDE12345", "com.ferrow.app"},
    };
    for (const auto& row : rows) {
        auto info = CodeSigningInfo::forTeamIdentifier(row.configured);
        EXPECT_EQ(info.teamIdentifier, row.team) << row.configured;
        EXPECT_EQ(info.identifier, row.identifier) << row.configured;
        EXPECT_EQ(info.isTeamSigned(), row.team.has_value()) << row.configured;
    }
    // Built directly, because forTeamIdentifier turns an empty text into no team at all. The outer
    // parentheses keep the macro from splitting at the comma in the braces.
    EXPECT_FALSE((CodeSigningInfo::Info{std::string(), std::nullopt}.isTeamSigned()))
        << "an empty team identifier does not sign";
}

// Builds are configured without a team unless a release asks for one.
TEST(CodeSigningInfo, OrdinaryBuildIsNotTeamSigned) {
    EXPECT_FALSE(CodeSigningInfo::current().isTeamSigned());
    EXPECT_FALSE(CodeSigningInfo::current().identifier);
}
