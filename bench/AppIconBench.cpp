// Drawing an app in the switcher asks the icon cache on every redraw, and a missing icon draws
// a letter tile: both must stay far below a frame's budget for a panel of many apps.

#include "Views/Shared/AppIconProvider.h"
#include "Views/Shared/LetterTile.h"

#include <QApplication>
#include <QPixmap>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace ferrow;

namespace {

void ensureApplication() {
    static int argc = 1;
    static char name[] = "AppIconBench";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    benchmark::DoNotOptimize(application);
}

// The bundle identifiers of a busy desktop.
std::vector<std::string> bundleIDs() {
    std::vector<std::string> ids;
    for (int i = 0; i < 200; ++i)
        ids.push_back("org.example.application" + std::to_string(i));
    return ids;
}

void BM_AppIconWarm(benchmark::State& state) {
    ensureApplication();
    QPixmap picture(64, 64);
    picture.fill(Qt::darkCyan);
    const QIcon icon(picture);
    AppIconProvider provider([&](const std::string&) { return std::optional(icon); }, true);
    const auto ids = bundleIDs();
    for (const auto& id : ids)
        provider.icon(id);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(provider.icon(ids[i]));
        i = (i + 1) % ids.size();
    }
}
BENCHMARK(BM_AppIconWarm);

void BM_LetterTile(benchmark::State& state) {
    ensureApplication();
    const auto ids = bundleIDs();
    for (const auto& id : ids)
        LetterTile::pixmap("Application", id, 56, 1);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LetterTile::pixmap("Application", ids[i], 56, 1));
        i = (i + 1) % ids.size();
    }
}
BENCHMARK(BM_LetterTile);

} // namespace
