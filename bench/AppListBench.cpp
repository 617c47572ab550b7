// The app lists offscreen over a real settings store: the app picker opened over 2,000 installed
// apps and painted, one keystroke in its search to the filtered list painted, and a layout pass
// of 200 chips.
#include "Engine/Settings/AppListModel.h"
#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Foundation/UserDefaults.h"
#include "PalemDesign/Components/PalemSettingsSearchField.h"
#include "PalemDesign/Settings/PalemAppPickerSheet.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/FakeAppListing.h"
#include "Views/Settings/AppChipFlow.h"
#include "Views/Settings/AppChipsView.h"
#include "Views/Settings/ChipFlowLayout.h"
#include "bench/OffscreenApplication.h"
#include "bench/PaintWatch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ferrow;

// Names as varied as an installed system's: mixed case, shared prefixes, a few accents.
std::vector<InstalledApp> installedApps(int count) {
    // With a count of 2000, app 0 becomes "Gnome Editor 2000" and app 1, which draws the empty
    // prefix, "Player 1999". Steps of 7 and 3 share no factor with 10, so ten apps in a row use
    // each prefix and each suffix once, and the falling number keeps the names distinct.
    static const char* const first[] = {"Gnome ", "kde ",  "Libre", "Open",  "Visual ",
                                        "Écran ", "Text ", "",      "Sound", "photo"};
    static const char* const second[] = {"Editor", "Viewer", "Office", "Player",   "Mail",
                                         "Notes",  "Files",  "Studio", "Terminal", "Maps"};
    std::vector<InstalledApp> apps;
    for (int i = 0; i < count; ++i) {
        std::string name = std::string(first[(i * 7) % 10]) + second[(i * 3) % 10] + " " +
                           std::to_string(count - i);
        apps.push_back({{"org.bench.app" + std::to_string(i), std::move(name)}, i % 11 == 0});
    }
    return apps;
}

// A list of apps over a loaded catalogue, with its chips on screen.
struct PickerScene {
    explicit PickerScene(int apps) {
        bench::ensureOffscreenApplication("AppListBench");
        listing.apps = installedApps(apps);
        settings.update([](FerrowSettings& s) {
            // The entries are app0, app50 and so on up to app950. With 2,000 installed apps each
            // of them is in the catalogue too, under another name than "Stored".
            for (int i = 0; i < 20; ++i)
                s.neverShow.push_back({"org.bench.app" + std::to_string(i * 50), "Stored"});
        });
        window = std::make_unique<QWidget>();
        window->resize(520, 400);
        view = new AppChipsView(list, QStringLiteral("settings.windows.neverShow"), window.get());
        view->resize(500, view->heightForWidth(500));
        window->show();
        // The catalogue arrives through the main queue, as the scan's answer does.
        queue.runPending();
        QApplication::processEvents();
    }
    // The widgets go first, while the list model they were given is still alive. Members would
    // otherwise be destroyed only after this body.
    ~PickerScene() {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Does no harm when no picker is open. Deferred deletions are sent by hand because
    // processEvents leaves them queued, and they must be done before the next picker opens.
    void closePicker() {
        if (auto* picker = view->picker())
            picker->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // The list model is built from the settings, the listing and the queue, so it is declared
    // after them and destroyed before them.
    platform::InMemoryUserDefaults defaults;
    SettingsStore settings{defaults};
    testing::FakeAppListing listing;
    platform::ContinuousClock clock;
    platform::MainQueue queue{clock};
    AppListModel list{{.settings = settings,
                       .appList = listing,
                       .field = &FerrowSettings::neverShow,
                       .mainQueue = queue}};
    std::unique_ptr<QWidget> window;
    // Owned by the window, its parent, and dangling once the window is reset.
    AppChipsView* view = nullptr;
};

void BM_AppPickerOpen(benchmark::State& state) {
    PickerScene scene(static_cast<int>(state.range(0)));
    // A partly filled catalogue would make opening look cheaper than it is.
    if (scene.list.catalog().size() != static_cast<std::size_t>(state.range(0))) {
        state.SkipWithError("the catalogue did not arrive");
        return;
    }
    bench::PaintWatch watch;
    for (auto _ : state) {
        scene.view->openPicker();
        auto* picker = scene.view->picker();
        if (!picker) {
            state.SkipWithError("no picker");
            break;
        }
        watch.waitForPaint(picker->list()->viewport());
        // Closing stays out of the measured time, and the next iteration starts with no picker
        // open.
        state.PauseTiming();
        scene.closePicker();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppPickerOpen)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_AppPickerFilter(benchmark::State& state) {
    PickerScene scene(static_cast<int>(state.range(0)));
    scene.view->openPicker();
    auto* picker = scene.view->picker();
    if (!picker) {
        state.SkipWithError("no picker");
        return;
    }
    bench::PaintWatch watch;
    // The first paint is waited for here, so that the first keystroke isn't charged for opening
    // the picker.
    watch.waitForPaint(picker->list()->viewport());
    auto* field = picker->searchField()->field();
    field->setFocus();
    // Typing "e" narrows the list to the names holding it; Backspace brings every row back.
    bool narrowed = false;
    for (auto _ : state) {
        const int key = narrowed ? Qt::Key_Backspace : Qt::Key_E;
        const QString text = narrowed ? QString() : QStringLiteral("e");
        // The line edit inserts the event's text and not its key code, so the letter has to carry
        // "e". sendEvent delivers at once, before the wait for the paint begins.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(field, &release);
        watch.waitForPaint(picker->list()->viewport());
        // The first iteration narrows and the second restores, so the reported time is a mean of
        // the two.
        narrowed = !narrowed;
    }
    // This sees whichever state the last key left, and both the narrowed and the full list must
    // have rows.
    if (picker->list()->model()->rowCount() == 0)
        state.SkipWithError("the filter showed nothing");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppPickerFilter)->Arg(2000)->Unit(benchmark::kMillisecond);

// One layout pass of the flow at a new width: every chip measured, the lines broken and every
// chip placed.
void BM_ChipFlow(benchmark::State& state) {
    bench::ensureOffscreenApplication("AppListBench");
    const auto count = static_cast<int>(state.range(0));
    AppChipFlow flow(QStringLiteral("bench"), AppChip::Interaction::hoverAndMenu);
    std::vector<AppRef> apps;
    for (const auto& installed : installedApps(count))
        apps.push_back(installed.app);
    flow.setApps(apps);
    flow.resize(600, flow.heightForWidth(600));
    flow.show();
    QApplication::processEvents();
    auto* layout = flow.layout();
    int width = 600;
    for (auto _ : state) {
        // The flow was sized at 600, so the first pass uses 601 and later ones alternate. The
        // rectangle differs from the previous one each time, and no pass can count as unchanged.
        width = width == 600 ? 601 : 600;
        layout->setGeometry(QRect(0, 0, width, 10000));
    }
    // Counts chips rather than passes: with the argument of 200, one iteration adds 200 items.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ChipFlow)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
