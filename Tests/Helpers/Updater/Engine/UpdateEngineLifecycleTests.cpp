/*
 * Drives the update engine from start to quit against a local HTTPS server: staging an update,
 * installing it, scheduling checks, asking the user and being destroyed in the middle of a
 * download. A test publishes a feed and an archive through the harness, starts the adapter, asks
 * for a check and waits in settle() before it looks at events, state and folders. Time is moved by
 * hand through the harness's clocks, so hours of schedule pass at once. The install tests run a
 * real program before and after the swap, because its output shows which tree is in place.
 */
#include "Helpers/Updater/Engine/UpdateEngine.h"
#include "Helpers/Updater/FrameworkUpdaterService.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/UpdateEngineHarness.h"
#include "Tests/Support/WithoutFileOverride.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace ferrow::testing {
namespace {

namespace fs = std::filesystem;
using palem::UpdaterEvent;
using palem::engine::UpdateEngine;
using Choice = palem::UpdateCheckPresenting::Choice;

// Reads the bytes as they are, line ends included. A file that cannot be opened gives an empty
// string, which a comparison with the expected text then catches.
std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The order of a directory iteration is unspecified, so the names are sorted to be comparable with
// a written list. Only direct entries are listed, not what lies below them.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The tests expect the version and a newline, such as "1.0\n", so the result tells which tree the
// program was run from. The output is read before the wait, so that a child with much to write is
// not waited for while nobody reads.
std::string runProbe(const fs::path& executable) {
    ChildProcess probe(executable.string(), {}, {});
    auto output = probe.readRemainingOutput();
    probe.wait();
    return output;
}

// The cast to int lets the tests compare the count with plain literals without mixing signed and
// unsigned values.
template <typename Event> int countOf(const std::vector<UpdaterEvent>& events) {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [](const auto& event) {
        return std::holds_alternative<Event>(event.value);
    }));
}

template <typename State> bool stateIs(const UpdateEngineHarness& h) {
    return std::holds_alternative<State>(h.state.current().value);
}

// The real probe program, installed as version 1.0, updated to 2.0 through the server.
struct ProbeInstall : UpdateEngineHarness {
    // Built from the base's installFolder, which is ready because a base class is constructed
    // before the members of the derived one.
    fs::path probe = installFolder / "UpdateProbe";

    ProbeInstall() {
        // The removal has to come before the name changes, since it finds the harness's own
        // executable under the old name.
        fs::remove(installFolder / executableName);
        executableName = "UpdateProbe";
        fs::copy_file(FERROW_PROGRAM_UpdateProbe, probe);
        // The engine is given the copy in the install folder as the running program, so an update
        // replaces that copy and not the built probe itself.
        environment.executablePath = probe;
        // Both versions use the same program bytes, and only the version file beside them differs.
        // A change in the output from 1.0 to 2.0 can therefore come only from the swapped tree.
        auto program = readFile(FERROW_PROGRAM_UpdateProbe);
        publish("2.0", makeTarGz({{"./UpdateProbe", program, 0755}, {"./version", "2.0\n"}}));
    }

    // A background check downloads, checks and stages 2.0.
    bool stageTheUpdate() {
        // A true result says that the engine came to rest, not that the check succeeded: a failed
        // check settles with true as well.
        start();
        adapter->checkForUpdatesInBackground();
        return settle();
    }
};

TEST(UpdateEngineInstall, SwapsTheInstallFolderOfARealExecutableAtQuit) {
    ProbeInstall h;
    ASSERT_EQ(runProbe(h.probe), "1.0\n");
    h.start();
    h.adapter->checkForUpdatesInBackground();
    ASSERT_TRUE(h.settle());
    // With nobody to ask, a background check leaves its update pending for the quit by itself.
    ASSERT_EQ(h.adapter->engine().pendingUpdate()->version.text(), "2.0");
    // Nothing of the update has run or moved yet.
    EXPECT_EQ(runProbe(h.probe), "1.0\n");

    std::string error;
    EXPECT_EQ(h.adapter->engine().installPendingUpdate(error),
              UpdateEngine::InstallOutcome::installed)
        << error;
    EXPECT_EQ(runProbe(h.probe), "2.0\n");
    // Neither the old tree nor the staging folder is left behind.
    EXPECT_EQ(namesIn(h.root.path()), (std::vector<std::string>{"Ferrow", "data"}));
    // The staging folder lived in the data folder, so an empty data folder shows that the swap
    // used up or removed all of it.
    EXPECT_TRUE(fs::is_empty(h.dataFolder));
}

TEST(UpdateEngineInstall, LeavesTheOldTreeWhenTheStagedOneIsNoLongerRight) {
    ProbeInstall h;
    ASSERT_TRUE(h.stageTheUpdate());
    // The tree was already checked when it was staged. Changing it afterwards means that only a
    // second check, made at install time, can notice.
    writeTextFile(h.stagedTree() / "version", "3.0\n");

    std::string error;
    EXPECT_EQ(h.adapter->engine().installPendingUpdate(error),
              UpdateEngine::InstallOutcome::failed);
    // The message has to name the version that was found, so that the cause can be read from it.
    EXPECT_NE(error.find("3.0"), std::string::npos) << error;
    EXPECT_EQ(runProbe(h.probe), "1.0\n");
    EXPECT_EQ(readFile(h.installFolder / "version"), "1.0\n");
}

TEST(UpdateEngineInstall, LeavesTheOldTreeWhenTheUpdateCannotBePutBesideIt) {
    ProbeInstall h;
    ASSERT_TRUE(h.stageTheUpdate());
    // The folder holding the install folder stops taking new entries after the download.
    fs::permissions(h.root.path(), fs::perms(0555));
    std::string error;
    {
        // The inner block limits the override to the install call, so it has ended before the
        // permissions are put back and the probe is run.
        WithoutFileOverride withoutOverride;
        EXPECT_EQ(h.adapter->engine().installPendingUpdate(error),
                  UpdateEngine::InstallOutcome::failed);
    }
    // Write permission comes back whatever the install did, so that the temporary tree can be
    // changed and removed again.
    fs::permissions(h.root.path(), fs::perms(0755));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(runProbe(h.probe), "1.0\n");
    // The list also shows that no partly copied tree was left beside the install folder.
    EXPECT_EQ(namesIn(h.root.path()), (std::vector<std::string>{"Ferrow", "data"}));
}

TEST(UpdateEngineInstall, InstallsNothingWithoutAnAgreedUpdate) {
    ProbeInstall h;
    // The engine is started but no check is asked for, so the quit finds nothing to do. That has
    // an outcome of its own and does not count as a failure.
    h.start();
    std::string error;
    EXPECT_EQ(h.adapter->engine().installPendingUpdate(error),
              UpdateEngine::InstallOutcome::nothingPending);
    EXPECT_EQ(runProbe(h.probe), "1.0\n");
}

TEST(UpdateEngineInstall, AFailedLaterCheckKeepsTheUpdateWaitingForTheQuit) {
    ProbeInstall h;
    ASSERT_TRUE(h.stageTheUpdate());
    // From here on the feed is gone, so the second check fails before it can judge any version.
    // The tree staged by the first check must survive that.
    h.server.serve("/ferrow.xml", {404, "", {}, std::nullopt});
    h.adapter->checkForUpdatesInBackground();
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(countOf<UpdaterEvent::Failed>(h.events), 1);

    std::string error;
    EXPECT_EQ(h.adapter->engine().installPendingUpdate(error),
              UpdateEngine::InstallOutcome::installed)
        << error;
    EXPECT_EQ(runProbe(h.probe), "2.0\n");
}

TEST(UpdateEngineStart, RemovesAStagingFolderLeftByACrash) {
    UpdateEngineHarness h;
    auto staging = h.dataFolder / UpdateEngine::stagingFolderName;
    // Imitates a run that ended between the download and the install: a tree folder and part of an
    // archive are on disk before the engine exists.
    fs::create_directories(staging / "tree");
    writeTextFile(staging / "archive.tar.gz", "half");
    h.start();
    h.adapter.reset(); // waits for the engine's queued work
    EXPECT_FALSE(fs::exists(staging));
    // The folder is removed by the start itself and not as part of a check, so the server is never
    // asked.
    EXPECT_EQ(h.server.requestCount(), 0);
}

// The scheduled check reports that it began when its request goes out, not when it is
// scheduled; the time of the last check moves only when a check has read the feed.
TEST(UpdateEngineSchedule, ReportsACheckWhenItBeginsAndKeepsTheLastCheckOfFailures) {
    UpdateEngineHarness h;
    h.publish("1.0", UpdateEngineHarness::updateArchive("1.0"));
    // The stored check is 600 seconds old and the interval is 3600, so the first check is due 3000
    // seconds after the start.
    double lastCheck = h.wallClock - 600;
    h.defaults.setObject(UpdateEngine::lastCheckTimeKey, lastCheck);
    h.makeAdapter();
    // The settings are made before the start, so that the first schedule is already worked out
    // from them.
    h.adapter->setIntervalBetweenChecks(3600);
    h.adapter->setChecksAutomatically(true);
    h.adapter->startUpdater();
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(h.events.empty());
    EXPECT_EQ(stateIs<palem::UpdaterState::Idle>(h), true);

    // After 2999 seconds the stored check is 3599 seconds old, one short of the interval. Both
    // clocks move by the same amount, since the stored time is compared with the wall clock while
    // the timers run on the other.
    h.clock.advance(platform::seconds(2999));
    h.wallClock += 2999;
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(h.events.empty());
    EXPECT_EQ(h.server.requestCount(), 0);

    h.clock.advance(platform::seconds(1));
    h.wallClock += 1;
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(countOf<UpdaterEvent::CheckStarted>(h.events), 1);
    EXPECT_EQ(countOf<UpdaterEvent::CheckFinishedNoUpdate>(h.events), 1);
    EXPECT_EQ(h.server.requestCount(), 1);
    // The exact value can be compared because the wall clock stands still unless the test moves
    // it.
    EXPECT_EQ(h.defaults.object(UpdateEngine::lastCheckTimeKey),
              std::optional<platform::DefaultsValue>(h.wallClock));

    // The feed goes away: the next scheduled check fails, keeps the stored time, and is tried
    // again only an interval later.
    h.server.serve("/ferrow.xml", {404, "", {}, std::nullopt});
    // Kept aside because the wall clock moves on, while the stored time must stay at this value
    // through the failure.
    double succeeded = h.wallClock;
    h.clock.advance(platform::seconds(3600));
    h.wallClock += 3600;
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(countOf<UpdaterEvent::Failed>(h.events), 1);
    EXPECT_EQ(h.defaults.object(UpdateEngine::lastCheckTimeKey),
              std::optional<platform::DefaultsValue>(succeeded));
    h.clock.advance(platform::seconds(3599));
    h.wallClock += 3599;
    ASSERT_TRUE(h.settle());
    // The two requests are the success and the failure. By now the stored time is 3600 + 3599 =
    // 7199 seconds old, so the next attempt is counted from the failed one and not from the stored
    // time, which would make it overdue.
    EXPECT_EQ(h.server.requestCount(), 2);
}

TEST(UpdateEngineSchedule, ChecksNothingOnItsOwnWhileAutomaticChecksAreOff) {
    UpdateEngineHarness h;
    h.makeAdapter();
    h.adapter->setChecksAutomatically(false);
    h.adapter->startUpdater();
    // Ten hours pass on both clocks without a request or an event.
    h.clock.advance(platform::seconds(10 * 3600));
    h.wallClock += 10 * 3600;
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(h.events.empty());
    EXPECT_EQ(h.server.requestCount(), 0);
}

// Shows what a check the user asked for found, and answers as the test says.
class AnsweringPresenter final : public palem::UpdateCheckPresenting {
public:
    explicit AnsweringPresenter(Choice choice) : choice_(choice) {}
    // The answer is given inside this call, before it returns, so the engine has to cope with an
    // immediate answer. The entry is recorded first and is in the list whatever the answer sets
    // off.
    void showUpdate(const std::string& version, std::function<void(Choice)> answer) override {
        shown.push_back("update " + version);
        answer(choice_);
    }
    void showUpToDate() override { shown.push_back("up to date"); }
    void showError(const std::string& description) override {
        shown.push_back("error " + description);
    }
    std::vector<std::string> shown;

private:
    Choice choice_;
};

struct UserCase {
    const char* what;
    Choice choice;
    // The end of the event list only, in the words of palem::describe. The events before it are
    // not compared.
    std::vector<std::string> lastEvents;
    bool pending;
    // A later background check offers the same version again.
    bool offeredAgain;
};

// GoogleTest finds this through the argument's namespace and prints the case by its name when it
// fails, so it has to stay in the same namespace as the struct.
void PrintTo(const UserCase& c, std::ostream* out) {
    *out << c.what;
}

class UpdateEngineUserCheck : public ::testing::TestWithParam<UserCase> {};

TEST_P(UpdateEngineUserCheck, AsksTheUserAboutADownloadedUpdate) {
    const auto& c = GetParam();
    UpdateEngineHarness h;
    h.publish("2.0", UpdateEngineHarness::updateArchive("2.0"));
    auto presenter = std::make_shared<AnsweringPresenter>(c.choice);
    h.makeAdapter(presenter);
    // Automatic downloads are off, yet each case expects "ready to install 2.0": a check that the
    // user asked for downloads all the same.
    h.adapter->setDownloadsAutomatically(false);
    h.adapter->startUpdater();
    h.adapter->checkForUpdates();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(presenter->shown, std::vector<std::string>{"update 2.0"});
    // Guards the iterator arithmetic below, which would step in front of the first event if fewer
    // had arrived than the case lists.
    ASSERT_GE(h.events.size(), c.lastEvents.size());
    std::vector<std::string> last;
    for (auto it = h.events.end() - static_cast<long>(c.lastEvents.size()); it != h.events.end();
         ++it)
        last.push_back(palem::describe(*it));
    EXPECT_EQ(last, c.lastEvents);
    EXPECT_EQ(h.adapter->engine().pendingUpdate().has_value(), c.pending);
    ASSERT_EQ(h.checkEnds.size(), 1u);
    // The check counts as successful whatever the user answered, because the feed was read and an
    // update was offered.
    EXPECT_EQ(h.checkEnds[0], (palem::UpdateCheckFinished{palem::UpdateCheckOrigin::user, true}));

    h.events.clear();
    h.adapter->checkForUpdatesInBackground();
    ASSERT_TRUE(h.settle());
    // After a skip the background check finds nothing new, so there are no finds and one "no
    // update". After the other two answers it is the other way round.
    EXPECT_EQ(countOf<UpdaterEvent::UpdateFound>(h.events), c.offeredAgain ? 1 : 0);
    EXPECT_EQ(countOf<UpdaterEvent::CheckFinishedNoUpdate>(h.events), c.offeredAgain ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateEngineUserCheck,
    ::testing::Values(UserCase{"install on quit",
                               Choice::installOnQuit,
                               {"ready to install 2.0", "installs 2.0 on quit"},
                               true,
                               true},
                      UserCase{"skip this version",
                               Choice::skipThisVersion,
                               {"ready to install 2.0", "user skipped 2.0"},
                               false,
                               false},
                      UserCase{"remind me later",
                               Choice::remindLater,
                               {"ready to install 2.0", "user deferred the update"},
                               false,
                               true}));

TEST(UpdateEngineUserCheck, ShowsThatTheInstallationIsUpToDateOrTheError) {
    UpdateEngineHarness h;
    h.publish("1.0", UpdateEngineHarness::updateArchive("1.0"));
    auto presenter = std::make_shared<AnsweringPresenter>(Choice::remindLater);
    h.start(presenter);
    h.adapter->checkForUpdates();
    ASSERT_TRUE(h.settle());
    // The reply has status 200 but breaks off inside the first tag, so the failure comes from
    // reading the feed and not from the network.
    h.server.serve("/ferrow.xml", {200, "<rss", {}, std::nullopt});
    h.adapter->checkForUpdates();
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(presenter->shown.size(), 2u);
    EXPECT_EQ(presenter->shown[0], "up to date");
    // The user's sentence for the engine's error, with its detail.
    EXPECT_TRUE(
        presenter->shown[1].starts_with("error The update failed: the update feed cannot be read"))
        << presenter->shown[1];
    // Background checks show nothing.
    h.adapter->checkForUpdatesInBackground();
    // The broken feed is still being served, so this check fails too, and the presenter must not
    // hear of it.
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(presenter->shown.size(), 2u);
}

TEST(UpdateEngineUserCheck, AStagedUpdateIsOfferedAgainWithoutASecondDownload) {
    UpdateEngineHarness h;
    h.publish("2.0", UpdateEngineHarness::updateArchive("2.0"));
    auto presenter = std::make_shared<AnsweringPresenter>(Choice::remindLater);
    h.start(presenter);
    h.adapter->checkForUpdates();
    ASSERT_TRUE(h.settle());
    h.adapter->checkForUpdates();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(presenter->shown, (std::vector<std::string>{"update 2.0", "update 2.0"}));
    // The user is asked twice, but the tree staged by the first check answers the second one, so
    // the archive is requested once.
    EXPECT_EQ(h.server.requestCount("/ferrow-2.0.tar.gz"), 1);
    EXPECT_EQ(countOf<UpdaterEvent::DownloadStarted>(h.events), 1);
}

TEST(UpdateEngineUserCheck, AskedDuringABackgroundCheckIsAnsweredAfterIt) {
    UpdateEngineHarness h;
    h.publish("2.0", UpdateEngineHarness::updateArchive("2.0"));
    auto presenter = std::make_shared<AnsweringPresenter>(Choice::installOnQuit);
    h.start(presenter);
    h.adapter->checkForUpdatesInBackground();
    // Asked with no settling in between, while the background check still has its work to do.
    h.adapter->checkForUpdates();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(presenter->shown, std::vector<std::string>{"update 2.0"});
    // The user's request is not merged into the running check. It becomes a second check with its
    // own start, and it finds the update already staged.
    EXPECT_EQ(countOf<UpdaterEvent::CheckStarted>(h.events), 2);
    EXPECT_EQ(h.server.requestCount("/ferrow-2.0.tar.gz"), 1);
}

// The service over this engine: "last checked" moves once an asked-for check has read the
// feed, and not when it fails.
TEST(UpdateEngineService, LastCheckedMovesOnlyAfterAReadFeed) {
    UpdateEngineHarness h;
    h.server.serve("/ferrow.xml", {500, "", {}, std::nullopt});
    // Each call gives a time one second later. The tests below look only at whether a time is
    // present, not at its value.
    int clockCalls = 0;
    palem::FrameworkUpdaterService service(
        h.configuration, h.defaults,
        palem::UpdateControllerAdapter::factory(h.configuration, h.environment, nullptr),
        [&] { return platform::Date::fromSecondsSince1970(++clockCalls); });
    service.start();
    service.checkForUpdates();
    // The service owns its adapter here, so the harness's settle() does not watch it. This loop
    // runs the queue and collects events until the state is idle or an error, and gives up after
    // 30 seconds. At least one event is required, because the state may be at rest before the
    // check has begun.
    auto settle = [&] {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            h.queue.runPending();
            auto events = service.events()->take();
            for (const auto& event : events)
                h.events.push_back(event);
            if (!h.events.empty() &&
                (std::holds_alternative<palem::UpdaterState::Idle>(service.state().value) ||
                 std::holds_alternative<palem::UpdaterState::Error>(service.state().value)))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    };
    ASSERT_TRUE(settle());
    EXPECT_FALSE(service.lastCheckedAt());
    h.publish("1.0", UpdateEngineHarness::updateArchive("1.0"));
    // Without this, the events of the first check and the error state it left would end the second
    // wait at once.
    h.events.clear();
    service.checkForUpdates();
    ASSERT_TRUE(settle());
    // The wait can end while callbacks are still queued, and the time of the last check may be set
    // by one of them.
    while (h.queue.runPending() > 0) {
    }
    EXPECT_TRUE(service.lastCheckedAt());
    EXPECT_TRUE(std::holds_alternative<palem::UpdaterState::Idle>(service.state().value));
}

TEST(UpdateEngineLifetime, GoingAwayDuringADownloadStopsItAndReportsNothingMore) {
    UpdateEngineHarness h;
    auto archive = UpdateEngineHarness::updateArchive("2.0");
    auto item = h.publish("2.0", archive);
    // Large enough to be under way when the adapter goes.
    item.length = 64 * 1024 * 1024;
    // The served body has the 67,108,864 bytes that the feed promises, so a wrong length cannot be
    // what ends the download.
    h.server.serve(
        "/ferrow-2.0.tar.gz",
        {200, std::string(static_cast<std::size_t>(item.length), 'x'), {}, std::nullopt});
    h.server.serve("/ferrow.xml", {200, testFeed({item}), {}, std::nullopt});
    h.start();
    h.adapter->checkForUpdatesInBackground();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The download has to be reported before the adapter goes, or the test would only cover an
    // engine at rest.
    while (countOf<UpdaterEvent::DownloadStarted>(h.events) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        h.queue.runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto reported = h.events.size();
    h.adapter.reset();
    // Callbacks that were queued before or during the destruction get their chance here. One that
    // still reported would raise the event count above the number noted before.
    h.queue.runPending();
    EXPECT_EQ(h.events.size(), reported);
    EXPECT_EQ(countOf<UpdaterEvent::ReadyToInstall>(h.events) +
                  countOf<UpdaterEvent::Failed>(h.events),
              0);
    EXPECT_FALSE(fs::exists(h.dataFolder / UpdateEngine::stagingFolderName));
}

} // namespace
} // namespace ferrow::testing
