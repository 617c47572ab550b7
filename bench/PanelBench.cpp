// The switcher panel as a held shortcut shows it: a real session, view model, thumbnail store and
// panel controller with its SwitcherView, the main queue run from Qt's event loop as in the
// application, offscreen. A figure ends when the event loop has delivered the paint of what
// changed: for a first show, the frame in which the root view and its rows or tiles were painted
// (one repaint pass paints the whole tree before the event loop returns).
#include "App/MainQueuePump.h"
#include "Engine/Session/SwitchSession.h"
#include "Engine/Switcher/SwitcherViewModel.h"
#include "Engine/Switcher/ThumbnailStore.h"
#include "Foundation/MainQueue.h"
#include "Foundation/UserDefaults.h"
#include "Helpers/InMemory/HeldModifierKeySource.h"
#include "Store/SettingsStore.h"
#include "Views/Switcher/ListRow.h"
#include "Views/Switcher/PreviewTile.h"
#include "Views/Switcher/SwitcherController.h"
#include "Views/Switcher/SwitcherHeader.h"
#include "Views/Switcher/SwitcherItemInteraction.h"
#include "Views/Switcher/SwitcherLanesBody.h"
#include "Views/Switcher/SwitcherPanel.h"
#include "Views/Switcher/SwitcherView.h"
#include "bench/HeavyDesktop.h"
#include "bench/OffscreenApplication.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using namespace ferrow;
using Clock = std::chrono::steady_clock;

void ensureApplication() {
    ferrow::bench::ensureOffscreenApplication("PanelBench");
}

// Counts the paints that reach the panel's root view, its list rows and its preview tiles.
class PaintWatch final : public QObject {
public:
    PaintWatch() { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    int root = 0;
    int rows = 0;
    int tiles = 0;
    std::unordered_set<const QObject*> tilesPainted;

    void reset() {
        root = rows = tiles = 0;
        tilesPainted.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            if (dynamic_cast<SwitcherView*>(watched))
                ++root;
            else if (dynamic_cast<ListRow*>(watched))
                ++rows;
            else if (dynamic_cast<PreviewTile*>(watched)) {
                ++tiles;
                tilesPainted.insert(watched);
            }
        }
        return false;
    }
};

// Runs Qt's event loop (and with it the main queue) until `done`; false when it never came.
template <typename Done> bool processUntil(Done done) {
    const auto limit = Clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (Clock::now() > limit)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

class NoSecureInput final : public SecureInputChecking {
public:
    bool isSecureInputEnabled() const override { return false; }
};

class Granted final : public PermissionChecking {
public:
    Permissions current() const override { return {true, true}; }
    void requestAccessibility() override {}
    void requestScreenRecording() override {}
    AutomationAccess automationAccess(const std::string&) const override {
        return AutomationAccess::allowed;
    }
    void requestAutomation(const std::string&, std::function<void(bool)> completion) override {
        completion(true);
    }
};

// Keeps every capture request until the benchmark answers it.
class HeldProvider final : public ThumbnailProviding {
public:
    struct Request {
        WindowNumber window;
        PixelSize size;
        std::function<void(Thumbnail)> completion;
    };
    std::vector<Request> requests;

    void thumbnail(WindowNumber window, PixelSize maxPixelSize,
                   std::function<void(Thumbnail)> completion) override {
        requests.push_back({window, maxPixelSize, std::move(completion)});
    }
};

Thumbnail picture(int width, int height, std::uint32_t colour) {
    return std::make_shared<const platform::cg::CGImage>(platform::cg::CGImage{
        width, height,
        std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, colour)});
}

std::size_t bytesOf(const platform::cg::CGImage& image) {
    return image.pixels.capacity() * sizeof(std::uint32_t);
}

// Everything malloc hands out now, mapped blocks included.
std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The heavy desktop's windows as the planner lists them: one previous window, three suggestions,
// then the recent windows. Numbers start at `first`, so two layouts can share no window.
SwitcherLayout windowsLayout(int count, WindowNumber first) {
    SwitcherLayout layout;
    layout.fromApp = bench::benchApp(0);
    layout.fromTitle = bench::benchTitle(0);
    layout.sections = {{Lane::previous, "Previous", {}},
                       {Lane::likelyNext, "Likely next", {}},
                       {Lane::recent, "Recent", {}}};
    for (int i = 0; i < count; ++i) {
        auto& section = layout.sections[i == 0 ? 0 : i < 4 ? 1 : 2];
        SwitcherItem item;
        item.target = WindowTarget{first + static_cast<WindowNumber>(i)};
        item.lane = section.lane;
        item.app = bench::benchApp(i % bench::appCount);
        item.pid = 500 + i % bench::appCount;
        item.title = bench::benchTitle(i);
        if (section.lane == Lane::likelyNext)
            item.reason = SuggestionReason::usuallyNext;
        item.isMinimized = i % 17 == 0;
        if (i % 5 == 0)
            item.placeLabel = "Desktop " + std::to_string(1 + i % 4);
        section.items.push_back(std::move(item));
    }
    return layout;
}

// The search answer: every listed window whose position passes `keep`.
template <typename Keep> SwitcherLayout resultsOf(const SwitcherLayout& layout, Keep keep) {
    LaneSection results{Lane::results, "", {}};
    int position = 0;
    for (const auto& section : layout.sections)
        for (auto item : section.items)
            if (keep(position++)) {
                item.lane = Lane::results;
                item.reason.reset();
                results.items.push_back(std::move(item));
            }
    SwitcherLayout answer = layout;
    answer.sections = {std::move(results)};
    return answer;
}

struct PanelRig {
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    MainQueuePump pump{queue};
    HeldModifierKeySource keys{ModifierSet::command};
    NoSecureInput secureInput;
    platform::InMemoryUserDefaults defaults;
    SettingsStore settings{defaults};
    HeldProvider provider;
    ThumbnailStore thumbnails{provider, queue};
    Granted permissions;
    // The layouts that sessions take in turn.
    std::vector<SwitcherLayout> layouts;
    std::size_t nextLayout = 0;
    std::unordered_set<WindowNumber> live;
    std::unique_ptr<SwitchSession> session;
    std::unique_ptr<SwitcherViewModel> model;
    std::unique_ptr<SwitcherController> controller;
    PaintWatch paints;

    PanelRig(SwitcherStyle style, SwitcherSize size, std::vector<SwitcherLayout> sessionLayouts)
        : layouts(std::move(sessionLayouts)) {
        // Every listed window stays open unless a benchmark closes some.
        for (const auto& layout : layouts)
            for (const auto& item : layout.items())
                live.insert(std::get<WindowTarget>(item.target).number);
        // The heavy user's settings: every read of them copies 50 rules and 20 pins.
        const FerrowSettings heavy = bench::heavyDesktop(1).settings;
        settings.update([&](FerrowSettings& s) {
            s.style = style;
            s.size = size;
            s.showDelay = ShowDelay::immediately;
            s.pins = heavy.pins;
            s.rules = heavy.rules;
            s.neverShow = heavy.neverShow;
            s.tabApps = heavy.tabApps;
        });
        session =
            std::make_unique<SwitchSession>(environment(), keys, secureInput, settings, queue);
        model = std::make_unique<SwitcherViewModel>(SwitcherViewModel::Dependencies{
            .session = *session,
            .settings = settings,
            .thumbnails = thumbnails,
            .permissions = permissions,
            .isResting = [] { return false; },
            .liveWindows = [this] { return std::optional(live); },
            .probability = [](const AppPair&) { return std::optional(0.5); },
            .block = [](const AppPair&) {},
            .router = {},
            .backingScale = [] { return 2.0; },
        });
        controller = std::make_unique<SwitcherController>(SwitcherController::Dependencies{
            .model = *model,
            .mainQueue = queue,
            .makeContent = [](SwitcherViewModel& m) -> std::unique_ptr<QWidget> {
                return std::make_unique<SwitcherView>(m);
            },
            .tracksPointer = false,
            .mouseLocation =
                [] {
                    return SwitcherPositioner::Point{960, 540};
                },
            .screens =
                [] {
                    return std::vector<SwitcherPositioner::Screen>{
                        {{0, 0, 1920, 1080}, {0, 32, 1920, 1048}}};
                },
        });
        settle();
    }

    ~PanelRig() {
        session->cancel();
        settle();
    }

    SessionEnvironment environment() {
        SessionEnvironment env;
        env.layout = [this](const SwitcherConfig&) {
            return layouts[nextLayout++ % layouts.size()];
        };
        env.search = [this](const std::string& query, const SwitcherConfig&) {
            const SwitcherLayout& all = layouts.front();
            if (query.size() % 2 == 1)
                return resultsOf(all, [](int) { return true; });
            return resultsOf(all, [](int position) { return position % 4 != 1; });
        };
        env.switchTo = [](const SwitcherItem&) {};
        env.isInFront = [](const SwitcherItem&) { return true; };
        env.perform = [](WindowAction, const SwitcherItem&) {};
        env.selectionChanged = [](const std::optional<SwitcherItem>&) {};
        env.switched = [](const SwitchOutcome&) {};
        env.cancelled = [] {};
        return env;
    }

    SwitcherView& view() const {
        return *static_cast<SwitcherView*>(controller->panel().content());
    }

    // A held shortcut: with no show delay the session enters showing at once; then the first
    // frame of the content.
    bool showAndPaint(bool wantTiles) {
        paints.reset();
        session->trigger(SwitcherConfig::allWindows());
        return processUntil(
            [&] { return paints.root > 0 && (wantTiles ? paints.tiles > 0 : paints.rows > 0); });
    }

    void hide() {
        session->cancel();
        settle();
    }

    // Pictures for the windows of every layout, as earlier sessions left them.
    void holdPictures(int width, int height) {
        std::vector<WindowNumber> windows;
        for (const auto& layout : layouts)
            for (const auto& section : layout.sections)
                for (const auto& item : section.items)
                    windows.push_back(std::get<WindowTarget>(item.target).number);
        thumbnails.load(windows, {double(width), double(height)});
        answerAll(width, height);
    }

    void answerAll(int width, int height) {
        while (!provider.requests.empty()) {
            auto request = std::move(provider.requests.front());
            provider.requests.erase(provider.requests.begin());
            request.completion(picture(width, height, 0xff336699u + request.window));
            queue.runPending();
        }
    }
};

std::vector<SwitcherLayout> sessionLayouts(int count, bool freshWindows) {
    std::vector<SwitcherLayout> layouts{windowsLayout(count, 1000)};
    // A second set of windows, taken in turn, makes every show meet only new items.
    if (freshWindows)
        layouts.push_back(windowsLayout(count, 100000));
    return layouts;
}

void reportFirstShow(benchmark::State& state, Clock::duration spent) {
    state.counters["firstShowOfPanel_ms"] =
        std::chrono::duration<double, std::milli>(spent).count();
}

// From the session entering showing to the first painted frame, list style.
void BM_PanelFirstPaint(benchmark::State& state) {
    ensureApplication();
    const int count = static_cast<int>(state.range(0));
    const bool fresh = state.range(1) != 0;
    PanelRig rig(SwitcherStyle::list, SwitcherSize::medium, sessionLayouts(count, fresh));
    // The process's first show also makes the list body and loads fonts and icons.
    const auto start = Clock::now();
    if (!rig.showAndPaint(false)) {
        state.SkipWithError("the list was never painted");
        return;
    }
    reportFirstShow(state, Clock::now() - start);
    rig.hide();
    for (auto _ : state) {
        const auto begin = Clock::now();
        const bool painted = rig.showAndPaint(false);
        const auto end = Clock::now();
        if (!painted) {
            state.SkipWithError("the list was never painted");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        rig.hide();
    }
    state.SetLabel(count <= 50 ? "at most 8 ms" : "at most 16 ms");
}
BENCHMARK(BM_PanelFirstPaint)
    ->ArgNames({"items", "freshWindows"})
    ->Args({50, 1})
    ->Args({200, 1})
    ->Args({50, 0})
    ->Args({200, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// From showing to the first painted frame of 200 preview tiles, which fall back to the grid;
// every window has a picture from an earlier session, or (pictures:0) none has one yet.
void BM_PanelPreviewsGrid(benchmark::State& state) {
    ensureApplication();
    const int count = static_cast<int>(state.range(0));
    const bool fresh = state.range(1) != 0;
    const bool pictures = state.range(2) != 0;
    PanelRig rig(SwitcherStyle::previews, SwitcherSize::medium, sessionLayouts(count, fresh));
    // Lanes of this many never fit, so the small row is in force: pictures at its size.
    const SwitcherMetrics& small = SwitcherMetrics::forSize(SwitcherSize::small);
    if (pictures)
        rig.holdPictures(int(small.previewWidth * 2), int(small.previewHeight * 2));
    const auto start = Clock::now();
    if (!rig.showAndPaint(true)) {
        state.SkipWithError("the tiles were never painted");
        return;
    }
    reportFirstShow(state, Clock::now() - start);
    const auto* lanes = dynamic_cast<SwitcherLanesBody*>(rig.view().body());
    if (!lanes || lanes->showsLanes()) {
        state.SkipWithError("the previews did not fall back to the grid");
        return;
    }
    rig.hide();
    double painted = 0, tilePaints = 0, rootPaints = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        const bool done = rig.showAndPaint(true);
        const auto end = Clock::now();
        if (!done) {
            state.SkipWithError("the tiles were never painted");
            return;
        }
        painted += double(rig.paints.tilesPainted.size());
        tilePaints += rig.paints.tiles;
        rootPaints += rig.paints.root;
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        // The captures that the show asked for stay unanswered.
        rig.provider.requests.clear();
        rig.hide();
    }
    state.counters["tilesPainted"] =
        benchmark::Counter(painted, benchmark::Counter::kAvgIterations);
    state.counters["tilePaints"] =
        benchmark::Counter(tilePaints, benchmark::Counter::kAvgIterations);
    state.counters["rootPaints"] =
        benchmark::Counter(rootPaints, benchmark::Counter::kAvgIterations);
    state.SetLabel("at most 16 ms");
}
BENCHMARK(BM_PanelPreviewsGrid)
    ->ArgNames({"items", "freshWindows", "pictures"})
    ->Args({200, 1, 1})
    ->Args({200, 0, 1})
    ->Args({200, 0, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Sticky with 200 windows: one keystroke in the search field, which sets the query, and the
// repaint of the results. The queries take turns between all 200 windows and three in four.
void BM_PanelKeystroke(benchmark::State& state) {
    ensureApplication();
    const int count = static_cast<int>(state.range(0));
    PanelRig rig(SwitcherStyle::list, SwitcherSize::medium, sessionLayouts(count, false));
    rig.session->openSticky(SwitcherConfig::allWindows());
    settle();
    auto* field = rig.view().header()->findChild<QLineEdit*>(QStringLiteral("switcher.search"));
    if (!field || rig.session->state() != SwitchSession::State::sticky) {
        state.SkipWithError("no sticky panel with a search field");
        return;
    }
    const auto rowsNow = [&] {
        std::unordered_set<const ListRow*> rows;
        for (QObject* child : rig.controller->panel().findChildren<QObject*>())
            if (auto* row = dynamic_cast<ListRow*>(child))
                rows.insert(row);
        return rows;
    };
    bool typed = false;
    const auto keystroke = [&] {
        // Alternately types a letter and takes it back.
        const bool letter = !typed;
        typed = letter;
        QKeyEvent press(QEvent::KeyPress, letter ? Qt::Key_E : Qt::Key_Backspace, Qt::NoModifier,
                        letter ? QStringLiteral("e") : QString(QChar(8)));
        QKeyEvent release(QEvent::KeyRelease, letter ? Qt::Key_E : Qt::Key_Backspace,
                          Qt::NoModifier, letter ? QStringLiteral("e") : QString(QChar(8)));
        rig.paints.reset();
        QCoreApplication::sendEvent(field, &press);
        QCoreApplication::sendEvent(field, &release);
        return processUntil([&] { return rig.paints.rows > 0; });
    };
    // Two rounds first, so that each query has had its rows once.
    for (int i = 0; i < 4; ++i)
        if (!keystroke()) {
            state.SkipWithError("the results were never painted");
            return;
        }
    settle();
    std::unordered_set<const ListRow*> seen = rowsNow();
    double made = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        const bool painted = keystroke();
        const auto end = Clock::now();
        if (!painted) {
            state.SkipWithError("the results were never painted");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        for (const ListRow* row : rowsNow())
            if (seen.insert(row).second)
                ++made;
    }
    if (rig.session->query().empty() && typed)
        state.SkipWithError("the keystrokes never reached the query");
    state.counters["rowsMadePerKeystroke"] =
        benchmark::Counter(made, benchmark::Counter::kAvgIterations);
    state.SetLabel("at most 4 ms");
}
BENCHMARK(BM_PanelKeystroke)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// One capture answers: the store takes the picture and its one tile repaints. 200 windows in
// the grid; only windows whose tiles are in view are timed.
void BM_ThumbnailArrival(benchmark::State& state) {
    ensureApplication();
    PanelRig rig(SwitcherStyle::previews, SwitcherSize::medium, sessionLayouts(200, false));
    if (!rig.showAndPaint(true)) {
        state.SkipWithError("the tiles were never painted");
        return;
    }
    settle();
    const auto* lanes = dynamic_cast<SwitcherLanesBody*>(rig.view().body());
    if (!lanes) {
        state.SkipWithError("no previews body");
        return;
    }
    const SwitcherMetrics& small = SwitcherMetrics::forSize(SwitcherSize::small);
    const int width = int(small.previewWidth * 2), height = int(small.previewHeight * 2);
    // Tiles just past the visible rows exist too, but nothing of them is painted.
    const auto inView = [&](WindowNumber window) {
        const QWidget* tile = lanes->tile(WindowTarget{window});
        return tile && !tile->visibleRegion().isEmpty();
    };
    double painted = 0;
    std::uint32_t colour = 0xff000000u;
    for (auto _ : state) {
        // The next capture of a window in view. Loads ask for several windows at once, those
        // without a picture first: captures of windows out of view are answered untimed, and
        // the load starts again after the last one.
        const auto pendingInView = [&] {
            return std::find_if(rig.provider.requests.begin(), rig.provider.requests.end(),
                                [&](const auto& request) { return inView(request.window); });
        };
        auto found = pendingInView();
        for (int answered = 0; found == rig.provider.requests.end(); ++answered) {
            if (answered > 1000) {
                state.SkipWithError("no capture of a window in view was asked for");
                return;
            }
            if (rig.provider.requests.empty()) {
                rig.model->loadThumbnails();
            } else {
                auto request = std::move(rig.provider.requests.front());
                rig.provider.requests.erase(rig.provider.requests.begin());
                request.completion(picture(width, height, ++colour));
                rig.queue.runPending();
            }
            found = pendingInView();
        }
        settle();
        auto request = std::move(*found);
        rig.provider.requests.erase(found);
        auto image = picture(width, height, ++colour);
        rig.paints.reset();
        const auto begin = Clock::now();
        request.completion(std::move(image));
        const bool done = processUntil([&] { return rig.paints.tiles > 0; });
        const auto end = Clock::now();
        if (!done) {
            state.SkipWithError("the tile was never repainted");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        painted += double(rig.paints.tilesPainted.size());
    }
    state.counters["tilesPainted"] =
        benchmark::Counter(painted, benchmark::Counter::kAvgIterations);
    state.SetLabel("at most 2 ms");
}
BENCHMARK(BM_ThumbnailArrival)->UseManualTime()->Unit(benchmark::kMillisecond);

// 200 previews at the large size (scale 2) held while the panel shows them, then the panel
// hides with 20 of those windows still open. The store's pictures are counted exactly; anything
// else keeping pictures shows in the heap and in the pictures still alive outside the store.
void BM_PanelPreviewMemory(benchmark::State& state) {
    ensureApplication();
    constexpr double mib = 1024.0 * 1024.0;
    for (auto _ : state) {
        PanelRig rig(SwitcherStyle::previews, SwitcherSize::large, sessionLayouts(200, false));
        const SwitcherMetrics& large = SwitcherMetrics::forSize(SwitcherSize::large);
        const int width = int(large.previewWidth * 2), height = int(large.previewHeight * 2);
        std::vector<std::weak_ptr<const platform::cg::CGImage>> answered;
        const std::size_t before = heapInUse();

        // The store takes one picture per window, as a load answers them.
        std::vector<WindowNumber> windows;
        for (const auto& item : rig.layouts.front().items())
            windows.push_back(std::get<WindowTarget>(item.target).number);
        rig.thumbnails.load(windows, {double(width), double(height)});
        while (!rig.provider.requests.empty()) {
            auto request = std::move(rig.provider.requests.front());
            rig.provider.requests.erase(rig.provider.requests.begin());
            auto image = picture(width, height, 0xff000000u + request.window);
            answered.push_back(image);
            request.completion(std::move(image));
            rig.queue.runPending();
        }
        const std::size_t loaded = heapInUse();

        if (!rig.showAndPaint(true)) {
            state.SkipWithError("the tiles were never painted");
            return;
        }
        // The show's own load would replace the pictures with smaller ones: it stays unanswered.
        rig.provider.requests.clear();
        settle();
        const std::size_t shown = heapInUse();
        std::size_t storeBytes = 0;
        for (const auto& [window, image] : rig.thumbnails.images())
            storeBytes += bytesOf(*image);
        int tilesWithPicture = 0;
        for (QObject* child : rig.controller->panel().findChildren<QObject*>())
            if (auto* tile = dynamic_cast<PreviewTile*>(child); tile && tile->showsThumbnail())
                ++tilesWithPicture;

        // Twenty of the windows are still open when the panel goes.
        rig.live.clear();
        for (int i = 0; i < 20; ++i)
            rig.live.insert(windows[static_cast<std::size_t>(i) * 10]);
        rig.hide();
        settle();
        const std::size_t hidden = heapInUse();
        std::size_t keptBytes = 0, aliveOutsideStore = 0;
        for (const auto& [window, image] : rig.thumbnails.images())
            keptBytes += bytesOf(*image);
        for (const auto& weak : answered)
            if (auto image = weak.lock()) {
                bool inStore = false;
                for (const auto& [window, held] : rig.thumbnails.images())
                    inStore = inStore || held == image;
                if (!inStore)
                    aliveOutsideStore += bytesOf(*image);
            }

        state.counters["storeShown_MiB"] = double(storeBytes) / mib;
        state.counters["heapLoaded_MiB"] = double(loaded - before) / mib;
        state.counters["heapPanelShown_MiB"] = double(shown - loaded) / mib;
        state.counters["tilesWithPicture"] = tilesWithPicture;
        state.counters["storeAfterHide_MiB"] = double(keptBytes) / mib;
        state.counters["storeAfterHide_images"] = double(rig.thumbnails.images().size());
        state.counters["picturesAliveOutsideStore_MiB"] = double(aliveOutsideStore) / mib;
        state.counters["heapAfterHide_MiB"] = (double(hidden) - double(before)) / mib;
    }
    state.SetLabel("at most 60 MiB held; after hiding only the live windows'");
}
BENCHMARK(BM_PanelPreviewMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
