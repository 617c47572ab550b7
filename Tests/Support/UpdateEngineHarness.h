/*
 * Sets up what an update test needs and drives the engine through it. The constructor lays out an
 * installed version on disk and fills in the configuration and environment. A test then publishes
 * a signed archive with its feed, calls start, and pumps the queue with settle. What the engine
 * reports passes through the bridge into `state`, `events` and `checkEnds` for the test to
 * inspect. The adapter exists only after makeAdapter or start, and settle needs it.
 */
#pragma once

#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Foundation/UserDefaults.h"
#include "Helpers/Updater/UpdateControllerAdapter.h"
#include "Helpers/Updater/UpdateDelegateBridge.h"
#include "Tests/Support/HttpsTestServer.h"
#include "Tests/Support/TemporaryDirectory.h"
#include "Tests/Support/TestArchive.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ferrow::testing {

// One version in a test feed.
struct TestFeedItem {
    std::string version;
    std::string displayVersion;
    std::string url;
    long long length = 0;
    std::string signature;
    // Kept as text, so a feed can also carry a value that is not a number.
    std::optional<std::string> phasedRolloutInterval;
    std::optional<std::string> publishedAt;
};

// Values are inserted without XML escaping, so each must already be valid where it lands: an
// ampersand in a URL has to arrive escaped.
inline std::string testFeed(const std::vector<TestFeedItem>& items) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<rss version=\"2.0\" xmlns:palem=\"" +
                      std::string(palem::engine::appcastNamespace) + "\">\n<channel>\n";
    for (const auto& item : items) {
        xml += "<item><title>Ferrow " + item.displayVersion + "</title>";
        xml += "<palem:version>" + item.version + "</palem:version>";
        xml += "<palem:shortVersionString>" + item.displayVersion + "</palem:shortVersionString>";
        // An unset optional leaves the element out altogether, which differs from an empty
        // element.
        if (item.phasedRolloutInterval)
            xml += "<palem:phasedRolloutInterval>" + *item.phasedRolloutInterval +
                   "</palem:phasedRolloutInterval>";
        if (item.publishedAt)
            xml += "<pubDate>" + *item.publishedAt + "</pubDate>";
        xml += "<enclosure url=\"" + item.url + "\" length=\"" + std::to_string(item.length) +
               "\" type=\"application/gzip\" palem:edSignature=\"" + item.signature + "\"/>";
        xml += "</item>\n";
    }
    return xml + "</channel>\n</rss>\n";
}

inline void writeTextFile(const std::filesystem::path& path, const std::string& text,
                          std::filesystem::perms perms = std::filesystem::perms(0644)) {
    // The temporary stream closes at the end of this statement, so the permissions are set on a
    // finished file and may take write access away.
    std::ofstream(path, std::ios::binary) << text;
    std::filesystem::permissions(path, perms);
}

// An installed tree of version 1.0 in a temporary folder, the update server and its signing key,
// and the engine behind its adapter, reporting into a state box and an event list as the
// updater service would. The main queue is run by hand.
struct UpdateEngineHarness {
    // Members are destroyed in reverse order: the adapter goes first, while the queue, defaults,
    // server and folder it was set up with still exist. Keep `root` above the paths built from it
    // and `clock` above `queue`.
    TemporaryDirectory root;
    HttpsTestServer server;
    TestSigningKey signingKey;
    // Drives the queue's due times. The environment's date comes from `wallClock` instead, so
    // moving one leaves the other where it was.
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    platform::InMemoryUserDefaults defaults;
    std::filesystem::path installFolder = root / "Ferrow";
    std::filesystem::path dataFolder = root / "data";
    std::string executableName = "ferrow";
    palem::UpdaterConfiguration configuration;
    palem::engine::UpdateEngineEnvironment environment;
    // 2027-01-15 08:00:00 UTC.
    double wallClock = 1'800'000'000;
    // The last archive published.
    long long archiveLength = 0;

    std::vector<palem::UpdaterEvent> events;
    std::vector<palem::UpdateCheckFinished> checkEnds;
    palem::StateBox state;
    std::shared_ptr<palem::UpdateDelegateBridge> bridge;
    std::unique_ptr<palem::UpdateControllerAdapter> adapter;

    UpdateEngineHarness() {
        std::filesystem::create_directories(installFolder);
        std::filesystem::create_directories(dataFolder);
        writeTextFile(installFolder / executableName, "the old build",
                      std::filesystem::perms(0755));
        writeTextFile(installFolder / "version", "1.0\n");
        configuration = {.appcastURL = server.url("/ferrow.xml"),
                         .publicEdDSAKey = signingKey.publicKeyBase64(),
                         .checkInterval = 3600,
                         .automaticDownload = true,
                         .userAgent = "Ferrow (PalemUpdater 1.0)",
                         .minimumMacOSVersion = std::nullopt};
        environment.mainQueue = &queue;
        environment.defaults = &defaults;
        environment.dataDirectory = dataFolder;
        environment.executablePath = installFolder / executableName;
        environment.certificateAuthorities = server.certificateFile();
        // Reads `wallClock` at each call, so a test moves the date by assigning to it. The lambda
        // holds `this`, so the harness must stay at one address.
        environment.now = [this] { return platform::Date::fromSecondsSince1970(wallClock); };
        environment.drawPhaseGroup = [] { return 0; };
    }

    // Builds the adapter without starting it, so a test can act in between. `configuration` and
    // `environment` are handed over here, so change them beforehand. A second call replaces the
    // bridge and adapter but keeps the events and state gathered so far.
    void makeAdapter(std::shared_ptr<palem::UpdateCheckPresenting> presenter = nullptr) {
        bridge = std::make_shared<palem::UpdateDelegateBridge>(
            [this](const palem::UpdaterEvent& event) {
                // State comes first, so it already reflects an event by the time that event is in
                // `events`.
                state.apply(event);
                events.push_back(event);
            },
            [this](const palem::UpdateCheckFinished& finished) { checkEnds.push_back(finished); });
        adapter = std::make_unique<palem::UpdateControllerAdapter>(configuration, environment,
                                                                   bridge, std::move(presenter));
        adapter->setDownloadsAutomatically(configuration.automaticDownload);
    }

    void start(std::shared_ptr<palem::UpdateCheckPresenting> presenter = nullptr) {
        makeAdapter(std::move(presenter));
        adapter->startUpdater();
    }

    // A good update tree of `version`, packed.
    static std::string updateArchive(const std::string& version,
                                     const std::string& executable = "the new build",
                                     const std::string& executableName = "ferrow") {
        return makeTarGz({{"./", "", 0755, TestArchiveEntry::Kind::folder},
                          {"./" + executableName, executable, 0755},
                          {"./version", version + "\n", 0644},
                          {"./lib", "", 0755, TestArchiveEntry::Kind::folder},
                          {"./lib/data.txt", "payload", 0644}});
    }

    // Serves the archive and a feed whose one item offers it as `version`.
    TestFeedItem publish(const std::string& version, const std::string& archive) {
        // Version 2.0 is served at /ferrow-2.0.tar.gz. The archive is put up before the feed, so
        // the new feed does not point at something not yet served.
        server.serve("/ferrow-" + version + ".tar.gz", {200, archive, {}, std::nullopt});
        archiveLength = static_cast<long long>(archive.size());
        // Length and signature are taken from the very bytes served. The item is returned so that
        // a test can alter a field and serve a changed feed.
        TestFeedItem item{version,
                          version,
                          server.url("/ferrow-" + version + ".tar.gz"),
                          static_cast<long long>(archive.size()),
                          signingKey.sign(archive),
                          std::nullopt,
                          std::nullopt};
        server.serve("/ferrow.xml", {200, testFeed({item}), {}, std::nullopt});
        return item;
    }

    // Runs the main queue until the engine has no work left, for at most `limit`.
    bool settle(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        // The limit runs on real time, while the queue's due times run on `clock`, which this loop
        // does not advance.
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            queue.runPending();
            auto due = queue.nextDue();
            // A task due later than `clock` does not count as work left: if it is due an hour
            // ahead and the engine is idle, this returns true. To run that task, a test advances
            // the clock and settles again.
            if (!adapter->engine().isBusy() && (!due || *due > clock.now()))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Only builds the path; the tree need not exist.
    std::filesystem::path stagedTree() const {
        return dataFolder / palem::engine::UpdateEngine::stagingFolderName / "tree";
    }
};

} // namespace ferrow::testing
