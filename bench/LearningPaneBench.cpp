// The Learning pane offscreen over the real learning service, whose habit file holds 5,000
// learned pairs in a temporary data folder: opening the pane to its first paint, and a row's
// forget to the pane's repaint while the file is written off the main thread.
#include "Engine/Learning/LearningService.h"
#include "Engine/Settings/LearningSettingsModel.h"
#include "Foundation/UserDefaults.h"
#include "PalemDesign/Components/PalemSymbolButton.h"
#include "Store/JSONHabitStore.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/TemporaryDirectory.h"
#include "Tests/Support/TestDateProvider.h"
#include "Views/Settings/LearningHabitRow.h"
#include "Views/Settings/LearningSettingsView.h"
#include "bench/OffscreenApplication.h"
#include "bench/PaintWatch.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace ferrow;

const Date start{1717405200}; // 2024-06-03 09:00 UTC
constexpr int learnedPairs = 5000;
// Ten targets per app, of unequal strength: some pairs of each app are strong enough to list.
constexpr int targetsPerApp = 10;

std::string app(int n) {
    return "com.example.application" + std::to_string(n);
}

HabitData habits() {
    HabitData data = HabitData::fresh(start);
    for (int i = 0; i < learnedPairs; ++i)
        data.transitions[app(i / targetsPerApp)][app(1000 + i % targetsPerApp)] =
            1 + (i % targetsPerApp == 0 ? 40 : i % 3);
    for (int app = 0; app < learnedPairs / targetsPerApp; ++app)
        data.appUse[::app(app)] = 5 + app % 11;
    return data;
}

// The pane's world: a settings store in memory and the learning service over the habit file.
struct LearningWorld {
    LearningWorld() {
        bench::ensureOffscreenApplication("LearningPaneBench");
        JSONHabitStore(folder.path()).save(habits());
        learning = std::make_unique<LearningService>(
            std::make_unique<JSONHabitStore>(folder.path()), settings, clock, calendar);
        // The main queue's turn, as the application pumps it from Qt's loop.
        model = std::make_unique<LearningSettingsModel>(LearningSettingsModel::Dependencies{
            .settings = settings,
            .learning = *learning,
            .onMain = [](LearningSettingsModel::Job job) {
                QMetaObject::invokeMethod(qApp, std::move(job), Qt::QueuedConnection);
            }});
        window = std::make_unique<QWidget>();
        window->resize(520, 900);
        new QVBoxLayout(window.get());
        window->layout()->setContentsMargins(0, 0, 0, 0);
        window->show();
        QApplication::processEvents();
    }
    ~LearningWorld() {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        model.reset();
    }

    LearningSettingsView* open() {
        auto* view = new LearningSettingsView(*model, window.get());
        window->layout()->addWidget(view);
        return view;
    }

    testing::TemporaryDirectory folder;
    platform::InMemoryUserDefaults defaults;
    SettingsStore settings{defaults};
    testing::TestDateProvider clock{start};
    platform::Calendar calendar{"Europe/London"};
    std::unique_ptr<LearningService> learning;
    std::unique_ptr<LearningSettingsModel> model;
    std::unique_ptr<QWidget> window;
};

void click(QWidget& widget) {
    const QPoint at = widget.rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, {},
                        {});
    QApplication::sendEvent(&widget, &release);
}

void BM_LearningPaneOpen(benchmark::State& state) {
    LearningWorld world;
    bench::PaintWatch watch;
    for (auto _ : state) {
        auto* view = world.open();
        watch.waitForPaint(view);
        state.PauseTiming();
        if (view->rows().size() != std::size_t(LearningSettingsModel::habitLimit))
            state.SkipWithError("the pane does not list the strongest habits");
        delete view;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LearningPaneOpen)->Unit(benchmark::kMillisecond);

// Each forget finds its save due, so every iteration writes the whole file on the worker. The
// figure is the main thread's: the click, the refresh and paint without the row, and the pane's
// second reading once the service has forgotten the pair.
void BM_ForgetHabit(benchmark::State& state) {
    LearningWorld world;
    auto* view = world.open();
    bench::PaintWatch watch;
    watch.waitForPaint(view);
    for (auto _ : state) {
        state.PauseTiming();
        world.clock.advance(61);
        const auto rows = view->rows();
        if (rows.empty()) {
            state.SkipWithError("nothing left to forget");
            break;
        }
        auto* first = rows.front();
        const AppPair pair = first->pair();
        state.ResumeTiming();
        click(*first->forgetButton());
        // The click repaints its button at once: wait for the refresh that drops the row.
        while (!view->rows().empty() && view->rows().front()->pair() == pair)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        watch.waitForPaint(view);
        // The hand-over, queued before the paint, has run: the write is waited for outside the
        // figure, the pane's reading once the service has forgotten is in it.
        state.PauseTiming();
        world.model->waitForForgetting();
        state.ResumeTiming();
        QApplication::processEvents();
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForgetHabit)->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace
