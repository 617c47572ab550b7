#include "Helpers/CodeSigningInfo.h"

namespace ferrow::CodeSigningInfo {

namespace {

// What a signed build signs as: the application's identifier.
constexpr std::string_view signingIdentifier = "com.ferrow.app";

} // namespace

Info forTeamIdentifier(std::string_view teamIdentifier) {
    if (teamIdentifier.empty())
        return {};
    return {std::string(teamIdentifier), std::string(signingIdentifier)};
}

const Info& current() {
    static const Info info = forTeamIdentifier(FERROW_TEAM_IDENTIFIER);
    return info;
}

} // namespace ferrow::CodeSigningInfo
