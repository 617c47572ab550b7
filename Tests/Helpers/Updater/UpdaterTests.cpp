/*
 * Checks the plain parts under the updater: the state box, the comparison of its values, the
 * preset configuration, the in-memory stub and the event stream. A box turns each event into the
 * next state; the stub moves its state in the same way when a test simulates an event, before
 * handing the event to its stream. Checks asked of the stub only move the recorded date and put
 * nothing in the stream. A stream's consumer sets a wake handler and then takes the waiting events
 * at once.
 */
#include "Helpers/Updater/FerrowUpdaterConfiguration.h"
#include "Helpers/Updater/StubUpdaterService.h"
#include "Helpers/Updater/UpdaterTypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace palem {
namespace {

using ferrow::platform::Date;
using E = UpdaterEvent;
using S = UpdaterState;
using Err = UpdaterError;

struct TransitionCase {
    const char* what;
    S before;
    E event;
    S after;
};

class StateBoxTest : public ::testing::TestWithParam<TransitionCase> {};

// Brings a box to a state through the events a service would report.
StateBox boxIn(const S& state) {
    // A new box is already idle, so Idle matches no branch and applies nothing.
    StateBox box;
    std::visit(
        [&](const auto& s) {
            using T = std::decay_t<decltype(s)>;
            // Chosen at compile time because the branches read members such as `fraction` that not
            // each state type has; an ordinary if would not compile.
            if constexpr (std::is_same_v<T, S::Checking>)
                box.apply({E::CheckStarted{}});
            else if constexpr (std::is_same_v<T, S::Downloading>)
                box.apply({E::DownloadProgress{s.fraction}});
            else if constexpr (std::is_same_v<T, S::ReadyToInstall>)
                box.apply({E::ReadyToInstall{s.version}});
            else if constexpr (std::is_same_v<T, S::Error>)
                box.apply({E::Failed{s.error}});
        },
        state.value);
    return box;
}

TEST_P(StateBoxTest, AppliesEvent) {
    auto box = boxIn(GetParam().before);
    // Setup goes through apply() too. If it missed the starting state, the transition below would
    // be tested from the wrong place, so the test stops here.
    ASSERT_EQ(box.current(), GetParam().before);
    // For example, Downloading{0.7} with DownloadStarted{1234} becomes Downloading{0}: the old
    // fraction is dropped and the payload is not part of the state.
    box.apply(GetParam().event);
    EXPECT_EQ(box.current(), GetParam().after) << GetParam().what;
}

const Err signature{Err::SignatureInvalid{}};

INSTANTIATE_TEST_SUITE_P(
    Transitions, StateBoxTest,
    ::testing::Values(
        TransitionCase{"check starts", {S::Idle{}}, {E::CheckStarted{}}, {S::Checking{}}},
        TransitionCase{"an error is left by the next check",
                       {S::Error{signature}},
                       {E::CheckStarted{}},
                       {S::Checking{}}},
        TransitionCase{"no update", {S::Checking{}}, {E::CheckFinishedNoUpdate{}}, {S::Idle{}}},
        TransitionCase{
            "found is no change", {S::Checking{}}, {E::UpdateFound{"2.0", true}}, {S::Checking{}}},
        TransitionCase{
            "skipped is no change", {S::Checking{}}, {E::UserSkipped{"2.0"}}, {S::Checking{}}},
        TransitionCase{"deferred is no change",
                       {S::ReadyToInstall{"2.0"}},
                       {E::UserDeferred{}},
                       {S::ReadyToInstall{"2.0"}}},
        TransitionCase{"download starts at nothing",
                       {S::Downloading{0.7}},
                       {E::DownloadStarted{1234}},
                       {S::Downloading{0}}},
        TransitionCase{"download progress",
                       {S::Checking{}},
                       {E::DownloadProgress{0.5}},
                       {S::Downloading{0.5}}},
        TransitionCase{"downloaded",
                       {S::Downloading{0}},
                       {E::ReadyToInstall{"2.0"}},
                       {S::ReadyToInstall{"2.0"}}},
        TransitionCase{"install on quit reads as ready",
                       {S::Checking{}},
                       {E::WillInstallOnQuit{"2.0"}},
                       {S::ReadyToInstall{"2.0"}}},
        TransitionCase{"failure",
                       {S::Downloading{0.2}},
                       {E::Failed{{Err::Network{"offline"}}}},
                       {S::Error{{Err::Network{"offline"}}}}}));

TEST(UpdaterValues, CompareByCaseAndPayload) {
    EXPECT_NE((Err{Err::Unknown{"a"}}), (Err{Err::Unknown{"b"}}));
    EXPECT_NE((Err{Err::Network{"a"}}), (Err{Err::Unknown{"a"}}));
    EXPECT_EQ((Err{Err::Network{"a"}}), (Err{Err::Network{"a"}}));
    EXPECT_NE((E{E::ReadyToInstall{"2.0"}}), (E{E::WillInstallOnQuit{"2.0"}}));
    EXPECT_NE((E{E::UpdateFound{"2.0", true}}), (E{E::UpdateFound{"2.0", false}}));
    // A payload that was not given differs from a payload of zero.
    EXPECT_NE((E{E::DownloadStarted{}}), (E{E::DownloadStarted{0}}));
    EXPECT_NE((S{S::Downloading{0}}), (S{S::Downloading{0.5}}));
    EXPECT_EQ(S{}, (S{S::Idle{}}));
}

TEST(UpdaterValues, FerrowPresetCarriesItsFeedAndAgent) {
    const auto& preset = ferrow::ferrowUpdaterConfiguration();
    EXPECT_EQ(preset.userAgent, "Ferrow (PalemUpdater 1.0)");
    EXPECT_EQ(preset.checkInterval, 3600);
    EXPECT_TRUE(preset.automaticDownload);
    EXPECT_TRUE(preset.appcastURL.starts_with("https://"));
    EXPECT_TRUE(preset.appcastURL.ends_with("/ferrow.xml"));
    EXPECT_EQ(preset.publicEdDSAKey.size(), 44u);
    EXPECT_EQ(preset.minimumMacOSVersion, (OperatingSystemVersion{14, 0, 0}));
    // Both calls return the same object, not a fresh copy of the preset.
    EXPECT_EQ(&preset, &ferrow::ferrowUpdaterConfiguration());
}

// A stub over a clock the test sets, with the stream read as the composition root reads it.
class StubUpdaterTest : public ::testing::Test {
protected:
    // The clock reads `now_` on every call, so a test moves time by assigning to it. `now_` is
    // declared above `stub_` so that it exists first and outlives it.
    StubUpdaterTest() : stub_(std::make_unique<StubUpdaterService>([this] { return now_; })) {
        stub_->events()->setWakeHandler([this] { ++wakes_; });
    }

    Date now_ = Date::fromSecondsSince1970(1'700'000'000);
    std::unique_ptr<StubUpdaterService> stub_;
    int wakes_ = 0;
};

TEST_F(StubUpdaterTest, FreshStubIsIdleAndDoesNotCheckByItself) {
    EXPECT_EQ(stub_->state(), S{});
    EXPECT_FALSE(stub_->lastCheckedAt());
    // It never checks, so it must not claim to.
    EXPECT_FALSE(stub_->automaticallyChecks());
    EXPECT_FALSE(stub_->includePrereleases());
}

TEST_F(StubUpdaterTest, SettingsAreKeptInMemoryOnly) {
    stub_->setAutomaticallyChecks(true);
    EXPECT_TRUE(stub_->automaticallyChecks());
    stub_->setAutomaticallyChecks(false);
    EXPECT_FALSE(stub_->automaticallyChecks());
    stub_->setIncludePrereleases(true);
    // The setter has no effect on the stub: the value stays false.
    EXPECT_FALSE(stub_->includePrereleases());
    EXPECT_FALSE(StubUpdaterService().automaticallyChecks());
}

TEST_F(StubUpdaterTest, ChecksOnlyRecordWhenTheyWereAskedFor) {
    stub_->start();
    stub_->checkForUpdatesInBackground();
    EXPECT_EQ(stub_->lastCheckedAt(), now_);
    now_ = now_.addingSeconds(60);
    stub_->checkForUpdates();
    EXPECT_EQ(stub_->lastCheckedAt(), now_);
    EXPECT_EQ(stub_->state(), S{});
    // Neither kind of check puts an event in the stream or wakes its consumer, unlike changes(),
    // which does announce checkForUpdates().
    EXPECT_TRUE(stub_->events()->take().empty());
    EXPECT_EQ(wakes_, 0);
}

TEST_F(StubUpdaterTest, SimulatedEventsMoveTheStateBeforeTheyArrive) {
    S seen;
    auto events = stub_->events();
    // Replaces the fixture's counting handler. It runs inside simulate(), so `seen` holds the
    // state as a consumer finds it when woken.
    events->setWakeHandler([&] { seen = stub_->state(); });
    stub_->simulate({E::DownloadProgress{0.5}});
    EXPECT_EQ(seen, (S{S::Downloading{0.5}}));
    stub_->simulate({E::UpdateFound{"2.0", false}});
    EXPECT_EQ(stub_->state(), (S{S::Downloading{0.5}}));
    // Nothing was taken in between, so both events wait in the order sent, including the one that
    // left the state alone.
    EXPECT_EQ(events->take(),
              (std::vector<E>{{E::DownloadProgress{0.5}}, {E::UpdateFound{"2.0", false}}}));
    EXPECT_EQ(events, stub_->events());
    events->setWakeHandler(nullptr); // `seen` goes before the stub finishes the stream
}

TEST_F(StubUpdaterTest, AnnouncesChecksAndSimulatedEventsAfterMakingThem) {
    std::vector<std::pair<S, std::optional<Date>>> seen;
    auto subscription =
        stub_->changes().sink([&] { seen.emplace_back(stub_->state(), stub_->lastCheckedAt()); });
    stub_->simulate({E::CheckStarted{}});
    stub_->checkForUpdates();
    // The stub's check changes only the date, so the second entry still reads Checking but now has
    // a time.
    EXPECT_EQ(seen, (std::vector<std::pair<S, std::optional<Date>>>{{{S::Checking{}}, std::nullopt},
                                                                    {{S::Checking{}}, now_}}));
}

TEST_F(StubUpdaterTest, ReleasingTheStubEndsTheStreamAfterItsEvents) {
    auto events = stub_->events();
    stub_->simulate({E::CheckStarted{}});
    stub_.reset();
    // Not finished while an event still waits; taking it is what completes the stream, so a
    // consumer must take before testing for the end.
    EXPECT_FALSE(events->isFinished());
    EXPECT_EQ(events->take(), (std::vector<E>{{E::CheckStarted{}}}));
    EXPECT_TRUE(events->isFinished());
}

TEST(UpdaterEventStream, ConsumerArrivingLateIsWokenForWaitingEvents) {
    UpdaterEventStream stream;
    stream.yield({E::CheckStarted{}});
    int wakes = 0;
    stream.setWakeHandler([&] { ++wakes; });
    // The event arrived before there was a handler, so setting one wakes at once.
    EXPECT_EQ(wakes, 1);
    stream.finish();
    stream.yield({E::UserDeferred{}});
    // finish() and the yield after it add one wake together, and the late event is dropped, as
    // take() shows.
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(stream.take(), (std::vector<E>{{E::CheckStarted{}}}));
    EXPECT_TRUE(stream.isFinished());
}

} // namespace
} // namespace palem
