// One frame of the About header's drifting gradient, offscreen: the clock moves a frame's time,
// the sweep advances, and the figure ends when the header's repaint has been delivered. At the
// frame rate the sweep runs at, the figure times the frame rate is the main thread's share.
#include "PalemDesign/About/PalemAboutHero.h"
#include "PalemDesign/About/PalemAnimatedGradient.h"
#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Brand/FerrowMark.h"
#include "bench/OffscreenApplication.h"
#include "bench/PaintWatch.h"

#include <QVBoxLayout>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

using namespace ferrow;

// The width the settings window gives its panes.
constexpr int paneWidth = 520;
// The header's height at that width.
constexpr int heroHeight = 316;

void BM_AboutHeroFrame(benchmark::State& state) {
    bench::ensureOffscreenApplication("AboutHeroBench");
    double now = 0;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* hero = new palem::PalemAboutHero(
        QStringLiteral("Ferrow"), QStringLiteral("Version 1.0.0 (1)"),
        QStringLiteral("A window switcher that stays predictable and learns where you usually go "
                       "next."),
        {palem::FerrowColor::accentBright(), palem::FerrowColor::accentDeep()},
        new palem::FerrowMarkView(72), {.clock = [&now] { return now; }});
    layout->addWidget(hero);
    window.resize(paneWidth, window.sizeHint().height());
    window.show();
    bench::PaintWatch watch;
    watch.waitForPaint(hero);
    const double frame = palem::PalemGradientSweep::frameMilliseconds / 1000.0;
    for (auto _ : state) {
        now += frame;
        hero->sweep().advance();
        watch.waitForPaint(hero);
    }
    state.counters["framesPerSecond"] = 1 / frame;
}
BENCHMARK(BM_AboutHeroFrame)->Unit(benchmark::kMillisecond);

// The gradient alone at the header's size: what the frame costs without the header's content.
void BM_AnimatedGradientFrame(benchmark::State& state) {
    bench::ensureOffscreenApplication("AboutHeroBench");
    double now = 0;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* gradient = new palem::PalemAnimatedGradient(
        {palem::FerrowColor::accentBright(), palem::FerrowColor::accentDeep()},
        palem::PalemAboutHero::sweepSeconds, [&now] { return now; });
    layout->addWidget(gradient);
    window.resize(paneWidth, heroHeight);
    window.show();
    bench::PaintWatch watch;
    watch.waitForPaint(gradient);
    const double frame = palem::PalemGradientSweep::frameMilliseconds / 1000.0;
    for (auto _ : state) {
        now += frame;
        gradient->sweep().advance();
        watch.waitForPaint(gradient);
    }
}
BENCHMARK(BM_AnimatedGradientFrame)->Unit(benchmark::kMillisecond);

} // namespace
