#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ferrow::CodeSigningInfo {

// The signing identity of the running build. Linux has no code signature to read, so the team
// identifier is the one the build was configured with; a build without one is unsigned.
struct Info {
    std::optional<std::string> teamIdentifier;
    std::optional<std::string> identifier;

    // Only a team-signed build uses the update feed.
    bool isTeamSigned() const { return teamIdentifier && !teamIdentifier->empty(); }
};

// The identity a build configured with this team identifier carries; empty means unsigned.
Info forTeamIdentifier(std::string_view teamIdentifier);

// This build's identity, fixed when it was built; safe to read from any thread.
const Info& current();

} // namespace ferrow::CodeSigningInfo
