// The Rules pane offscreen over a real settings store and learning service: one figure runs from
// building the pane over 100 stored rules to its first paint, the other from Save in the rule
// sheet to the rule in the store and its row painted again.
#include "Engine/Learning/LearningService.h"
#include "Engine/Settings/RulesSettingsModel.h"
#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Foundation/UserDefaults.h"
#include "Helpers/InMemory/InMemoryHabitStore.h"
#include "Protocols/DateProviding.h"
#include "Store/SettingsStore.h"
#include "Tests/Support/FakeAppListing.h"
#include "Views/Settings/RulesRuleRow.h"
#include "Views/Settings/RulesRuleSheet.h"
#include "Views/Settings/RulesSettingsView.h"
#include "bench/OffscreenApplication.h"
#include "bench/PaintWatch.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ferrow;

// Different indexes give different identifiers and names: app(7) is "org.example.app7" with the
// name "App 7".
AppRef app(int index) {
    return {"org.example.app" + std::to_string(index), "App " + std::to_string(index)};
}

// A rule per app, each with two apps next and one never shown, as a long-used list would be.
std::vector<AppRule> rules(int count) {
    std::vector<AppRule> result;
    for (int index = 0; index < count; ++index) {
        AppRule rule;
        rule.id = platform::UUID::random();
        rule.app = app(index);
        // The offsets keep the ranges apart, so no app turns up in two rules or twice in one. With
        // a count of 100, rule 7 is for app 7, puts apps 107 and 207 next and hides app 307.
        rule.alwaysNext = {app(count + index), app(2 * count + index)};
        rule.hidden = {app(3 * count + index)};
        // Odd rules carry an arrangement of their own and even ones leave it empty, so the list
        // mixes both kinds.
        rule.arrange = index % 2 ? std::optional(ArrangeMode::recent) : std::nullopt;
        result.push_back(std::move(rule));
    }
    return result;
}

struct RulesBench {
    explicit RulesBench(int count) {
        bench::ensureOffscreenApplication("RulesBench");
        // The members are already built when this body runs, so the rules reach the store as an
        // update after the model was made over it.
        settings.update([&](FerrowSettings& stored) { stored.rules = rules(count); });
        // Only the apps that own a rule are listed. Those named as next or hidden have indexes
        // from count upwards and stay out of the listing.
        for (int index = 0; index < count; ++index)
            listing.apps.push_back({app(index), index % 3 == 0});
    }

    // The order of these members matters: they are built from top to bottom, and the later ones
    // are handed the earlier ones, down to the model, which takes the store, the learning service,
    // the listing and the queue.
    platform::InMemoryUserDefaults defaults;
    SettingsStore settings{defaults};
    testing::FakeAppListing listing;
    platform::ContinuousClock clock;
    platform::MainQueue queue{clock};
    SystemDateProvider dates;
    LearningService learning{std::make_unique<InMemoryHabitStore>(), settings, dates,
                             platform::Calendar("UTC")};
    RulesSettingsModel model{{.settings = settings,
                              .learning = learning,
                              .appList = listing,
                              .mainQueue = queue,
                              .refresh = nullptr}};
};

// As the settings window holds a pane: in a scroll area beside the sidebar.
QScrollArea* window() {
    // It has no parent, so the caller owns it; both benchmarks put it in a unique_ptr.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The fixed size keeps the visible part of the pane the same from run to run.
    scroll->resize(520, 500);
    return scroll;
}

void BM_RulesPaneOpen(benchmark::State& state) {
    RulesBench bench(int(state.range(0)));
    bench::PaintWatch watch;
    // Declared after the bench, so it is destroyed first and takes a pane it still holds along
    // before the model goes.
    std::unique_ptr<QScrollArea> shown(window());
    // Showing the empty window and running its events here keeps that cost out of the first pass.
    shown->show();
    QApplication::processEvents();
    for (auto _ : state) {
        auto* pane = new RulesSettingsView(bench.model);
        shown->setWidget(pane);
        watch.waitForPaint(pane);
        // A pane that painted before all its rows existed would give too good a figure, so the
        // count must match.
        if (pane->ruleRows().size() != std::size_t(state.range(0))) {
            state.SkipWithError("not every rule has its row");
            break;
        }
        state.PauseTiming();
        // takeWidget hands the pane back to the caller, who must delete it. The events run
        // afterwards so that what the removal leaves queued is not charged to the next pass.
        delete shown->takeWidget();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RulesPaneOpen)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_RuleSave(benchmark::State& state) {
    RulesBench bench(20);
    bench::PaintWatch watch;
    std::unique_ptr<QScrollArea> shown(window());
    auto* pane = new RulesSettingsView(bench.model);
    shown->setWidget(pane);
    shown->show();
    // The pane's first paint is waited for here, so no pass pays for opening it.
    watch.waitForPaint(pane);
    // A row in view.
    const std::size_t edited = 3;

    for (auto _ : state) {
        state.PauseTiming();
        // A copy taken afresh in each pass, since the check after Save needs the value from before
        // it.
        const AppRule rule = bench.settings.current().rules.at(edited);
        bench.model.beginEditing(rule);
        // Flipping the flag makes every save a real change: false becomes true in one pass and
        // true becomes false in the next.
        bench.model.editDraft([](RulesDraft& draft) { draft.tabsFirst = !draft.tabsFirst; });
        while (!pane->ruleSheet() || !pane->ruleSheet()->isVisible())
            QApplication::processEvents();
        // One more round spends the events still pending once the sheet is visible, before the
        // timer starts.
        QApplication::processEvents();
        auto* save = pane->ruleSheet()->saveButton();
        auto* row = pane->ruleRows().at(edited);
        state.ResumeTiming();

        save->click();
        watch.waitForPaint(row);
        // An unchanged flag means that the draft was not stored: if it was false before, the store
        // must hold true by now.
        if (bench.settings.current().rules.at(edited).tabsFirst == rule.tabsFirst) {
            state.SkipWithError("Save did not reach the store");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RuleSave)->Unit(benchmark::kMillisecond);

} // namespace
