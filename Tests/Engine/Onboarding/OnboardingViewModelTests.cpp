// The first-run model over a real settings store on counted in-memory defaults, fake permissions
// and a main queue on a test clock.
#include "Engine/Onboarding/OnboardingViewModel.h"

#include "Foundation/MainQueue.h"
#include "Tests/Support/FakePermissions.h"
#include "Tests/Support/QueueDriver.h"
#include "Tests/Support/SettingsSamples.h"
#include "Tests/Support/ViewModelHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

namespace ferrow {
namespace {

using testing::CountingUserDefaults;
using testing::FakePermissions;

// The two Tab shortcuts share one key code and the two backtick shortcuts another, so a comparison
// of shortcuts has to look at key and modifiers together.
const Shortcut commandTab{48, ModifierSet::command};
const Shortcut commandBacktick{50, ModifierSet::command};
const Shortcut optionTab{48, ModifierSet::option};
const Shortcut optionBacktick{50, ModifierSet::option};

// Members are built in the order written and destroyed in reverse: `settings` refers to `defaults`
// and `queue` to `clock`, so each must come after what it uses. `subscription` stands last because
// its callback touches `announcements`.
class OnboardingModelTest : public ::testing::Test {
protected:
    std::unique_ptr<OnboardingViewModel> make() {
        auto model = std::make_unique<OnboardingViewModel>(OnboardingViewModel::Dependencies{
            .settings = settings,
            .permissions = permissions,
            .router = {},
            .mainQueue = queue,
            .onFinish = [this] { ++finished; },
        });
        // The count starts from zero just before subscribing, so it covers what the model
        // announces after it is made. A second call replaces the fixture's subscription, and the
        // first model is then no longer counted.
        announcements = 0;
        subscription = model->objectWillChange.sink([this] { ++announcements; });
        return model;
    }
    // Arranges stored settings before a model is made. The write counter is cleared afterwards, so
    // that the tests' counts hold nothing but writes caused later.
    void store(const std::function<void(FerrowSettings&)>& change) {
        settings.update(change);
        defaults.writes = 0;
    }
    // Moves the test clock and works the queue, so the polling tests take no real time and ticks
    // fall at exact moments.
    void wait(double seconds) { testing::advance(queue, clock, platform::seconds(seconds)); }

    CountingUserDefaults defaults;
    SettingsStore settings{defaults};
    FakePermissions permissions;
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    int finished = 0;
    int announcements = 0;
    std::vector<std::string> journal;
    platform::AnyCancellable subscription;
};

// What the setup step shows on arrival, from what is stored.
struct ArrivalRow {
    // Also becomes the test's name suffix through the generator at the end of the instantiation.
    // GoogleTest accepts letters, digits and underscores there, and each name must be unique.
    const char* name;
    std::function<void(FerrowSettings&)> stored;
    bool usesCommandTab;
    ArrangeMode arrange;
    SwitcherStyle style;
};

void PrintTo(const ArrivalRow& row, std::ostream* out) {
    *out << row.name;
}

class OnboardingArrival : public OnboardingModelTest,
                          public ::testing::WithParamInterface<ArrivalRow> {};

TEST_P(OnboardingArrival, ShowsTheStoredChoices) {
    store(GetParam().stored);
    auto model = make();
    EXPECT_EQ(model->usesCommandTab(), GetParam().usesCommandTab);
    EXPECT_EQ(model->arrange(), GetParam().arrange);
    EXPECT_EQ(model->style(), GetParam().style);
    EXPECT_EQ(model->step(), OnboardingViewModel::Step::welcome);
    EXPECT_EQ(defaults.writes, 0) << "reading the choices writes nothing";
}

// Needs at least one switcher, since front() on an empty vector is undefined. nullopt takes the
// shortcut away and leaves the switcher.
void firstShortcut(FerrowSettings& settings, std::optional<Shortcut> shortcut) {
    settings.switchers.front().shortcut = shortcut;
}

// Command is shown unless the first switcher has exactly Option-Tab: an added Shift, another key,
// an extra modifier bit or no shortcut at all reads as Command. The setup step offers no most-used
// order, so a stored one is shown as adaptive.
INSTANTIATE_TEST_SUITE_P(
    Stored, OnboardingArrival,
    ::testing::Values(
        ArrivalRow{"defaults", [](FerrowSettings&) {}, true, ArrangeMode::adaptive,
                   SwitcherStyle::previews},
        ArrivalRow{"optionTab", [](FerrowSettings& s) { firstShortcut(s, optionTab); }, false,
                   ArrangeMode::adaptive, SwitcherStyle::previews},
        ArrivalRow{"optionShiftTab",
                   [](FerrowSettings& s) {
                       firstShortcut(s, Shortcut{48, {ModifierSet::option, ModifierSet::shift}});
                   },
                   true, ArrangeMode::adaptive, SwitcherStyle::previews},
        ArrivalRow{"optionBacktick", [](FerrowSettings& s) { firstShortcut(s, optionBacktick); },
                   true, ArrangeMode::adaptive, SwitcherStyle::previews},
        ArrivalRow{"optionWithAnUnknownBit",
                   [](FerrowSettings& s) {
                       firstShortcut(s, Shortcut{48, ModifierSet(2 | 64)});
                   },
                   true, ArrangeMode::adaptive, SwitcherStyle::previews},
        ArrivalRow{"noShortcutOnTheFirst",
                   [](FerrowSettings& s) { firstShortcut(s, std::nullopt); }, true,
                   ArrangeMode::adaptive, SwitcherStyle::previews},
        // Normalising puts the built-ins back, on Command.
        ArrivalRow{"noSwitchers", [](FerrowSettings& s) { s.switchers.clear(); }, true,
                   ArrangeMode::adaptive, SwitcherStyle::previews},
        ArrivalRow{"mostUsedShowsAdaptive",
                   [](FerrowSettings& s) { s.arrange = ArrangeMode::mostUsed; }, true,
                   ArrangeMode::adaptive, SwitcherStyle::previews},
        ArrivalRow{"recent", [](FerrowSettings& s) { s.arrange = ArrangeMode::recent; }, true,
                   ArrangeMode::recent, SwitcherStyle::previews},
        ArrivalRow{"iconsStyle", [](FerrowSettings& s) { s.style = SwitcherStyle::icons; }, true,
                   ArrangeMode::adaptive, SwitcherStyle::icons}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnboardingModelTest, ReadsTheGrantsOnceWhenMade) {
    // The pair is accessibility first, then screen recording. Unequal values would reveal a model
    // that swapped them, and the read count shows that one read fetches both.
    permissions.granted = {true, false};
    auto model = make();
    EXPECT_TRUE(model->accessibilityGranted());
    EXPECT_FALSE(model->screenRecordingGranted());
    EXPECT_EQ(permissions.reads, 1);
}

TEST_F(OnboardingModelTest, StepsComeFromRawValuesZeroToFour) {
    using Step = OnboardingViewModel::Step;
    EXPECT_EQ(OnboardingViewModel::stepFromRawValue(0), Step::welcome);
    EXPECT_EQ(OnboardingViewModel::stepFromRawValue(2), Step::permissions);
    EXPECT_EQ(OnboardingViewModel::stepFromRawValue(4), Step::complete);
    EXPECT_EQ(OnboardingViewModel::stepFromRawValue(-1), std::nullopt);
    EXPECT_EQ(OnboardingViewModel::stepFromRawValue(5), std::nullopt);
}

TEST_F(OnboardingModelTest, SettersAnnounceOnlyRealChangesAndWriteNothing) {
    auto model = make();
    // These three values are the ones a fresh model already has, so setting them must not announce
    // anything. The four calls after the check each change a value and announce once.
    model->setUsesCommandTab(true);
    model->setArrange(ArrangeMode::adaptive);
    model->setStep(OnboardingViewModel::Step::welcome);
    EXPECT_EQ(announcements, 0);
    model->setUsesCommandTab(false);
    model->setArrange(ArrangeMode::recent);
    model->setStyle(SwitcherStyle::list);
    model->setStep(OnboardingViewModel::Step::setup);
    EXPECT_EQ(announcements, 4);
    EXPECT_EQ(defaults.writes, 0) << "choices reach the settings only on finishing";
    EXPECT_FALSE(settings.current().hasCompletedOnboarding);
}

TEST_F(OnboardingModelTest, ThePollReadsOnceASecondFromOneSecondAfterItsStart) {
    permissions.granted = {false, false};
    auto model = make();
    model->startPolling();
    // The second start must not add a second poll, which would double the reads at each tick.
    // `before` is taken after both starts, so it leaves out whatever reading came earlier.
    model->startPolling();
    const int before = permissions.reads;
    wait(0.999);
    EXPECT_EQ(permissions.reads, before);
    permissions.granted = {true, true};
    wait(0.001);
    EXPECT_EQ(permissions.reads, before + 1) << "one poll, however often it is started";
    EXPECT_TRUE(model->accessibilityGranted());
    EXPECT_TRUE(model->screenRecordingGranted());
    // Both grants change in the same tick, and each change is announced by itself.
    EXPECT_EQ(announcements, 2);
    wait(3);
    EXPECT_EQ(permissions.reads, before + 4) << "it keeps going with both granted";
}

TEST_F(OnboardingModelTest, StoppingEndsThePollAndAStartAfterwardsRunsExactlyOne) {
    auto model = make();
    model->startPolling();
    wait(0.5);
    model->stopPolling();
    EXPECT_FALSE(model->isPolling());
    // An empty queue shows that the waiting tick was removed, not merely left to find the poll
    // stopped.
    EXPECT_TRUE(queue.isEmpty());
    const int stopped = permissions.reads;
    wait(5);
    EXPECT_EQ(permissions.reads, stopped);

    // A tick surviving from the first start would give two reads in the next second. The count of
    // one also shows that starting does not read at once and that the second runs from the latest
    // start.
    model->startPolling();
    model->stopPolling();
    model->startPolling();
    wait(1);
    EXPECT_EQ(permissions.reads, stopped + 1);
    wait(1);
    EXPECT_EQ(permissions.reads, stopped + 2);
}

// The poll's job is cancelled with the model, rather than left to find the model gone.
TEST_F(OnboardingModelTest, AModelDestroyedWithAPollPendingLeavesNothingToWakeUp) {
    auto model = make();
    model->startPolling();
    // After 1.5 seconds one tick has run and the next is due in half a second, so the model is
    // destroyed with a job waiting.
    wait(1.5);
    const int reads = permissions.reads;
    subscription = {};
    model.reset();
    EXPECT_TRUE(queue.isEmpty()) << "the pending tick is cancelled";
    wait(5);
    EXPECT_EQ(permissions.reads, reads);
}

TEST_F(OnboardingModelTest, AnObserverStoppingThePollFromATickEndsIt) {
    auto model = make();
    // The changed grant is announced from inside the tick, so stopPolling runs while that tick is
    // still at work. The tick must not schedule its successor after that, or the poll would go on
    // in spite of the stop.
    auto stopper = model->objectWillChange.sink([&] { model->stopPolling(); });
    model->startPolling();
    permissions.granted = {true, false};
    wait(1);
    EXPECT_FALSE(model->isPolling());
    const int reads = permissions.reads;
    wait(3);
    EXPECT_EQ(permissions.reads, reads);
}

TEST_F(OnboardingModelTest, FinishingWritesTheChoicesInOneChangeAndCallsTheHandlerOnce) {
    const SwitcherConfig added{testing::sampleUUID(7), SwitcherScope::currentSpace,
                               Shortcut{18, ModifierSet::control}};
    // The first switcher starts on Option, so that choosing Command is a real change. The third
    // switcher, the likely count and the pin are no part of the setup step and must come through
    // unchanged.
    store([&](FerrowSettings& s) {
        firstShortcut(s, optionTab);
        s.switchers[1].shortcut = Shortcut{12, ModifierSet::option};
        s.switchers.push_back(added);
        s.likelyNextCount = 3;
        s.pins = {testing::sampleApp("pin", 1)};
    });
    auto model = make();
    ASSERT_FALSE(model->usesCommandTab());
    model->setUsesCommandTab(true);
    model->setArrange(ArrangeMode::recent);
    model->setStyle(SwitcherStyle::list);
    int published = 0;
    // Dropping the first value leaves out the current settings that a new subscriber receives, so
    // `published` counts changes alone.
    auto publication =
        settings.publisher().sinkDroppingFirst([&](const FerrowSettings&) { ++published; });
    model->startPolling();

    // Stops the poll, stores the choices together with the completed flag as one change, and calls
    // the handler. Both built-in switchers get the chosen modifier, even the second, which had a
    // shortcut of its own.
    model->finish();

    EXPECT_EQ(published, 1);
    EXPECT_EQ(defaults.writes, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(model->isPolling());
    const auto result = settings.current();
    ASSERT_EQ(result.switchers.size(), 3u);
    EXPECT_EQ(result.switchers[0].shortcut, commandTab);
    EXPECT_EQ(result.switchers[1].shortcut, commandBacktick);
    EXPECT_EQ(result.switchers[2], added);
    EXPECT_EQ(result.arrange, ArrangeMode::recent);
    EXPECT_EQ(result.style, SwitcherStyle::list);
    EXPECT_TRUE(result.hasCompletedOnboarding);
    EXPECT_EQ(result.likelyNextCount, 3);
    EXPECT_EQ(result.pins, (std::vector<AppRef>{testing::sampleApp("pin", 1)}));

    // What reached the defaults reads back the same.
    SettingsStore reread(defaults);
    EXPECT_EQ(reread.current(), result);
}

TEST_F(OnboardingModelTest, FinishingOnOptionWritesOptionToBothBuiltIns) {
    auto model = make();
    model->setUsesCommandTab(false);
    model->finish();
    const auto result = settings.current();
    EXPECT_EQ(result.switchers[0].shortcut, optionTab);
    EXPECT_EQ(result.switchers[1].shortcut, optionBacktick);
    EXPECT_EQ(result.arrange, ArrangeMode::adaptive);
}

TEST_F(OnboardingModelTest, FinishingWithNothingToChangeStillCallsTheHandler) {
    // The default choices and the completed flag are already stored, so finishing makes no
    // difference to the settings and nothing is published or written. The handler has to run all
    // the same, as it reports the end and not a change.
    store([](FerrowSettings& s) { s.hasCompletedOnboarding = true; });
    auto model = make();
    int published = 0;
    auto publication =
        settings.publisher().sinkDroppingFirst([&](const FerrowSettings&) { ++published; });
    model->finish();
    EXPECT_EQ(published, 0);
    EXPECT_EQ(defaults.writes, 0);
    EXPECT_EQ(finished, 1);
}

TEST_F(OnboardingModelTest, AStoredMostUsedOrderLeftAloneFinishesAsAdaptive) {
    store([](FerrowSettings& s) { s.arrange = ArrangeMode::mostUsed; });
    auto model = make();
    // The model writes the order it shows. Most used is shown as adaptive, so finishing replaces
    // it even when the user touched nothing.
    model->finish();
    EXPECT_EQ(settings.current().arrange, ArrangeMode::adaptive);
}

// The model does not keep the router alive: once the last shared pointer is reset, router() gives
// null. The empty handler is a case of its own, because calling an empty std::function throws, so
// finish() must test it first.
TEST_F(OnboardingModelTest, ARouterThatIsGoneReadsAsNone) {
    auto router = std::make_shared<testing::RecordingRouter>(journal);
    OnboardingViewModel model({.settings = settings,
                               .permissions = permissions,
                               .router = router,
                               .mainQueue = queue,
                               .onFinish = {}});
    EXPECT_EQ(model.router(), router);
    router.reset();
    EXPECT_EQ(model.router(), nullptr);
    model.finish(); // no handler: only the write
    EXPECT_TRUE(settings.current().hasCompletedOnboarding);
}

} // namespace
} // namespace ferrow
