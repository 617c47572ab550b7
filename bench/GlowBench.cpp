// The glow around a large window: its first show (the window, its buffer, the blurred piece and
// the first paint) and a repeated show of the same size and colour, as while choosing.
#include "Views/Highlight/GlowOverlay.h"
#include "bench/OffscreenApplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

void ensureApplication() {
    ferrow::bench::ensureOffscreenApplication("GlowBench");
}

ferrow::WindowOutline largeWindow() {
    ferrow::WindowOutline outline;
    outline.frame = {0, 0, 2560, 1440};
    outline.cornerRadius = 10;
    outline.lineWidth = 1.5;
    outline.glowRadius = 12;
    outline.timing = ferrow::WindowOutline::Appear{0};
    return outline;
}

void BM_GlowShow(benchmark::State& state, bool repeated) {
    ensureApplication();
    const ferrow::WindowOutline outline = largeWindow();
    std::unique_ptr<ferrow::GlowOverlay> overlay;
    if (repeated) {
        overlay = std::make_unique<ferrow::GlowOverlay>();
        overlay->show(outline);
        QCoreApplication::processEvents();
    }
    for (auto _ : state) {
        if (!repeated) {
            state.PauseTiming();
            overlay = std::make_unique<ferrow::GlowOverlay>();
            state.ResumeTiming();
        }
        overlay->show(outline);
        // Delivers the paint.
        QCoreApplication::processEvents();
        if (!repeated) {
            state.PauseTiming();
            overlay.reset();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    state.SetLabel("at most 4 ms first, 0.5 ms repeated");
}

BENCHMARK_CAPTURE(BM_GlowShow, first, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GlowShow, repeated, true)->Unit(benchmark::kMicrosecond);

} // namespace
