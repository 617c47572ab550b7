#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace palem {

namespace PalemUpdater {
// Goes into the update traffic's user agent.
inline constexpr const char* libraryVersion = "1.0";
} // namespace PalemUpdater

struct OperatingSystemVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
    friend bool operator==(const OperatingSystemVersion&, const OperatingSystemVersion&) = default;
};

// Where and how often to look for updates. Only the feed address, the interval and the
// download flag steer the update framework; the rest travels with the record.
struct UpdaterConfiguration {
    std::string appcastURL;
    std::string publicEdDSAKey; // Base64 of the 32-byte Ed25519 key: 44 characters
    double checkInterval = 0;   // seconds
    bool automaticDownload = false;
    std::string userAgent;
    std::optional<OperatingSystemVersion> minimumMacOSVersion;
    friend bool operator==(const UpdaterConfiguration&, const UpdaterConfiguration&) = default;
};

struct UpdaterError {
    struct Network {
        std::string underlying;
        friend bool operator==(const Network&, const Network&) = default;
    };
    struct Unknown {
        std::string description;
        friend bool operator==(const Unknown&, const Unknown&) = default;
    };
    struct SignatureInvalid {
        friend bool operator==(SignatureInvalid, SignatureInvalid) = default;
    };
    struct GatekeeperRejection {
        friend bool operator==(GatekeeperRejection, GatekeeperRejection) = default;
    };
    struct InsufficientPrivileges {
        friend bool operator==(InsufficientPrivileges, InsufficientPrivileges) = default;
    };
    struct MinimumOSNotMet {
        friend bool operator==(MinimumOSNotMet, MinimumOSNotMet) = default;
    };

    std::variant<Network, Unknown, SignatureInvalid, GatekeeperRejection, InsufficientPrivileges,
                 MinimumOSNotMet>
        value;
    friend bool operator==(const UpdaterError&, const UpdaterError&) = default;
};

struct UpdaterEvent {
    struct UpdateFound {
        std::string version;
        bool isPhased = false;
        friend bool operator==(const UpdateFound&, const UpdateFound&) = default;
    };
    struct DownloadStarted {
        std::optional<std::int64_t> expectedBytes;
        friend bool operator==(const DownloadStarted&, const DownloadStarted&) = default;
    };
    struct DownloadProgress {
        double fraction = 0;
        friend bool operator==(const DownloadProgress&, const DownloadProgress&) = default;
    };
    struct ReadyToInstall {
        std::string version;
        friend bool operator==(const ReadyToInstall&, const ReadyToInstall&) = default;
    };
    struct WillInstallOnQuit {
        std::string version;
        friend bool operator==(const WillInstallOnQuit&, const WillInstallOnQuit&) = default;
    };
    struct Failed {
        UpdaterError error;
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    struct UserSkipped {
        std::string version;
        friend bool operator==(const UserSkipped&, const UserSkipped&) = default;
    };
    struct CheckStarted {
        friend bool operator==(CheckStarted, CheckStarted) = default;
    };
    struct CheckFinishedNoUpdate {
        friend bool operator==(CheckFinishedNoUpdate, CheckFinishedNoUpdate) = default;
    };
    struct UserDeferred {
        friend bool operator==(UserDeferred, UserDeferred) = default;
    };

    std::variant<UpdateFound, DownloadStarted, DownloadProgress, ReadyToInstall, WillInstallOnQuit,
                 Failed, UserSkipped, CheckStarted, CheckFinishedNoUpdate, UserDeferred>
        value;
    friend bool operator==(const UpdaterEvent&, const UpdaterEvent&) = default;
};

struct UpdaterState {
    struct Idle {
        friend bool operator==(Idle, Idle) = default;
    };
    struct Checking {
        friend bool operator==(Checking, Checking) = default;
    };
    struct Downloading {
        double fraction = 0;
        friend bool operator==(const Downloading&, const Downloading&) = default;
    };
    struct ReadyToInstall {
        std::string version;
        friend bool operator==(const ReadyToInstall&, const ReadyToInstall&) = default;
    };
    struct Error {
        UpdaterError error;
        friend bool operator==(const Error&, const Error&) = default;
    };

    std::variant<Idle, Checking, Downloading, ReadyToInstall, Error> value;
    friend bool operator==(const UpdaterState&, const UpdaterState&) = default;
};

// One line for the log.
std::string describe(const UpdaterError& error);
std::string describe(const UpdaterEvent& event);

// A service's current phase, moved only by the events the service reports. Every service owns
// its own box and applies each event to it before handing the event on, so a consumer reading
// the state while handling an event sees what that event made of it.
class StateBox {
public:
    const UpdaterState& current() const { return current_; }
    void apply(const UpdaterEvent& event);

private:
    UpdaterState current_;
};

} // namespace palem
