// The first-run window as the routing opens it, offscreen: the application's router over a real
// settings store. A figure ends when the event loop has delivered the paint of the step on
// screen (one repaint pass paints the whole window before the event loop returns).
#include "Engine/Onboarding/OnboardingViewModel.h"
#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Foundation/UserDefaults.h"
#include "PalemDesign/Onboarding/PalemOnboardingShell.h"
#include "Protocols/SystemStateReading.h"
#include "Store/SettingsStore.h"
#include "Views/Onboarding/OnboardingWindow.h"
#include "Tests/Support/StaticLoginItem.h"
#include "Views/Shared/AppRouter.h"
#include "bench/PaintWatch.h"

#include <QApplication>
#include <QPushButton>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace ferrow;

void ensureApplication() {
    // Never destroyed: Qt's own statics may already be gone when exit handlers run.
    [[maybe_unused]] static QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_LOGGING_RULES", "default.warning=false");
        static int argc = 1;
        static char name[] = "OnboardingBench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
}

// Both grants held, as on X11.
class GrantedPermissions final : public PermissionChecking {
public:
    Permissions current() const override { return {true, true}; }
    void requestAccessibility() override {}
    void requestScreenRecording() override {}
    AutomationAccess automationAccess(const std::string&) const override {
        return AutomationAccess::notDetermined;
    }
    void requestAutomation(const std::string&, std::function<void(bool)> completion) override {
        completion(false);
    }
};

struct Fixture {
    Fixture() { ensureApplication(); }
    ~Fixture() {
        router.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void paintStep(bench::PaintWatch& watch) {
        watch.waitForPaint(router->onboardingView()->shell().content());
    }

    platform::InMemoryUserDefaults defaults;
    SettingsStore settings{defaults};
    GrantedPermissions permissions;
    testing::StaticLoginItem loginItem;
    platform::ContinuousClock clock;
    platform::MainQueue queue{clock};
    std::shared_ptr<AppRouter> router =
        std::make_shared<AppRouter>(AppRouterEnvironment{.settings = settings,
                                                         .permissions = permissions,
                                                         .loginItem = loginItem,
                                                         .mainQueue = queue,
                                                         .setRecordingShortcut = [](bool) {},
                                                         .isSessionActive = [] { return false; },
                                                         .endSession = {},
                                                         .hideGlow = {},
                                                         .onboardingFinished = {}});
};

// Opening onboarding on a first run until its welcome step is painted. Each pass opens a new
// window: the last one is closed and dropped first, outside the timing.
void BM_OnboardingOpen(benchmark::State& state) {
    Fixture fixture;
    bench::PaintWatch watch;
    for (auto _ : state) {
        fixture.router->openOnboarding();
        fixture.paintStep(watch);
        state.PauseTiming();
        fixture.router->onboardingWindow()->close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OnboardingOpen)->Unit(benchmark::kMillisecond);

// "Continue" to the next step painted, without the slide; after the last step the walk starts
// again from the first, outside the timing.
void BM_OnboardingStep(benchmark::State& state) {
    Fixture fixture;
    bench::PaintWatch watch;
    fixture.router->openOnboarding();
    auto* shell = &fixture.router->onboardingView()->shell();
    shell->setAnimated(false);
    fixture.paintStep(watch);
    for (auto _ : state) {
        if (shell->currentStep() == shell->totalSteps() - 1) {
            state.PauseTiming();
            while (shell->currentStep() > 0) {
                shell->move(palem::PalemOnboardingDirection::back);
                QCoreApplication::processEvents();
            }
            fixture.paintStep(watch);
            state.ResumeTiming();
        }
        const int from = shell->currentStep();
        shell->primaryButton()->click();
        while (shell->currentStep() == from)
            QCoreApplication::processEvents();
        fixture.paintStep(watch);
    }
}
BENCHMARK(BM_OnboardingStep)->Unit(benchmark::kMillisecond);

} // namespace
