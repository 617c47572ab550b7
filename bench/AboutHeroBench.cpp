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

// A window holding one animated widget, on a clock that moves only when a frame is asked for.
struct Frames {

    // Shows the widget at the width and height (none: its own) and waits for its first paint.
    void show(QWidget* widget, palem::PalemGradientSweep& sweep, int height = 0) {
        widget_ = widget;
        sweep_ = &sweep;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(widget);
        window.resize(paneWidth, height ? height : window.sizeHint().height());
        window.show();
        watch.waitForPaint(widget);
    }
    // Moves the clock a frame's time, advances the sweep and waits for the repaint, per pass.
    void run(benchmark::State& state) {
        for (auto _ : state) {
            now += frame;
            sweep_->advance();
            watch.waitForPaint(widget_);
        }
        state.counters["framesPerSecond"] = 1 / frame;
    }

    static constexpr double frame = palem::PalemGradientSweep::frameMilliseconds / 1000.0;
    // First: the application must be there before the window.
    bool application = (bench::ensureOffscreenApplication("AboutHeroBench"), true);
    double now = 0;
    palem::PalemGradientSweep::Clock clock = [this] { return now; };
    QWidget window;
    bench::PaintWatch watch;
    QWidget* widget_ = nullptr;
    palem::PalemGradientSweep* sweep_ = nullptr;
};

void BM_AboutHeroFrame(benchmark::State& state) {
    Frames frames;
    auto* hero = new palem::PalemAboutHero(
        QStringLiteral("Ferrow"), QStringLiteral("Version 1.0.0 (1)"),
        QStringLiteral("A window switcher that stays predictable and learns where you usually go "
                       "next."),
        {palem::FerrowColor::accentBright(), palem::FerrowColor::accentDeep()},
        new palem::FerrowMarkView(72), {.clock = frames.clock});
    frames.show(hero, hero->sweep());
    frames.run(state);
}
BENCHMARK(BM_AboutHeroFrame)->Unit(benchmark::kMillisecond);

// The gradient alone at the header's size: what the frame costs without the header's content.
void BM_AnimatedGradientFrame(benchmark::State& state) {
    Frames frames;
    auto* gradient = new palem::PalemAnimatedGradient(
        {palem::FerrowColor::accentBright(), palem::FerrowColor::accentDeep()},
        palem::PalemAboutHero::sweepSeconds, frames.clock);
    frames.show(gradient, gradient->sweep(), heroHeight);
    frames.run(state);
}
BENCHMARK(BM_AnimatedGradientFrame)->Unit(benchmark::kMillisecond);

} // namespace
