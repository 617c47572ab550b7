/*
 * Drives the updater service through a fake controller and checks what it passes down to the
 * engine and what it makes of the reports that come back. Rig ties the parts together: engine
 * calls and writes to the defaults land in one journal, while reports enter through the
 * controller's bridge and come out as state, events and the time of the last check. Two
 * parameterised suites cover starting and whole check stories; the single tests cover the order of
 * writes, notification and release.
 */
#include "Helpers/Updater/FrameworkUpdaterService.h"
#include "Helpers/Updater/UpdateDelegateBridge.h"
#include "Helpers/Updater/UpdaterDefaultsKeys.h"
#include "Tests/Support/FakeUpdateController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace palem {
namespace {

using ferrow::platform::Date;
using ferrow::platform::DefaultsValue;
using ferrow::testing::FakeUpdateController;
using ferrow::testing::JournalUserDefaults;
using E = UpdaterEvent;
using S = UpdaterState;
using Err = UpdaterError;
using Journal = std::vector<std::string>;

const Date t0 = Date::fromSecondsSince1970(1'700'000'000);

using ferrow::testing::fakeFeedConfiguration;

// A service over a fake engine, journalled defaults and a clock the test moves.
struct Rig {
    explicit Rig(UpdaterConfiguration config = fakeFeedConfiguration()) {
        build(std::move(config));
    }

    // Can be called again to imitate a relaunch: the old service goes first, then a new one is
    // made over the same defaults, journal and clock. The factory fills in controller, so the
    // pointer is nulled beforehand and stays null if no controller gets made. The clock lambda
    // reads now through this, so a Rig must stay where it was built.
    void build(UpdaterConfiguration config = fakeFeedConfiguration()) {
        controller = nullptr;
        service.reset();
        service = std::make_unique<FrameworkUpdaterService>(
            std::move(config), defaults,
            ferrow::testing::fakeControllerFactory(journal, controller), [this] { return now; });
    }
    void tick(double seconds) { now = now.addingSeconds(seconds); }
    std::vector<E> taken() { return service->events()->take(); }

    // The order of the members matters. The journal must exist before the defaults that write to
    // it, and service comes last so that it is destroyed first, while the defaults and clock it
    // uses are still alive.
    Journal journal;
    JournalUserDefaults defaults{journal};
    Date now = t0;
    FakeUpdateController* controller = nullptr;
    std::unique_ptr<FrameworkUpdaterService> service;
};

TEST(FrameworkUpdaterService, IsBuiltIdleOverAControllerThatNothingWasAskedOfYet) {
    Rig rig;
    ASSERT_NE(rig.controller, nullptr);
    ASSERT_NE(rig.controller->bridge, nullptr);
    EXPECT_TRUE(rig.journal.empty());
    EXPECT_EQ(rig.service->state(), S{});
    EXPECT_FALSE(rig.service->lastCheckedAt());
    rig.service->setIncludePrereleases(true);
    EXPECT_FALSE(rig.service->includePrereleases());
    // Repeated calls hand out the same stream, not a fresh one per caller.
    EXPECT_EQ(rig.service->events(), rig.service->events());
}

struct StartCase {
    const char* what;
    // No value means the key is left unwritten, which is a different case from a stored false.
    std::optional<DefaultsValue> stored;
    bool automaticDownload;
    double interval;
    Journal expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's words in place
// of its raw bytes.
void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.what;
}

class ServiceStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(ServiceStart, HandsTheEngineTheStoredChoiceAndTheConfigurationThenStartsIt) {
    const auto& c = GetParam();
    Rig rig(fakeFeedConfiguration(c.automaticDownload, c.interval));
    // The qualified call goes past the journalling version, so seeding the key leaves no line and
    // the journal holds just what start() does.
    if (c.stored)
        rig.defaults.InMemoryUserDefaults::setObject(UpdaterDefaultsKey::automaticallyChecks,
                                                     *c.stored);
    rig.service->start();
    // The comparison includes the order: the three settings have to reach the engine before
    // startUpdater, so that it begins with the stored choice and the configured interval.
    EXPECT_EQ(rig.journal, c.expected);
    EXPECT_EQ(rig.service->automaticallyChecks(), c.expected.front() == "checksAutomatically=true");

    // Once only: a second start would run a second schedule.
    rig.journal.clear();
    rig.service->start();
    EXPECT_TRUE(rig.journal.empty());
}

const Journal startedOff{"checksAutomatically=false", "downloadsAutomatically=true",
                         "intervalBetweenChecks=3600", "startUpdater"};
const Journal startedOn{"checksAutomatically=true", "downloadsAutomatically=true",
                        "intervalBetweenChecks=3600", "startUpdater"};

// A stored boolean true turns checks on; the text "true" and the number 1 read as off. The last
// row expects false and 120 where the others expect true and 3600, which shows that both values
// come from the configuration and are not constants.
INSTANTIATE_TEST_SUITE_P(
    Table, ServiceStart,
    ::testing::Values(StartCase{"absent reads off", std::nullopt, true, 3600, startedOff},
                      StartCase{"stored on", DefaultsValue{true}, true, 3600, startedOn},
                      StartCase{"stored off", DefaultsValue{false}, true, 3600, startedOff},
                      StartCase{"a text is no choice", DefaultsValue{std::string("true")}, true,
                                3600, startedOff},
                      StartCase{"a number is no choice", DefaultsValue{std::int64_t{1}}, true, 3600,
                                startedOff},
                      StartCase{"the configuration's download flag and interval",
                                DefaultsValue{true},
                                false,
                                120,
                                {"checksAutomatically=true", "downloadsAutomatically=false",
                                 "intervalBetweenChecks=120", "startUpdater"}}));

TEST(FrameworkUpdaterService, TheSwitchWritesTheKeyBeforeTheEnginesFlag) {
    for (const bool checks : {true, false, true}) {
        SCOPED_TRACE(checks);
        Rig rig;
        rig.service->start();
        rig.journal.clear();
        rig.service->setAutomaticallyChecks(checks);
        const std::string value = checks ? "true" : "false";
        // Exactly two lines: the setter neither starts the engine again nor repeats the download
        // flag or the interval.
        EXPECT_EQ(rig.journal, (Journal{"defaults PalemUpdater.automaticallyChecks=" + value,
                                        "checksAutomatically=" + value}));
        EXPECT_EQ(rig.service->automaticallyChecks(), checks);

        // A service made later over the same defaults starts from the choice.
        rig.build();
        rig.journal.clear();
        // Read before start(): the new controller has been told nothing yet, so the earlier choice
        // can come from the defaults alone.
        EXPECT_EQ(rig.service->automaticallyChecks(), checks);
        rig.service->start();
        EXPECT_EQ(rig.journal.front(), "checksAutomatically=" + value);
    }
}

TEST(FrameworkUpdaterService, TheTwoChecksGoToTheirOwnKindOfEngineCheck) {
    Rig rig;
    rig.service->checkForUpdates();
    rig.service->checkForUpdatesInBackground();
    EXPECT_EQ(rig.journal, (Journal{"checkForUpdates", "checkForUpdatesInBackground"}));
}

TEST(FrameworkUpdaterService, AnEngineThatCannotStartEndsInOneFailedEvent) {
    Rig rig;
    // The fake runs this as part of start(), so the failure has been handled by the time start()
    // returns. Code 3 in the engine's domain becomes Unknown and keeps the message. No
    // CheckStarted precedes it, so Failed is the whole stream.
    rig.controller->onStart = [](const UpdateDelegateBridge& bridge) {
        bridge.fail(updateEngineErrorDomain, 3, "the signing key is not valid");
    };
    rig.service->start();
    const Err error{Err::Unknown{"the signing key is not valid"}};
    EXPECT_EQ(rig.service->state(), (S{S::Error{error}}));
    EXPECT_EQ(rig.taken(), (std::vector<E>{{E::Failed{error}}}));
    EXPECT_FALSE(rig.service->lastCheckedAt());
}

// One check story each: what asked for it, what the engine reported, and what "last checked",
// the state and the consumer end with.
struct CheckCase {
    const char* what;
    std::function<void(Rig&)> story;
    std::optional<Date> lastChecked;
    S state;
    std::vector<E> events;
};

void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.what;
}

class ServiceChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ServiceChecks, LastCheckedMovesOnlyWhenACheckAskedForHereReadTheFeed) {
    const auto& c = GetParam();
    Rig rig;
    rig.service->start();
    c.story(rig);
    EXPECT_EQ(rig.service->lastCheckedAt(), c.lastChecked);
    EXPECT_EQ(rig.service->state(), c.state);
    EXPECT_EQ(rig.taken(), c.events);
}

using O = UpdateCheckOrigin;
const E started{E::CheckStarted{}};
const E nothingNew{E::CheckFinishedNoUpdate{}};
const Err offline{Err::Network{"offline"}};

// On the fake controller, noUpdate and networkFailure play a whole check, CheckStarted included.
// That is why stories that call them expect started without sending it, while asking the service
// alone yields no event. The origin handed to them, not an earlier call on the service, decides
// whether a finished check is recorded.
INSTANTIATE_TEST_SUITE_P(
    Table, ServiceChecks,
    ::testing::Values(CheckCase{"asking alone records nothing",
                                [](Rig& r) { r.service->checkForUpdates(); },
                                std::nullopt,
                                {S::Idle{}},
                                {}},
                      CheckCase{"a check under way records nothing yet",
                                [](Rig& r) {
                                    r.service->checkForUpdates();
                                    r.controller->bridge->send(started);
                                },
                                std::nullopt,
                                {S::Checking{}},
                                {started}},
                      CheckCase{"a user check is recorded when it ends, not when asked",
                                [](Rig& r) {
                                    r.service->checkForUpdates();
                                    // The tick separates the asking from the end: had the time
                                    // been taken at the request, t0 would be recorded, not t0 plus
                                    // 5.
                                    r.tick(5);
                                    r.controller->noUpdate(O::user);
                                },
                                t0.addingSeconds(5),
                                {S::Idle{}},
                                {started, nothingNew}},
                      CheckCase{"a background check the same",
                                [](Rig& r) {
                                    r.service->checkForUpdatesInBackground();
                                    r.tick(2);
                                    r.controller->noUpdate(O::background);
                                },
                                t0.addingSeconds(2),
                                {S::Idle{}},
                                {started, nothingNew}},
                      CheckCase{"a failed check keeps never and shows the error",
                                [](Rig& r) {
                                    r.service->checkForUpdates();
                                    r.controller->networkFailure(O::user, "offline");
                                },
                                std::nullopt,
                                {S::Error{offline}},
                                {started, {E::Failed{offline}}}},
                      CheckCase{"a failed check keeps the earlier time",
                                [](Rig& r) {
                                    r.service->checkForUpdates();
                                    r.controller->noUpdate(O::user);
                                    // The first check ended at t0. The failure comes 60 seconds
                                    // later and must leave that time alone, although the state
                                    // turns to Error.
                                    r.tick(60);
                                    r.service->checkForUpdates();
                                    r.controller->networkFailure(O::user, "offline");
                                },
                                t0,
                                {S::Error{offline}},
                                {started, nothingNew, started, {E::Failed{offline}}}},
                      CheckCase{"the next check leaves the error",
                                [](Rig& r) {
                                    r.controller->networkFailure(O::user, "offline");
                                    // The failure recorded no time, so the end of the second
                                    // check, at 60 seconds, is the first one stored.
                                    r.tick(60);
                                    r.controller->noUpdate(O::user);
                                },
                                t0.addingSeconds(60),
                                {S::Idle{}},
                                {started, {E::Failed{offline}}, started, nothingNew}},
                      CheckCase{"a found update is a finished check, whatever its download does",
                                [](Rig& r) {
                                    const auto& bridge = *r.controller->bridge;
                                    bridge.send(started);
                                    bridge.send({E::UpdateFound{"2.0", true}});
                                    // The check ends here and records t0. What follows belongs to
                                    // the download, so neither the later 30 seconds nor the
                                    // failure moves the time. Code 9 maps to SignatureInvalid,
                                    // which drops the message.
                                    bridge.finishCheck({O::user, true});
                                    r.tick(30);
                                    bridge.send({E::DownloadStarted{4096}});
                                    bridge.fail(updateEngineErrorDomain, 9, "bad signature");
                                },
                                t0,
                                {S::Error{{Err::SignatureInvalid{}}}},
                                {started,
                                 {E::UpdateFound{"2.0", true}},
                                 {E::DownloadStarted{4096}},
                                 {E::Failed{{Err::SignatureInvalid{}}}}}},
                      CheckCase{"checks the engine scheduled by itself are not recorded",
                                [](Rig& r) { r.controller->noUpdate(O::scheduled); },
                                std::nullopt,
                                {S::Idle{}},
                                {started, nothingNew}},
                      CheckCase{
                          "a failed scheduled check shows its error too",
                          [](Rig& r) { r.controller->networkFailure(O::scheduled, "offline"); },
                          std::nullopt,
                          {S::Error{offline}},
                          {started, {E::Failed{offline}}}},
                      CheckCase{"a downloaded update ends ready to install",
                                [](Rig& r) {
                                    const auto& bridge = *r.controller->bridge;
                                    bridge.send(started);
                                    bridge.send({E::UpdateFound{"2.0", false}});
                                    // The origin is scheduled, so the finished check leaves
                                    // lastCheckedAt() empty even though an update was found.
                                    bridge.finishCheck({O::scheduled, true});
                                    bridge.send({E::DownloadStarted{}});
                                    bridge.send({E::DownloadProgress{0.5}});
                                    bridge.send({E::ReadyToInstall{"2.0"}});
                                    // Passed on as an event, but the state stays at
                                    // ReadyToInstall.
                                    bridge.send({E::WillInstallOnQuit{"2.0"}});
                                },
                                std::nullopt,
                                {S::ReadyToInstall{"2.0"}},
                                {started,
                                 {E::UpdateFound{"2.0", false}},
                                 {E::DownloadStarted{}},
                                 {E::DownloadProgress{0.5}},
                                 {E::ReadyToInstall{"2.0"}},
                                 {E::WillInstallOnQuit{"2.0"}}}}));

TEST(FrameworkUpdaterService, TheConsumerSeesTheStateEachEventMade) {
    // Outlives the service, whose finish wakes the consumer once more.
    std::vector<S> seen;
    Rig rig;
    // The stream wakes its consumer after the service has updated its state, so state() read
    // inside the handler is already the new one. Nothing is taken here, yet each send wakes again:
    // three events, three states. DownloadStarted without a size begins at progress 0.
    rig.service->events()->setWakeHandler([&] { seen.push_back(rig.service->state()); });
    const auto& bridge = *rig.controller->bridge;
    bridge.send(started);
    bridge.send({E::DownloadStarted{}});
    bridge.send({E::ReadyToInstall{"2.0"}});
    EXPECT_EQ(seen,
              (std::vector<S>{{S::Checking{}}, {S::Downloading{0}}, {S::ReadyToInstall{"2.0"}}}));
}

TEST(FrameworkUpdaterService, AnnouncesEachChangeAfterMakingIt) {
    Rig rig;
    std::vector<std::pair<S, std::optional<Date>>> seen;
    auto subscription = rig.service->changes().sink(
        [&] { seen.emplace_back(rig.service->state(), rig.service->lastCheckedAt()); });
    rig.service->checkForUpdates();
    rig.controller->noUpdate(O::user);
    // One check makes three announcements. The no-update event turns the state to Idle while the
    // time is still empty; finishing the check then records t0 and announces again. An observer
    // therefore can't assume that state and time change together.
    EXPECT_EQ(seen, (std::vector<std::pair<S, std::optional<Date>>>{{{S::Checking{}}, std::nullopt},
                                                                    {{S::Idle{}}, std::nullopt},
                                                                    {{S::Idle{}}, t0}}));
}

TEST(FrameworkUpdaterService, ReleasingItFinishesTheStreamAndQuietsTheBridge) {
    Rig rig;
    // Both handles are fetched while the service exists, as rig.service is null after the reset.
    // They stand for a consumer and engine work that outlast it.
    auto stream = rig.service->events();
    auto bridge = rig.controller->bridge;
    bridge->send(started);
    rig.service.reset();
    // What was reported before is still there to take; then the loop ends.
    EXPECT_FALSE(stream->isFinished());
    // A closed stream counts as finished once its remaining events have been taken, so a consumer
    // that loops until isFinished() still gets them.
    EXPECT_EQ(stream->take(), (std::vector<E>{started}));
    EXPECT_TRUE(stream->isFinished());
    // Engine work still holding the bridge reports into nothing.
    bridge->send(nothingNew);
    // This late finish must not touch the destroyed service, and nothing new may enter the closed
    // stream.
    bridge->finishCheck({O::user, true});
    EXPECT_TRUE(stream->take().empty());
}

} // namespace
} // namespace palem
