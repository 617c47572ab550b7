// Opening the status menu: the content computed from the input, then the Qt menu built from it,
// as every click on the status item does.

#include "Helpers/StatusMenu/StatusMenuModel.h"
#include "Views/MenuBar/StatusMenuBuilder.h"

#include <QApplication>
#include <QMenu>
#include <benchmark/benchmark.h>

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "StatusMenuBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt's own statics may already be gone when exit handlers run.
    static auto* instance = new QApplication(argc, argv);
    return *instance;
}

void BM_StatusMenuBuild(benchmark::State& state) {
    application();
    const ferrow::StatusMenuModel::Input input{ferrow::MenuBarIconState::on, true, true,
                                               ferrow::SwitcherConfig::defaults(), true};
    for (auto _ : state) {
        auto menu = ferrow::StatusMenuBuilder::menu(ferrow::StatusMenuModel(input), {});
        benchmark::DoNotOptimize(menu.get());
    }
}
BENCHMARK(BM_StatusMenuBuild)->Unit(benchmark::kMillisecond);

} // namespace
