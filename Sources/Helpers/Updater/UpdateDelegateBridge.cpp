/*
 * Passes what the update engine reports to two callbacks, at once and on the caller's thread. A
 * failure is first turned from a domain and code into an UpdaterError, then leaves through the
 * same sink as other events. The end of a check has its own sink, and either sink may be empty, in
 * which case the report is dropped.
 */
#include "Helpers/Updater/UpdateDelegateBridge.h"

#include <utility>

namespace palem {

UpdateDelegateBridge::UpdateDelegateBridge(Sink sink, CheckSink checkFinished)
    : sink_(std::move(sink)), checkFinished_(std::move(checkFinished)) {}

void UpdateDelegateBridge::send(const UpdaterEvent& event) const {
    if (sink_)
        sink_(event);
}

void UpdateDelegateBridge::fail(std::string_view domain, std::int64_t code,
                                std::string description) const {
    send(UpdaterEvent{UpdaterEvent::Failed{translate(domain, code, std::move(description))}});
}

void UpdateDelegateBridge::finishCheck(const UpdateCheckFinished& finished) const {
    if (checkFinished_)
        checkFinished_(finished);
}

UpdaterError UpdateDelegateBridge::translate(std::string_view domain, std::int64_t code,
                                             std::string description) {
    using E = UpdaterError;
    // Code numbers mean something only within the engine's domain: 9 from another domain is no
    // signature error and becomes Unknown with its description.
    if (domain != updateEngineErrorDomain)
        return {E::Unknown{std::move(description)}};
    switch (code) {
    case UpdateEngineErrorCode::signatureInvalid:
        return {E::SignatureInvalid{}};
    case UpdateEngineErrorCode::rejectedTree:
        return {E::GatekeeperRejection{}};
    case UpdateEngineErrorCode::installFolderReadOnly:
        return {E::InsufficientPrivileges{}};
    case UpdateEngineErrorCode::network:
        return {E::Network{std::move(description)}};
    default:
        return {E::Unknown{std::move(description)}};
    }
}

} // namespace palem
