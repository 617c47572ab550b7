/*
 * Runs an update from feed to installed tree, split between the main thread and one serial worker.
 * check copies what it needs into a Job; the worker fetches and judges the feed, then may
 * download, verify and unpack the archive into the staging folder. The job never touches the
 * engine directly: it posts its results through Shared, and they run on the main queue while the
 * engine is still there. staged_ names the update that is ready and pending_ the one agreed for
 * quit, which installPendingUpdate swaps in after stopping the worker. start must come before any
 * check.
 */
#include "Helpers/Updater/Engine/UpdateEngine.h"
#include "Helpers/Updater/Engine/EngineText.h"

#include "Foundation/DispatchQueue.h"
#include "Foundation/DispatchWorkItem.h"
#include "Foundation/FileSystem.h"
#include "Helpers/Updater/Engine/ArchiveSignature.h"
#include "Helpers/Updater/Engine/ArchiveUnpacker.h"
#include "Helpers/Updater/Engine/HttpsTransfer.h"
#include "Helpers/Updater/Engine/UpdateInstaller.h"
#include "Helpers/Updater/Engine/UpdateSchedule.h"
#include "Helpers/Updater/UpdateDelegateBridge.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>
#include <utility>

namespace palem::engine {

namespace {

namespace fs = std::filesystem;
using ferrow::platform::Date;

// Any engine failure that has no code of its own reads as an unknown error.
constexpr std::int64_t otherFailure = 1;

// The archive lies beside the unpacked tree in the staging folder, so it can be deleted without
// touching the tree that is to be installed.
constexpr const char* archiveFileName = "archive.tar.gz";
constexpr const char* treeFolderName = "tree";

} // namespace

// The link between the worker and the engine. Jobs and posted work hold it by shared pointer, so
// it can outlast the engine; a null engine then turns late reports into nothing.
struct UpdateEngine::Shared {
    ferrow::platform::MainQueue* mainQueue = nullptr;
    // Read and cleared on the main thread only.
    UpdateEngine* engine = nullptr;
    // Set by stop() on the main thread and polled on the worker by the transfers and the
    // unpacking, hence atomic.
    std::atomic<bool> cancelled{false};

    // Runs the work on the main queue while the engine lives.
    void report(std::function<void(UpdateEngine&)> work) {
        // The captured keep holds this object until the work has run, so self stays valid even
        // when the engine and the job are gone. The engine pointer is tested when the work runs,
        // not when it is posted.
        mainQueue->post([self = this, keep = keepAlive.lock(), work = std::move(work)] {
            if (self->engine)
                work(*self->engine);
        });
    }
    std::weak_ptr<Shared> keepAlive;
};

// What a check needs, taken on the main thread when it is asked for.
struct UpdateEngine::Job {
    CheckOrigin origin = CheckOrigin::scheduled;
    bool download = false;
    std::optional<std::string> skippedVersion;
    std::optional<std::string> stagedVersion;
    int phaseGroup = 0;
    Date now;
    MachineVersion running = *MachineVersion::parse("0");
    std::string feedURL;
    TransferSettings settings;
    EdDSAPublicKey key;
    fs::path staging;
    fs::path installFolder;
    std::string executableName;

    // Runs on the worker and works from the job's own copies, so later changes to the engine's
    // settings do not reach a check under way.
    void run(Shared& shared) const;
    // The download, signature, unpacking and checks of a found item, each failure reported.
    void stage(Shared& shared, const AppcastItem& item) const;
};

void UpdateEngine::Job::run(Shared& shared) const {
    auto origin = this->origin;
    // A check that fails leaves an update staged earlier as it is.
    auto fail = [&](std::int64_t code, std::string description, bool endedCheck) {
        shared.report([=](UpdateEngine& engine) {
            engine.delegate_.failed({code, description}, origin, endedCheck);
        });
    };
    shared.report([origin](UpdateEngine& engine) { engine.delegate_.checkStarted(origin); });

    std::string feed;
    auto fetched = HttpsTransfer::get(
        feedURL, settings, static_cast<std::int64_t>(largestAppcastSize),
        [&](const char* bytes, std::size_t count) {
            feed.append(bytes, count);
            return true;
        },
        &shared.cancelled);
    using Outcome = HttpsTransfer::Outcome;
    switch (fetched.outcome) {
    case Outcome::completed:
        break;
    // Nothing is reported: the flag is set in stop(), which has already detached the engine.
    case Outcome::cancelled:
        return;
    case Outcome::tooLarge:
        return fail(otherFailure,
                    "the update feed is larger than " + std::to_string(largestAppcastSize) +
                        " bytes",
                    true);
    case Outcome::refused:
        return fail(otherFailure, "the update feed could not be kept", true);
    // A feed cut short counts as a network failure, whereas a truncated archive is treated in
    // stage() as a signature failure.
    case Outcome::network:
    case Outcome::truncated:
        return fail(UpdateEngineErrorCode::network, fetched.description, true);
    }
    std::string error;
    auto appcast = Appcast::parse(feed, error);
    if (!appcast)
        return fail(otherFailure, "the update feed cannot be read: " + error, true);
    // A check the user asked for also offers a version skipped earlier or one whose phase group
    // has not had its turn; the other checks leave both out.
    bool asked = origin == CheckOrigin::user;
    const AppcastItem* found = appcast->newestAbove(running, [&](const AppcastItem& item) {
        if (asked)
            return true;
        return item.version.text() != skippedVersion &&
               UpdateSchedule::hasReached(item, phaseGroup, now);
    });
    // The reports run later on the main thread, after this function may have returned, so they
    // carry a copy of the item and not a pointer.
    std::optional<AppcastItem> item;
    if (found)
        item = *found;
    // The check time is stored once the feed has been read, whether or not it held an update. A
    // check that failed before this leaves the stored time alone.
    shared.report([origin, item](UpdateEngine& engine) {
        engine.lastCheckTime(engine.environment_.now());
        if (item)
            engine.delegate_.updateFound(*item, origin);
        else
            engine.delegate_.noUpdate(origin);
    });
    if (!item || !download)
        return;
    // This version is already unpacked and checked, so it goes straight to ready() without a
    // second download.
    if (item->version.text() == stagedVersion) {
        shared.report([origin, item](UpdateEngine& engine) { engine.ready(*item, origin); });
        return;
    }
    stage(shared, *item);
}

void UpdateEngine::Job::stage(Shared& shared, const AppcastItem& item) const {
    auto origin = this->origin;
    // endedCheck is false throughout, because updateFound has already answered the check by the
    // time staging begins.
    auto fail = [&](std::int64_t code, std::string description) {
        removeQuietly(staging);
        shared.report([=](UpdateEngine& engine) {
            engine.delegate_.failed({code, description}, origin, false);
        });
    };
    std::string error;
    // Asked first, so that no download is spent on a folder that could not be replaced afterwards.
    if (!UpdateInstaller::canReplace(installFolder, error))
        return fail(UpdateEngineErrorCode::installFolderReadOnly, error);

    removeQuietly(staging);
    auto tree = staging / treeFolderName;
    if (auto made = ferrow::platform::fs::createDirectories(tree, 0700))
        return fail(otherFailure, "the staging folder cannot be made: " + made.message());
    auto archive = staging / archiveFileName;
    // O_EXCL accepts no existing file, which is why the folder is cleared beforehand. O_NOFOLLOW
    // refuses a link in the file's place, and O_CLOEXEC keeps the descriptor from programs started
    // meanwhile.
    int fd = open(archive.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return fail(otherFailure,
                    std::string("the download cannot be kept: ") + std::strerror(errno));

    shared.report([item](UpdateEngine& engine) { engine.downloadStarted(item); });
    auto length = item.enclosureLength;
    std::int64_t written = 0;
    int reportedPercent = 0;
    // An archive may take longer than a feed; only a stalled transfer is given up.
    TransferSettings archiveSettings = settings;
    archiveSettings.totalTimeout.reset();
    auto fetched = HttpsTransfer::get(
        item.enclosureURL, archiveSettings, length,
        [&](const char* bytes, std::size_t count) {
            if (!ferrow::platform::fs::writeAll(fd, bytes, count))
                return false;
            written += static_cast<std::int64_t>(count);
            // Whole percents limit the posts to the main queue to a hundred at most. With a length
            // of 2000, 500 bytes give 25 and are reported; 510 still give 25 and are not.
            int percent = static_cast<int>(written * 100 / length);
            if (percent > reportedPercent) {
                reportedPercent = percent;
                double fraction = static_cast<double>(written) / static_cast<double>(length);
                shared.report([fraction](UpdateEngine& engine) {
                    engine.delegate_.downloadProgressed(fraction);
                });
            }
            return true;
        },
        &shared.cancelled);
    // Closed before the outcome is looked at, so every path below releases the descriptor. A close
    // can also bring up a write error that came late, so its result is kept.
    bool closed = close(fd) == 0;
    using Outcome = HttpsTransfer::Outcome;
    switch (fetched.outcome) {
    case Outcome::completed:
        break;
    case Outcome::cancelled:
        removeQuietly(staging);
        return;
    case Outcome::network:
        return fail(UpdateEngineErrorCode::network, fetched.description);
    // An archive of another length than the feed gives is not the archive that was signed.
    case Outcome::tooLarge:
        return fail(UpdateEngineErrorCode::signatureInvalid,
                    "the update archive is longer than the feed says");
    case Outcome::truncated:
        return fail(UpdateEngineErrorCode::signatureInvalid,
                    "the update archive ended before its length: " + fetched.description);
    case Outcome::refused:
        return fail(otherFailure, "the download cannot be kept: " + fetched.description);
    }
    if (!closed)
        return fail(otherFailure, "the download cannot be kept");
    // A server may announce and deliver fewer bytes than the feed states; the transfer then
    // completes normally and only this comparison notices.
    if (written != length)
        return fail(UpdateEngineErrorCode::signatureInvalid,
                    "the update archive is shorter than the feed says");
    // Comes before unpacking, so the unpacker is given only an archive whose signature matched.
    if (!ArchiveSignature::verifyFile(archive, item.edSignature, key, error))
        return fail(UpdateEngineErrorCode::signatureInvalid, error);
    auto unpacked = ArchiveUnpacker::unpack(archive, tree, &shared.cancelled);
    // Looked at before the outcome, so that an unpacking cut short by stop() is not reported as a
    // failure.
    if (shared.cancelled.load()) {
        removeQuietly(staging);
        return;
    }
    if (unpacked.outcome == ArchiveUnpacker::Outcome::rejected)
        return fail(UpdateEngineErrorCode::rejectedTree, unpacked.description);
    if (unpacked.outcome == ArchiveUnpacker::Outcome::failed)
        return fail(otherFailure, unpacked.description);
    if (auto problem = UpdateInstaller::problemWithTree(tree, executableName, item.version.text()))
        return fail(UpdateEngineErrorCode::rejectedTree, *problem);
    // Only the tree is needed from here on; installPendingUpdate takes it from the staging folder.
    removeQuietly(archive);
    shared.report([item, origin](UpdateEngine& engine) { engine.ready(item, origin); });
}

UpdateEngine::UpdateEngine(UpdaterConfiguration configuration, UpdateEngineEnvironment environment,
                           UpdateEngineDelegate& delegate)
    : configuration_(std::move(configuration)), environment_(std::move(environment)),
      delegate_(delegate), interval_(configuration_.checkInterval),
      shared_(std::make_shared<Shared>()),
      worker_(std::make_unique<ferrow::platform::SerialDispatchQueue>("ferrow.updater")) {
    // An unreadable link leaves the path empty, without an exception.
    if (environment_.executablePath.empty()) {
        std::error_code ignored;
        environment_.executablePath = fs::read_symlink("/proc/self/exe", ignored);
    }
    if (!environment_.now)
        environment_.now = &Date::now;
    shared_->mainQueue = environment_.mainQueue;
    shared_->engine = this;
    // report() needs an owning pointer to its own object. A weak one supplies it without the
    // object keeping itself alive for ever.
    shared_->keepAlive = shared_;
}

UpdateEngine::~UpdateEngine() {
    stop();
}

// The engine is detached first so that reports already queued do nothing, and the flag is set
// before the worker is released, or the wait could last a whole download. A second call, as from
// the destructor after an install, finds nothing left to stop.
void UpdateEngine::stop() {
    shared_->engine = nullptr;
    shared_->cancelled.store(true);
    if (nextCheck_)
        nextCheck_->cancel();
    nextCheck_.reset();
    // Waits for the job under way, which the cancellation cuts short.
    worker_.reset();
}

fs::path UpdateEngine::stagingFolder() const {
    return environment_.dataDirectory / stagingFolderName;
}

fs::path UpdateEngine::installFolder() const {
    return environment_.executablePath.parent_path();
}

void UpdateEngine::setChecksAutomatically(bool checks) {
    // Switching off also goes through scheduleNext, which cancels the waiting check and then sets
    // no new one.
    checksAutomatically_ = checks;
    scheduleNext();
}

void UpdateEngine::setIntervalBetweenChecks(double seconds) {
    interval_ = seconds;
    scheduleNext();
}

void UpdateEngine::start() {
    if (started_)
        return;
    started_ = true;
    // The key and the version are tried here so that check() can take both parsed values without
    // testing them again.
    auto key = EdDSAPublicKey::fromBase64(configuration_.publicEdDSAKey);
    auto running = UpdateInstaller::readVersion(installFolder());
    if (!key)
        startFailure_ = EngineFailure{otherFailure, "the update key is not 32 bytes in Base64"};
    else if (!running || !MachineVersion::parse(*running))
        startFailure_ = EngineFailure{otherFailure, "the install folder holds no version"};
    if (startFailure_) {
        delegate_.failed(*startFailure_, CheckOrigin::scheduled, false);
        return;
    }
    runningVersion_ = *running;
    // A staging folder still here was left by a run that ended before installing it.
    if (worker_)
        worker_->async([staging = stagingFolder()] { removeQuietly(staging); });
    scheduleNext();
}

void UpdateEngine::check(CheckOrigin origin) {
    if (!started_ || !worker_)
        return;
    if (startFailure_) {
        delegate_.failed(*startFailure_, origin, false);
        return;
    }
    if (busy_) {
        // The user is answered once the work under way is done.
        if (origin == CheckOrigin::user)
            userCheckWaiting_ = true;
        return;
    }
    // Stays set through the download as well, until jobEnded.
    busy_ = true;
    if (nextCheck_)
        nextCheck_->cancel();
    nextCheck_.reset();

    auto job = std::make_shared<Job>();
    job->origin = origin;
    // Asking for a check always includes the download; the setting counts only for the other
    // origins.
    job->download = origin == CheckOrigin::user || downloadsAutomatically_;
    job->skippedVersion = environment_.defaults->string(skippedVersionKey);
    if (staged_)
        job->stagedVersion = staged_->version.text();
    job->phaseGroup = phaseGroup();
    job->now = environment_.now();
    job->running = *MachineVersion::parse(runningVersion_);
    job->feedURL = configuration_.appcastURL;
    job->settings.userAgent = configuration_.userAgent;
    job->settings.certificateAuthorities = environment_.certificateAuthorities;
    job->key = *EdDSAPublicKey::fromBase64(configuration_.publicEdDSAKey);
    job->staging = stagingFolder();
    job->installFolder = installFolder();
    job->executableName = environment_.executablePath.filename().string();
    worker_->async([job, shared = shared_] {
        job->run(*shared);
        // Posted after everything the job itself reports, so the engine counts as busy until those
        // reports have been handed over.
        shared->report([](UpdateEngine& engine) { engine.jobEnded(); });
    });
}

void UpdateEngine::jobEnded() {
    // Must be cleared before the waiting check starts, or check() would only mark it as waiting
    // again.
    busy_ = false;
    lastAttempt_ = environment_.now();
    if (std::exchange(userCheckWaiting_, false))
        check(CheckOrigin::user);
    else
        scheduleNext();
}

void UpdateEngine::lastCheckTime(Date when) {
    environment_.defaults->setObject(lastCheckTimeKey, when.secondsSince1970);
}

// The staging folder was cleared before this was reported, so an update staged earlier no longer
// has a tree and can be neither offered nor installed.
void UpdateEngine::downloadStarted(const AppcastItem& item) {
    staged_.reset();
    pending_.reset();
    delegate_.downloadStarted(item, item.enclosureLength);
}

void UpdateEngine::ready(const AppcastItem& item, CheckOrigin origin) {
    staged_ = item;
    delegate_.readyToInstall(item, origin);
    // The user is asked about an update found on request; one found on its own is installed at
    // the next quit.
    if (origin != CheckOrigin::user)
        installOnQuit();
}

void UpdateEngine::installOnQuit() {
    // An update already armed is left alone, so a repeated call does not tell the delegate twice.
    if (!staged_ || pending_)
        return;
    pending_ = staged_;
    delegate_.willInstallOnQuit(*pending_);
}

void UpdateEngine::skipVersion() {
    if (!staged_)
        return;
    // Job::run compares this text with each item's version text, character for character: skipping
    // 2.0 does not skip an item written as 2.
    environment_.defaults->setObject(skippedVersionKey, staged_->version.text());
    staged_.reset();
    pending_.reset();
    if (worker_)
        worker_->async([staging = stagingFolder()] { removeQuietly(staging); });
}

void UpdateEngine::remindLater() {
    // The update stays staged, so installOnQuit can arm it again, and a later downloading check
    // that finds the same version offers it without fetching it.
    pending_.reset();
}

UpdateEngine::InstallOutcome UpdateEngine::installPendingUpdate(std::string& error) {
    // The worker has to be finished before the tree is moved, since both use the staging folder.
    // No check can start afterwards, because check() returns without a worker.
    stop();
    if (!pending_)
        return InstallOutcome::nothingPending;
    auto item = *pending_;
    pending_.reset();
    staged_.reset();
    bool installed = UpdateInstaller::install(stagingFolder() / treeFolderName, installFolder(),
                                              environment_.executablePath.filename().string(),
                                              item.version.text(), error);
    // Done after a failure too, so a later run has to download the update again.
    removeQuietly(stagingFolder());
    return installed ? InstallOutcome::installed : InstallOutcome::failed;
}

void UpdateEngine::scheduleNext() {
    // At most one check waits at a time: the old one is cancelled even when no new one follows.
    // While a job runs none is set, and jobEnded calls this again.
    if (nextCheck_)
        nextCheck_->cancel();
    nextCheck_.reset();
    if (!started_ || startFailure_ || !checksAutomatically_ || busy_ || !worker_)
        return;
    std::optional<Date> lastCheck;
    // A stored value that is not a double counts as no earlier check.
    if (auto stored = environment_.defaults->object(lastCheckTimeKey))
        if (const auto* seconds = std::get_if<double>(&*stored))
            lastCheck = Date::fromSecondsSince1970(*seconds);
    double delay =
        UpdateSchedule::delayUntilNextCheck(lastCheck, lastAttempt_, interval_, environment_.now());
    // The item holds the engine by plain pointer, which is why stop() has to cancel it before the
    // engine goes.
    nextCheck_ = std::make_shared<ferrow::platform::DispatchWorkItem>([this] {
        nextCheck_.reset();
        check(CheckOrigin::scheduled);
    });
    environment_.mainQueue->postAfter(ferrow::platform::seconds(delay), nextCheck_);
}

// The group is drawn once and kept in the defaults, so this installation holds the same place in
// phased releases from one check to the next. A stored value of another type or out of range is
// replaced by a new draw.
int UpdateEngine::phaseGroup() {
    if (auto stored = environment_.defaults->object(phaseGroupKey))
        if (const auto* group = std::get_if<std::int64_t>(&*stored))
            if (*group >= 0 && *group < UpdateSchedule::phaseGroupCount)
                return static_cast<int>(*group);
    int group = 0;
    if (environment_.drawPhaseGroup) {
        group = environment_.drawPhaseGroup();
    } else {
        std::random_device device;
        group = static_cast<int>(device() % UpdateSchedule::phaseGroupCount);
    }
    // A group handed in by the environment may lie outside the range; the highest allowed is one
    // below the count.
    group = std::clamp(group, 0, UpdateSchedule::phaseGroupCount - 1);
    environment_.defaults->setObject(phaseGroupKey, static_cast<std::int64_t>(group));
    return group;
}

} // namespace palem::engine
