#pragma once

#include "Foundation/Date.h"
#include "Foundation/MainQueue.h"
#include "Foundation/UserDefaults.h"
#include "Helpers/Updater/Engine/Appcast.h"
#include "Helpers/Updater/UpdaterTypes.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ferrow::platform {
class DispatchWorkItem;
class SerialDispatchQueue;
} // namespace ferrow::platform

namespace palem::engine {

enum class CheckOrigin { user, background, scheduled };

// An engine failure: a code of the engine's error domain (see UpdateDelegateBridge) and a line
// for the user.
struct EngineFailure {
    std::int64_t code = 0;
    std::string description;
    friend bool operator==(const EngineFailure&, const EngineFailure&) = default;
};

// What the engine reports, on the main thread, in order. A check that begins reports
// checkStarted, then exactly one of noUpdate, updateFound or failed (with `endedCheck`); a found
// update that is fetched then reports downloadStarted, progress, and readyToInstall or failed.
class UpdateEngineDelegate {
public:
    virtual ~UpdateEngineDelegate() = default;
    virtual void checkStarted(CheckOrigin origin) = 0;
    virtual void noUpdate(CheckOrigin origin) = 0;
    virtual void updateFound(const AppcastItem& item, CheckOrigin origin) = 0;
    virtual void downloadStarted(const AppcastItem& item, std::int64_t expectedBytes) = 0;
    virtual void downloadProgressed(double fraction) = 0;
    virtual void readyToInstall(const AppcastItem& item, CheckOrigin origin) = 0;
    virtual void willInstallOnQuit(const AppcastItem& item) = 0;
    // `endedCheck` is set when the failure ended a check before its feed was judged.
    virtual void failed(const EngineFailure& failure, CheckOrigin origin, bool endedCheck) = 0;
};

// Where the engine lives. The queue and the defaults must outlive it.
struct UpdateEngineEnvironment {
    ferrow::platform::MainQueue* mainQueue = nullptr;
    ferrow::platform::UserDefaults* defaults = nullptr;
    // The staging folder goes inside it.
    std::filesystem::path dataDirectory;
    // The running executable; its folder is the install folder.
    std::filesystem::path executablePath;
    // Test-only: the certificate authorities to trust instead of the system's.
    std::optional<std::filesystem::path> certificateAuthorities;
    std::function<ferrow::platform::Date()> now = &ferrow::platform::Date::now;
    // Draws the phase group the first time one is needed; a random one by default.
    std::function<int()> drawPhaseGroup;
};

// The update engine: reads the feed, fetches, checks and unpacks the newest newer version into
// a staging folder, and swaps it in at quit. Network and file work run on a thread of its own;
// everything it reports reaches the delegate on the main queue. Main thread only.
class UpdateEngine {
public:
    // The engine's own keys in the user defaults.
    static constexpr const char* lastCheckTimeKey = "PalemUpdater.Engine.lastCheckTime";
    static constexpr const char* phaseGroupKey = "PalemUpdater.Engine.phaseGroup";
    static constexpr const char* skippedVersionKey = "PalemUpdater.Engine.skippedVersion";
    static constexpr const char* stagingFolderName = "UpdateStaging";

    UpdateEngine(UpdaterConfiguration configuration, UpdateEngineEnvironment environment,
                 UpdateEngineDelegate& delegate);
    UpdateEngine(const UpdateEngine&) = delete;
    UpdateEngine& operator=(const UpdateEngine&) = delete;
    // Stops the work under way and waits for it; reports nothing more.
    ~UpdateEngine();

    bool checksAutomatically() const { return checksAutomatically_; }
    void setChecksAutomatically(bool checks);
    bool downloadsAutomatically() const { return downloadsAutomatically_; }
    void setDownloadsAutomatically(bool downloads) { downloadsAutomatically_ = downloads; }
    double intervalBetweenChecks() const { return interval_; }
    void setIntervalBetweenChecks(double seconds);

    // Checks the key and the install folder (a failure is reported, and then every check fails
    // the same way without a request), removes what a crash left in the staging folder, and
    // schedules the automatic checks. Once.
    void start();
    // Begins a check now, unless one (or its download) is under way: a check the user asks for
    // then follows it, others are dropped.
    void check(CheckOrigin origin);
    bool isBusy() const { return busy_; }

    // The user's answers about a downloaded update.
    void installOnQuit();
    void skipVersion();
    void remindLater();

    // At quit, after the core has stopped: stops any work for good, then swaps the staged tree in
    // when an update is waiting to be installed. A failed install leaves the old tree in place
    // and says why in `error`.
    enum class InstallOutcome { nothingPending, installed, failed };
    InstallOutcome installPendingUpdate(std::string& error);
    const std::optional<AppcastItem>& pendingUpdate() const { return pending_; }

    std::filesystem::path stagingFolder() const;
    std::filesystem::path installFolder() const;

private:
    struct Job;
    struct Shared;

    void stop();
    void scheduleNext();
    int phaseGroup();
    // What a job reports, on the main thread.
    void lastCheckTime(ferrow::platform::Date when);
    void downloadStarted(const AppcastItem& item);
    void ready(const AppcastItem& item, CheckOrigin origin);
    void jobEnded();

    UpdaterConfiguration configuration_;
    UpdateEngineEnvironment environment_;
    UpdateEngineDelegate& delegate_;
    bool checksAutomatically_ = false;
    bool downloadsAutomatically_ = false;
    double interval_ = 3600;
    bool started_ = false;
    std::optional<EngineFailure> startFailure_;
    std::string runningVersion_;
    bool busy_ = false;
    bool userCheckWaiting_ = false;
    std::optional<ferrow::platform::Date> lastAttempt_;
    // Staged and checked; armed once the install at quit is agreed.
    std::optional<AppcastItem> staged_;
    std::optional<AppcastItem> pending_;
    std::shared_ptr<ferrow::platform::DispatchWorkItem> nextCheck_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<ferrow::platform::SerialDispatchQueue> worker_;
};

} // namespace palem::engine
