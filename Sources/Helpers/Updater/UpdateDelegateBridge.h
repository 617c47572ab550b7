#pragma once

#include "Helpers/Updater/UpdaterTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace palem {

// The update engine's own error domain, and the codes of it that mean something to the
// application; every other code of it, and every other domain, is an unknown error.
inline constexpr std::string_view updateEngineErrorDomain = "PalemUpdater.Engine";
namespace UpdateEngineErrorCode {
inline constexpr std::int64_t rejectedTree = 7;           // the unpacked update is not acceptable
inline constexpr std::int64_t signatureInvalid = 9;       // the archive's signature does not match
inline constexpr std::int64_t installFolderReadOnly = 11; // the install folder cannot be written
inline constexpr std::int64_t network = 2001;             // the feed or the archive was unreachable
} // namespace UpdateEngineErrorCode

// Who asked for a check that has ended.
enum class UpdateCheckOrigin { user, background, scheduled };

// The end of a check (see UpdateControlling for when each is sent).
struct UpdateCheckFinished {
    UpdateCheckOrigin origin = UpdateCheckOrigin::scheduled;
    bool succeeded = false;
    friend bool operator==(const UpdateCheckFinished&, const UpdateCheckFinished&) = default;
};

// Carries what the engine reports to the service that owns it, on the calling thread, at once.
// It holds no reference to the service, only the two sinks the service gave it.
class UpdateDelegateBridge {
public:
    using Sink = std::function<void(const UpdaterEvent&)>;
    using CheckSink = std::function<void(const UpdateCheckFinished&)>;

    explicit UpdateDelegateBridge(Sink sink, CheckSink checkFinished = nullptr);
    UpdateDelegateBridge(const UpdateDelegateBridge&) = delete;
    UpdateDelegateBridge& operator=(const UpdateDelegateBridge&) = delete;

    void send(const UpdaterEvent& event) const;
    // Sends the translated error as a failed event.
    void fail(std::string_view domain, std::int64_t code, std::string description) const;
    void finishCheck(const UpdateCheckFinished& finished) const;

    // The engine's codes by the table above; the description is kept where the error has room.
    static UpdaterError translate(std::string_view domain, std::int64_t code,
                                  std::string description);

private:
    Sink sink_;
    CheckSink checkFinished_;
};

} // namespace palem
