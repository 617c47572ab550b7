/*
 * Maps each kind of update error to fixed English text for the user. Network and Unknown carry
 * text from the engine, which is appended through one helper, while the other kinds have complete
 * sentences of their own.
 */
#include "Helpers/Updater/UpdaterErrorMessage.h"
#include "Foundation/Overloaded.h"

namespace palem {

namespace {

// The engine's own words, when it gave any, after the sentence that says what went wrong.
std::string withDetail(std::string sentence, const std::string& detail) {
    // Only the bare sentence gets a full stop: a detail "timed out" gives "The update failed:
    // timed out", an empty one "The update failed."
    if (detail.empty())
        return sentence + ".";
    return sentence + ": " + detail;
}

} // namespace

std::string userMessage(const UpdaterError& error) {
    using E = UpdaterError;
    // There is no catch-all branch, so an error kind added to the variant stops this from
    // compiling until it has a message.
    return std::visit(
        ferrow::platform::Overloaded{
            [](const E::Network& e) {
                return withDetail("The update server could not be reached", e.underlying);
            },
            [](const E::Unknown& e) { return withDetail("The update failed", e.description); },
            [](E::SignatureInvalid) {
                return std::string("The update's signature is not valid, so it was not installed.");
            },
            [](E::GatekeeperRejection) {
                return std::string("The downloaded update is not a complete build of this app, "
                                   "so it was not installed.");
            },
            [](E::InsufficientPrivileges) {
                return std::string(
                    "The app's folder cannot be written, so the update cannot be installed.");
            },
            [](E::MinimumOSNotMet) {
                return std::string("The update needs a newer system than this one.");
            },
        },
        error.value);
}

} // namespace palem
