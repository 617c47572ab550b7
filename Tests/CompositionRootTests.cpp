// The whole core as the application builds it, over the simulated desktop: real adapters, the
// real script interpreter's stand-in in its own process, the real guard program and habit file.
#include "CompositionRoot.h"

#include "Bundles/FileSystemBundles.h"
#include "Engine/Learning/LearningService.h"
#include "Engine/Session/SwitchSession.h"
#include "Engine/Switcher/SwitcherCoordinator.h"
#include "Engine/Switcher/TakeoverController.h"
#include "Engine/Switcher/ThumbnailStore.h"
#include "Engine/Tabs/TabDirectory.h"
#include "Engine/Windows/WindowRegistry.h"
#include "Foundation/Log.h"
#include "Foundation/UserDefaults.h"
#include "Helpers/Updater/FerrowUpdaterConfiguration.h"
#include "Helpers/Updater/FrameworkUpdaterService.h"
#include "Helpers/Updater/StubUpdaterService.h"
#include "Process/SystemProcesses.h"
#include "SimulatedDesktop/SimulatedTabs.h"
#include "SimulatedDesktop/SymbolicHotKeyState.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/FakeUpdateController.h"
#include "Tests/Support/SettingsSamples.h"
#include "Tests/Support/SimulatedDesktopHarness.h"
#include "Tests/Support/TemporaryDirectory.h"
#include "Tests/Support/TestDateProvider.h"
#include "Tests/Support/UpdateEngineHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace ferrow {
namespace {

using namespace std::chrono_literals;
using platform::simulated::SceneBuilder;
using platform::simulated::Tab;
using platform::simulated::TabWindow;
using testing::SimulatedDesktopHarness;

constexpr ProcessID browserPID = 501;
constexpr ProcessID mailPID = 502;
constexpr ProcessID notesPID = 503;
constexpr std::uint16_t tabKey = 48;
constexpr auto command = platform::eventtap::kCGEventFlagMaskCommand;

// Three apps with one window each, Mail in front. The tests address the windows by their order
// here: windows[0] is the browser's, windows[1] is Mail's.
platform::simulated::Scene scene() {
    return SceneBuilder()
        .display("Main", {0, 0, 1440, 900})
        .app(browserPID, "com.google.Chrome", "Google Chrome")
        .window("Docs", {0, 25, 1200, 800})
        .app(mailPID, "com.apple.mail", "Mail")
        .window("Inbox", {40, 60, 900, 700})
        .app(notesPID, "com.apple.Notes", "Notes")
        .window("Shopping", {80, 90, 700, 500})
        .frontmost(mailPID)
        .build();
}

// Returns the link's own path so that a member initializer can create and use it in one
// expression. It throws if something already exists at that path, so each fixture needs a fresh
// directory.
std::filesystem::path link(const std::filesystem::path& at, const std::filesystem::path& to) {
    std::filesystem::create_symlink(to, at);
    return at;
}

// Runs the root with real child processes. They find their simulated state through environment
// variables, which belong to the whole test process, so the constructor sets them before build()
// and the destructor removes them again.
class CompositionRootScene : public ::testing::Test {
protected:
    CompositionRootScene() {
        ::setenv("FERROW_FAKE_OSASCRIPT_MODE", "tabs", 1);
        ::setenv("FERROW_FAKE_OSASCRIPT_STATE", tabs.file().c_str(), 1);
        harness.desktop.symbols().keepSymbolicHotKeysIn(directory / "symbolic-hot-keys");
        // The guard is started as a second process and sees the hot keys through this file.
        ::setenv(platform::simulated::SymbolicHotKeyState::environmentVariable,
                 (directory / "symbolic-hot-keys").c_str(), 1);
        tabs.setWindows(
            browserPID, "com.google.Chrome",
            {TabWindow{{Tab{.url = "https://docs.example.com/a", .title = "Docs", .id = "11"},
                        Tab{.url = "https://news.example.org/", .title = "News", .id = "12"},
                        Tab{.url = "https://mail.example.net/", .title = "Webmail", .id = "13"}},
                       0}});
    }
    // A test that fails half way still has its core stopped here. One that has already reset the
    // root skips this step.
    ~CompositionRootScene() override {
        if (root)
            root->coordinator().stop();
        ::unsetenv("FERROW_FAKE_OSASCRIPT_MODE");
        ::unsetenv("FERROW_FAKE_OSASCRIPT_STATE");
        ::unsetenv(platform::simulated::SymbolicHotKeyState::environmentVariable);
    }

    // Called by each test rather than by the constructor, so the scene and the environment
    // variables are in place first. Time comes from the harness and the date provider, and the
    // calendar is UTC, so the machine's clock and time zone play no part in them.
    void build() {
        auto services = harness.desktop.services();
        root = std::make_unique<CompositionRoot>(
            CompositionRoot::Environment{.desktop = services,
                                         .bundles = bundles,
                                         .processes = processes,
                                         .defaults = defaults,
                                         .mainQueue = harness.queue,
                                         .dataDirectory = directory / "data",
                                         .dateProvider = &dates,
                                         .calendar = platform::Calendar("UTC"),
                                         .scriptInterpreter = FERROW_PROGRAM_FakeOsascript,
                                         .systemMajorVersion = 14,
                                         .ownPID = 99});
    }

    // Background reads, tab scripts and the guard are real threads and processes: the main queue
    // runs until the condition holds, within a generous real-time limit.
    bool settleUntil(const std::function<bool()>& condition,
                     std::chrono::milliseconds limit = 10s) {
        // Measured in real time, because the threads and processes waited for do not follow the
        // harness's clock.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            harness.settle();
            // Checked after a turn of the queue and before the deadline, so even a limit of zero
            // gives the condition one chance.
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(2ms);
        }
    }
    // Moves the queue's clock and the calendar date by the same span; with only one of them moved,
    // timers and recorded dates would drift apart. Five seconds become 5.0 for the date provider.
    void advance(platform::Duration span) {
        testing::advance(harness.queue, harness.clock, span);
        dates.advance(std::chrono::duration<double>(span).count());
    }
    // Both values go in as one update. The browser is named as an app whose tabs are wanted;
    // without that the tests would wait in vain for its three tabs.
    void finishOnboarding() {
        root->settings().update([](FerrowSettings& settings) {
            settings.hasCompletedOnboarding = true;
            settings.tabApps = {{"com.google.Chrome", "Google Chrome"}};
        });
    }
    // Opens the file afresh at each call, so it sees what the guard's process wrote as well as
    // this one. Both keys must be on for true; a single disabled one already gives false.
    bool symbolicHotKeysOn() const {
        platform::simulated::SymbolicHotKeyState state(directory / "symbolic-hot-keys");
        return state.isEnabled(1) && state.isEnabled(2);
    }
    // A file that does not exist reads as an empty string, so a search in it fails the expectation
    // instead of throwing.
    std::string habitFile() const {
        std::ifstream in(directory / "data" / "habits.json");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Declared first because later members create files and a link inside it. Members are
    // destroyed in reverse order, so it is also the last to go.
    testing::TemporaryDirectory directory;
    platform::simulated::SimulatedTabs tabs;
    SimulatedDesktopHarness harness{scene()};
    testing::TestDateProvider dates{Date::fromSecondsSince1970(1'700'000'000)};
    platform::InMemoryUserDefaults defaults;
    platform::bundles::FileSystemBundles bundles;
    // The guard is this executable started again; here the guard program stands in for it.
    platform::process::SystemProcesses processes{
        link(directory / "exe", FERROW_PROGRAM_GuardProgram)};
    // Declared last, and so destroyed first, while the desktop, queue and defaults it was built
    // over still exist.
    std::unique_ptr<CompositionRoot> root;
};

// Goes through one whole run: the takeover begins, a quick tap changes the app, a longer hold
// picks a tab, and stopping writes the habits and gives the hot keys back.
TEST_F(CompositionRootScene, HoldingCommandTabToATabSwitchesToItAndStopRestoresTheSystem) {
    build();
    finishOnboarding();
    // Both parts are needed before any key is pressed: the takeover must be answering, and the
    // registry must know all three windows of the scene.
    ASSERT_TRUE(settleUntil([&] {
        return root->takeover().state() == TakeoverController::State::answering &&
               root->registry().windows().size() == 3;
    }));
    EXPECT_FALSE(symbolicHotKeysOn()) << "the system switcher is off while Ferrow answers";

    // A quick tap goes back to the window in front before: the browser.
    harness.desktop.focus(harness.desktop.scene().windows[0].number);
    ASSERT_TRUE(settleUntil([&] { return root->registry().frontmostPID() == browserPID; }));
    harness.desktop.focus(harness.desktop.scene().windows[1].number); // Mail again
    ASSERT_TRUE(settleUntil([&] { return root->registry().frontmostPID() == mailPID; }));
    advance(5s);
    harness.desktop.keyboard().press(tabKey, command);
    harness.desktop.keyboard().release(tabKey);
    // Letting go of Command is what commits the choice; the test waits for the browser only after
    // this.
    harness.desktop.keyboard().holdModifiers(0);
    ASSERT_TRUE(settleUntil([&] { return root->registry().frontmostPID() == browserPID; }));
    advance(5s);

    // The browser's tabs have been listed by the interpreter: hold Command and step through the
    // list until a tab is selected.
    ASSERT_TRUE(settleUntil([&] { return root->tabs().tabs("com.google.Chrome").size() == 3; }));
    harness.desktop.keyboard().holdModifiers(command);
    std::optional<SwitcherItem> selected;
    // Eight presses are more than the three windows and three tabs together, so a list without a
    // tab ends in the failed assertion below and not in an endless loop.
    for (int press = 0; press < 8; ++press) {
        harness.desktop.keyboard().press(tabKey);
        harness.desktop.keyboard().release(tabKey);
        // A condition that is true at once makes this a single turn of the queue, enough to deal
        // with the key before the selection is read.
        settleUntil([] { return true; });
        selected = root->coordinator().session().selectedItem();
        if (selected && std::holds_alternative<TabTarget>(selected->target))
            break;
    }
    ASSERT_TRUE(selected && std::holds_alternative<TabTarget>(selected->target));
    // Copied out while Command is still held, so the comparison below does not depend on what the
    // session keeps after the release.
    const auto chosen = std::get<TabTarget>(selected->target).key;
    harness.desktop.keyboard().holdModifiers(0);
    advance(1s);

    // Asks the simulated browser itself, not the root, so the tab must really have been activated
    // there. It began with index 0, id 11, and has to end on the id that was chosen.
    ASSERT_TRUE(settleUntil([&] {
        const auto window = tabs.frontWindow(browserPID);
        return window && window->tabs[window->active].id == chosen.id;
    }));
    EXPECT_EQ(harness.desktop.scene().frontmost, browserPID);
    EXPECT_NE(chosen.id, "11") << "the tab already in front is not offered";

    // Stopping comes before both checks that follow: the habits are read from disk, and the hot
    // keys are expected back on.
    root->coordinator().stop();
    const auto habits = habitFile();
    EXPECT_NE(habits.find("\"com.apple.mail\""), std::string::npos) << habits;
    EXPECT_NE(habits.find("\"com.google.Chrome\""), std::string::npos) << habits;
    EXPECT_TRUE(symbolicHotKeysOn());
    // Ends the root inside the test, so the destructor finds none left to stop.
    root.reset();
}

// One settings update adds a switcher and withdraws the browser's tabs; the test then checks that
// each half reached the part of the core it concerns.
TEST_F(CompositionRootScene, ASettingsChangeForgetsTheTabsAndReachesTheTakeover) {
    build();
    finishOnboarding();
    ASSERT_TRUE(settleUntil(
        [&] { return root->takeover().state() == TakeoverController::State::answering; }));
    harness.desktop.focus(harness.desktop.scene().windows[0].number);
    ASSERT_TRUE(settleUntil([&] { return root->tabs().tabs("com.google.Chrome").size() == 3; }));
    // Kept for comparison, so the test needs only growth and does not depend on how many hot keys
    // the takeover registers by itself.
    const auto hotKeysBefore = harness.desktop.keyboard().hotKeys().size();

    // Option-1 opens a switcher of the app in front; the browser's tabs are no longer wanted.
    root->settings().update([](FerrowSettings& settings) {
        settings.switchers.push_back(
            {testing::sampleUUID(7), SwitcherScope::currentApp, Shortcut{18, ModifierSet::option}});
        settings.tabApps.clear();
    });
    ASSERT_TRUE(
        settleUntil([&] { return harness.desktop.keyboard().hotKeys().size() > hotKeysBefore; }));

    // Wanted again after a tab closed: the listing from before the change is not served.
    tabs.closeTab(browserPID, 0, 2);
    root->settings().update([](FerrowSettings& settings) {
        settings.tabApps = {{"com.google.Chrome", "Google Chrome"}};
    });
    // The condition never holds, so the queue keeps running for the full 200 ms. There is no event
    // to wait for when showing that an old listing does not return.
    settleUntil([] { return false; }, 200ms);
    // Three could only be the old listing. Two tabs, or none while a new reading is still under
    // way, both pass.
    EXPECT_NE(root->tabs().tabs("com.google.Chrome").size(), 3u);
}

// An updater that records what the root asks of it.
class RecordingUpdater final : public palem::UpdaterService {
public:
    palem::UpdaterState state() const override { return {}; }
    bool automaticallyChecks() const override { return false; }
    void setAutomaticallyChecks(bool) override {}
    bool includePrereleases() const override { return false; }
    void setIncludePrereleases(bool) override {}
    std::optional<Date> lastCheckedAt() const override { return std::nullopt; }
    // Counted rather than flagged, so a second start would show up in the tests.
    void start() override { ++starts; }
    void checkForUpdates() override {}
    void checkForUpdatesInBackground() override {}
    std::shared_ptr<palem::UpdaterEventStream> events() const override { return stream; }
    platform::PassthroughSubject<void>& changes() override { return changed; }

    int starts = 0;
    platform::PassthroughSubject<void> changed;
    // Shared, and the same stream at every call of events(), so a test can hold it on another
    // thread and yield into what the root listens to.
    std::shared_ptr<palem::UpdaterEventStream> stream =
        std::make_shared<palem::UpdaterEventStream>();
};

// The root over a desktop with no tabs to list and no second process: what it builds and how it
// forwards changes.
class CompositionRootWiring : public ::testing::Test {
protected:
    // The sink serves the whole process and writes into this fixture's vector, so it must not
    // outlive the fixture. Entries of other categories are dropped, which lets the tests count
    // exact numbers.
    CompositionRootWiring() {
        platform::Log::setSink([this](const platform::LogEntry& entry) {
            if (entry.category == "App")
                appLog.push_back(entry);
        });
    }
    ~CompositionRootWiring() override {
        if (root)
            root->coordinator().stop();
        // The root goes before the sink is removed, so whatever it logs on its way out still finds
        // a living fixture.
        root.reset();
        platform::Log::setSink({});
    }

    // An empty teamSigned leaves the signing undecided for the root, and a null engine makes it
    // choose its own. Neither the interpreter nor the guard exists at the paths given here.
    void build(std::optional<bool> teamSigned, bool withUpdater,
               palem::UpdateControllerFactory engine = nullptr) {
        auto services = harness.desktop.services();
        CompositionRoot::Environment environment{.desktop = services,
                                                 .bundles = bundles,
                                                 .processes = processes,
                                                 .defaults = defaults,
                                                 .mainQueue = harness.queue,
                                                 .dataDirectory = directory / "data",
                                                 .dateProvider = &dates,
                                                 .calendar = platform::Calendar("UTC"),
                                                 .scriptInterpreter =
                                                     (directory / "no-interpreter").string(),
                                                 .systemMajorVersion = 14,
                                                 .ownPID = 99,
                                                 .teamSigned = teamSigned,
                                                 .updateController = std::move(engine),
                                                 .executablePath = directory / "app" / "ferrow"};
        // Runs after the usual values are filled in, so a test can replace them, and before the
        // environment is moved into the root.
        if (adjust)
            adjust(environment);
        // Only hands over a way to make the updater. The pointer stays null until the root calls
        // it, which is how a test can tell whether it did.
        if (withUpdater)
            environment.teamUpdater = [this] {
                auto updater = std::make_unique<RecordingUpdater>();
                recording = updater.get();
                return updater;
            };
        root = std::make_unique<CompositionRoot>(std::move(environment));
        // Lets work posted during construction finish, so the tests start from a quiet queue.
        harness.settle();
    }

    testing::TemporaryDirectory directory;
    SimulatedDesktopHarness harness{scene()};
    testing::TestDateProvider dates{Date::fromSecondsSince1970(1'700'000'000)};
    platform::InMemoryUserDefaults defaults;
    platform::bundles::FileSystemBundles bundles;
    platform::process::SystemProcesses processes{directory / "no-guard"};
    // Points into an updater the root owns, so it is valid only until the root is reset.
    RecordingUpdater* recording = nullptr;
    // Changes the environment before the root is built.
    std::function<void(CompositionRoot::Environment&)> adjust;
    std::vector<platform::LogEntry> appLog;
    std::unique_ptr<CompositionRoot> root;
};

// Three cases: not signed, undecided and signed. An updater is offered in each of them, so the
// signing alone decides whether it is made.
TEST_F(CompositionRootWiring, OnlyATeamSignedBuildStartsItsUpdaterAndLogsItsEvents) {
    struct Row {
        std::optional<bool> teamSigned;
        bool withUpdater;
        bool expectsRecording;
    };
    for (const Row row :
         {Row{false, true, false}, Row{std::nullopt, true, false}, Row{true, true, true}}) {
        SCOPED_TRACE(::testing::Message() << row.teamSigned.value_or(-1) << row.withUpdater);
        // The last round's updater died with its root and its log entries remain, so both are
        // cleared before the next build.
        recording = nullptr;
        appLog.clear();
        build(row.teamSigned, row.withUpdater);
        EXPECT_EQ(root->isTeamSigned(), row.teamSigned.value_or(false));
        if (!row.expectsRecording) {
            // The in-memory updater, which reaches no feed; nothing of it is logged.
            EXPECT_EQ(recording, nullptr);
            ASSERT_NE(dynamic_cast<palem::StubUpdaterService*>(&root->updater()), nullptr);
            dynamic_cast<palem::StubUpdaterService&>(root->updater())
                .simulate(palem::UpdaterEvent{palem::UpdaterEvent::CheckStarted{}});
            // Log entries are written from the main queue, so an empty log would prove nothing
            // before this turn.
            harness.settle();
            if (!row.teamSigned.value_or(false)) {
                EXPECT_TRUE(appLog.empty());
            }
        } else {
            ASSERT_NE(recording, nullptr);
            EXPECT_EQ(recording->starts, 1);
            // Reported on another thread; written on the main thread, once each, in order.
            std::thread([stream = recording->stream] {
                stream->yield(palem::UpdaterEvent{palem::UpdaterEvent::CheckStarted{}});
                stream->yield(palem::UpdaterEvent{palem::UpdaterEvent::UpdateFound{"2.0", false}});
            }).join();
            // The thread has been joined and both events are in the stream, yet nothing is logged
            // until the main queue runs.
            EXPECT_TRUE(appLog.empty());
            harness.settle();
            ASSERT_EQ(appLog.size(), 2u);
            EXPECT_EQ(appLog[0].level, platform::LogLevel::info);
            EXPECT_EQ(appLog[0].message,
                      palem::describe(palem::UpdaterEvent{palem::UpdaterEvent::CheckStarted{}}));
            EXPECT_EQ(appLog[1].message, palem::describe(palem::UpdaterEvent{
                                             palem::UpdaterEvent::UpdateFound{"2.0", false}}));
        }
        // The root has to go before the next round: build() creates the new one before the
        // assignment releases the old, and two would then share one desktop.
        root->coordinator().stop();
        root.reset();
    }
}

TEST_F(CompositionRootWiring, ATeamSignedBuildStartsTheFrameworkUpdaterOverItsEngine) {
    for (const bool teamSigned : {true, false}) {
        SCOPED_TRACE(teamSigned);
        std::vector<std::string> journal;
        // Filled through the reference when the factory runs, so a null pointer after the build
        // means that no engine was made.
        testing::FakeUpdateController* engine = nullptr;
        appLog.clear();
        build(teamSigned, false, testing::fakeControllerFactory(journal, engine));
        auto* framework = dynamic_cast<palem::FrameworkUpdaterService*>(&root->updater());
        if (!teamSigned) {
            // The engine is never even made.
            EXPECT_EQ(engine, nullptr);
            EXPECT_EQ(framework, nullptr);
            EXPECT_TRUE(journal.empty());
        } else {
            ASSERT_NE(framework, nullptr);
            ASSERT_NE(engine, nullptr);
            EXPECT_EQ(framework->configuration(), ferrowUpdaterConfiguration());
            // Compared as a whole, order included: the three settings must reach the engine before
            // it starts. The first value is false because the defaults are still untouched at this
            // point.
            EXPECT_EQ(journal, (std::vector<std::string>{
                                   "checksAutomatically=false", "downloadsAutomatically=true",
                                   "intervalBetweenChecks=3600", "startUpdater"}));
            // The switch lands in the root's defaults.
            root->updater().setAutomaticallyChecks(true);
            EXPECT_EQ(defaults.boolean("PalemUpdater.automaticallyChecks"), true);
            // Plays a scheduled check that found nothing. Its outcome is the second of two
            // entries, after the one already logged.
            engine->noUpdate(palem::UpdateCheckOrigin::scheduled);
            harness.settle();
            ASSERT_EQ(appLog.size(), 2u);
            EXPECT_EQ(appLog[1].message, palem::describe(palem::UpdaterEvent{
                                             palem::UpdaterEvent::CheckFinishedNoUpdate{}}));
        }
        root->coordinator().stop();
        root.reset();
    }
}

TEST_F(CompositionRootWiring, ATeamSignedBuildGivenNoEngineRunsTheRealOne) {
    build(true, false);
    auto* framework = dynamic_cast<palem::FrameworkUpdaterService*>(&root->updater());
    ASSERT_NE(framework, nullptr);
    // The executable's folder holds no version file, so the engine refuses to start, and says so
    // once, without a request.
    harness.settle();
    ASSERT_TRUE(std::holds_alternative<palem::UpdaterState::Error>(root->updater().state().value));
    ASSERT_EQ(appLog.size(), 1u);
    // Only the start is compared, so the engine's wording of the reason can change.
    EXPECT_TRUE(appLog[0].message.starts_with("failed: "));
    root->coordinator().stop();
    // With nothing waiting this must do nothing. The folder was never created by the fixture, so
    // finding it afterwards would mean the call had written there.
    root->installPendingUpdate();
    EXPECT_FALSE(std::filesystem::exists(directory / "app"));
}

// Binary mode keeps the bytes as they are. A missing file gives an empty string, which fails a
// comparison without throwing.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Takes an update all the way over a local HTTPS server, from the feed to the replaced files, with
// the real engine.
TEST_F(CompositionRootWiring, AnUpdateTheUserFoundIsSwappedInOnlyAtQuitAfterTheCoreStopped) {
    testing::HttpsTestServer server;
    testing::TestSigningKey key;
    const auto installFolder = directory / "Ferrow";
    std::filesystem::create_directories(installFolder);
    testing::writeTextFile(installFolder / "ferrow", "the old build", std::filesystem::perms(0755));
    testing::writeTextFile(installFolder / "version", "1.0\n");
    // Made before the feed, which states the size and signature of exactly these bytes; a
    // separately built archive could fail to match them.
    const auto archive = testing::UpdateEngineHarness::updateArchive("2.0");
    server.serve("/ferrow-2.0.tar.gz", {200, archive, {}, std::nullopt});
    server.serve("/ferrow.xml",
                 {200,
                  testing::testFeed({{"2.0", "2.0", server.url("/ferrow-2.0.tar.gz"),
                                      static_cast<long long>(archive.size()), key.sign(archive),
                                      std::nullopt, std::nullopt}}),
                  {},
                  std::nullopt});
    // Captures the test's locals by reference, which is sound because build() calls it below while
    // they are alive.
    adjust = [&](CompositionRoot::Environment& environment) {
        environment.executablePath = installFolder / "ferrow";
        // The public half of the key that signed the archive, so the engine can verify the
        // download.
        environment.updaterConfiguration =
            palem::UpdaterConfiguration{.appcastURL = server.url("/ferrow.xml"),
                                        .publicEdDSAKey = key.publicKeyBase64(),
                                        .checkInterval = 3600,
                                        .automaticDownload = true,
                                        .userAgent = "Ferrow (PalemUpdater 1.0)",
                                        .minimumMacOSVersion = std::nullopt};
        environment.updateCertificateAuthorities = server.certificateFile();
    };
    build(true, false);
    root->updater().checkForUpdates();
    // The download takes real time on a real connection, so the limit is real too. Running out of
    // it only ends the loop; the assertion after it then reports the state reached.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!std::holds_alternative<palem::UpdaterState::ReadyToInstall>(
               root->updater().state().value) &&
           std::chrono::steady_clock::now() < deadline) {
        harness.settle();
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_EQ(root->updater().state(),
              (palem::UpdaterState{palem::UpdaterState::ReadyToInstall{"2.0"}}));
    // Nothing of the update runs, or replaces anything, while the app does.
    EXPECT_EQ(fileText(installFolder / "version"), "1.0\n");

    // The core stops first, as at quit, and only then are the files exchanged.
    root->coordinator().stop();
    root->installPendingUpdate();
    EXPECT_EQ(fileText(installFolder / "version"), "2.0\n");
    EXPECT_EQ(fileText(installFolder / "ferrow"), "the new build");
    // Looks at the last entry only, since the check and the download have logged their own before
    // it.
    EXPECT_EQ(appLog.back().message, "installed the waiting update");
    // Once only: a second call finds nothing waiting.
    appLog.clear();
    root->installPendingUpdate();
    EXPECT_TRUE(appLog.empty());
}

// Changes made on another thread must arrive on the main thread, and two of them must not be
// merged into one.
TEST_F(CompositionRootWiring, LearningChangesReachTheMainThreadOneSendEach) {
    build(false, false);
    int sends = 0;
    std::thread::id sentOn;
    auto watch = root->learningChanges().sink([&] {
        ++sends;
        sentOn = std::this_thread::get_id();
    });
    std::thread([&learning = root->learning()] {
        learning.block({"com.apple.mail", "com.google.Chrome"});
        learning.block({"com.apple.Notes", "com.apple.mail"});
    }).join();
    // Both blocks are finished once the thread is joined, so zero shows that delivery waits for
    // the main queue.
    EXPECT_EQ(sends, 0);
    harness.settle();
    EXPECT_EQ(sends, 2);
    EXPECT_EQ(sentOn, std::this_thread::get_id());
}

TEST_F(CompositionRootWiring, OnlyALaterSettingsChangeRefreshesTheTakeoverOnTheNextTurn) {
    build(false, false);
    int announcements = 0;
    auto watch = root->takeover().objectWillChange.sink([&] { ++announcements; });
    root->takeover().refresh();
    // Measures what one refresh announces instead of fixing a number. It must be above zero, or
    // the last comparison would also hold if no refresh took place.
    const int perRefresh = announcements;
    ASSERT_GT(perRefresh, 0);
    announcements = 0;

    // The value current at launch did nothing; a change works after the writer's call returns.
    harness.settle();
    EXPECT_EQ(announcements, 0);
    root->settings().update([](FerrowSettings& settings) { settings.showNumberKeys = false; });
    EXPECT_EQ(announcements, 0);
    harness.settle();
    // Equality means exactly one refresh: if one makes 2 announcements, a second would bring the
    // count to 4.
    EXPECT_EQ(announcements, perRefresh);
}

// Checks that building alone has no effect on the user's session: no thumbnails loaded and no
// autostart entry written.
TEST_F(CompositionRootWiring, BuildsTheThumbnailStoreAndTheLoginItem) {
    build(false, false);
    EXPECT_TRUE(root->thumbnails().images().empty());
    EXPECT_FALSE(root->thumbnails().isLoading());
    EXPECT_EQ(root->environment().dataDirectory, directory / "data");
    // The desktop session's autostart entry, switched nowhere by building the root.
    EXPECT_FALSE(std::filesystem::exists(directory / "autostart"));
}

} // namespace
} // namespace ferrow
