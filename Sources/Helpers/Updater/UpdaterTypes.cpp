/*
 * Gives update errors and events their log lines and derives a service's phase from its events.
 * Both jobs visit the variants with one branch per kind and no catch-all, so a new kind does not
 * compile until it is handled here. The phase depends on the latest event that changes it, not on
 * the phase before, and no order of events is checked.
 */
#include "Helpers/Updater/UpdaterTypes.h"
#include "Foundation/Overloaded.h"

namespace palem {

std::string describe(const UpdaterError& error) {
    using E = UpdaterError;
    // A visit needs one return type from all branches, hence the explicit std::string around plain
    // literals.
    return std::visit(
        ferrow::platform::Overloaded{
            [](const E::Network& e) { return "network error: " + e.underlying; },
            [](const E::Unknown& e) { return "error: " + e.description; },
            [](E::SignatureInvalid) { return std::string("the update's signature is invalid"); },
            [](E::GatekeeperRejection) { return std::string("the system rejected the update"); },
            [](E::InsufficientPrivileges) {
                return std::string("not allowed to install the update");
            },
            [](E::MinimumOSNotMet) { return std::string("the system is too old for the update"); },
        },
        error.value);
}

// A failure nests the error's own line, as in "failed: network error: timed out".
std::string describe(const UpdaterEvent& event) {
    using E = UpdaterEvent;
    return std::visit(
        ferrow::platform::Overloaded{
            [](const E::UpdateFound& e) {
                return "update found: " + e.version + (e.isPhased ? " (phased)" : "");
            },
            [](const E::DownloadStarted& e) {
                // Tests whether a size was given, not its value: a known size of 0 is still
                // written as ", 0 bytes".
                return "download started" +
                       (e.expectedBytes ? ", " + std::to_string(*e.expectedBytes) + " bytes"
                                        : std::string());
            },
            [](const E::DownloadProgress& e) {
                // The cast cuts off the decimals, so 0.999 logs as 99% and 100% appears only once
                // the fraction reaches 1.
                return "download at " + std::to_string(static_cast<int>(e.fraction * 100)) + "%";
            },
            [](const E::ReadyToInstall& e) { return "ready to install " + e.version; },
            [](const E::WillInstallOnQuit& e) { return "installs " + e.version + " on quit"; },
            [](const E::Failed& e) { return "failed: " + describe(e.error); },
            [](const E::UserSkipped& e) { return "user skipped " + e.version; },
            [](E::CheckStarted) { return std::string("check started"); },
            [](E::CheckFinishedNoUpdate) { return std::string("no update"); },
            [](E::UserDeferred) { return std::string("user deferred the update"); },
        },
        event.value);
}

// Each assignment replaces the whole state, so an error stays until a later event moves the phase.
// For example, CheckStarted gives Checking, UpdateFound leaves it there, DownloadStarted gives
// Downloading at 0, and ReadyToInstall then keeps only the version.
void StateBox::apply(const UpdaterEvent& event) {
    using E = UpdaterEvent;
    using S = UpdaterState;
    std::visit(
        ferrow::platform::Overloaded{
            [this](E::CheckStarted) { current_.value = S::Checking{}; },
            [this](E::CheckFinishedNoUpdate) { current_.value = S::Idle{}; },
            [this](const E::DownloadStarted&) { current_.value = S::Downloading{0}; },
            [this](const E::DownloadProgress& e) { current_.value = S::Downloading{e.fraction}; },
            [this](const E::ReadyToInstall& e) { current_.value = S::ReadyToInstall{e.version}; },
            [this](const E::WillInstallOnQuit& e) {
                current_.value = S::ReadyToInstall{e.version};
            },
            [this](const E::Failed& e) { current_.value = S::Error{e.error}; },
            // Finding, skipping or deferring an update is no change of phase.
            [](const E::UpdateFound&) {},
            [](const E::UserSkipped&) {},
            [](E::UserDeferred) {},
        },
        event.value);
}

} // namespace palem
