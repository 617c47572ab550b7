// The first-run window as the routing opens it, offscreen: the application's router over a real
// settings store. A figure ends when the event loop has delivered the paint of the step on
// screen (one repaint pass paints the whole window before the event loop returns).
#include "Engine/Onboarding/OnboardingViewModel.h"
#include "PalemDesign/Onboarding/PalemOnboardingShell.h"
#include "Views/Onboarding/OnboardingWindow.h"
#include "bench/OffscreenRouter.h"
#include "bench/PaintWatch.h"

#include <QApplication>
#include <QPushButton>
#include <benchmark/benchmark.h>

namespace {

using namespace ferrow;

struct Fixture : bench::OffscreenRouter {
    Fixture() : OffscreenRouter("OnboardingBench") {}

    void paintStep(bench::PaintWatch& watch) {
        watch.waitForPaint(router->onboardingView()->shell().content());
    }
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
