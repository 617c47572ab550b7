// Both run inside the session key tap's callback, where a slow answer holds up the keyboard:
// a selection move through the key handler, and an action key that rebuilds the layout.
#include "Engine/Session/SwitchSession.h"
#include "Foundation/MainQueue.h"
#include "Helpers/InMemory/HeldModifierKeySource.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace ferrow;

constexpr int itemCount = 500;
constexpr std::uint16_t downArrow = 125;
constexpr std::uint16_t wKey = 13;

class NoSecureInput final : public SecureInputChecking {
public:
    bool isSecureInputEnabled() const override { return false; }
};

// Each call builds a default settings value, so that small cost is part of any pass that reads the
// settings.
class FixedSettings final : public SettingsReading {
public:
    FerrowSettings current() const override { return {}; }
};

// Lanes as the planner fills them: a previous window, suggestions, then the recent windows.
SwitcherLayout largeLayout() {
    SwitcherLayout layout;
    // The order is relied on below, where items choose their section by index.
    layout.sections = {{Lane::previous, "Previous", {}},
                       {Lane::likelyNext, "Likely next", {}},
                       {Lane::recent, "Recent", {}}};
    for (int i = 0; i < itemCount; ++i) {
        // Item 0 goes to the first section, items 1 to 3 to the second and the remaining 496 to
        // the third.
        auto& section = layout.sections[i == 0 ? 0 : i < 4 ? 1 : 2];
        SwitcherItem item;
        item.target = WindowTarget{static_cast<WindowNumber>(1000 + i)};
        item.lane = section.lane;
        // Windows share 40 apps, and the identifier and the pid use the same remainder so that
        // they agree: items 1 and 41 both belong to "com.example.app1" with pid 501.
        item.app = {"com.example.app" + std::to_string(i % 40), "Example App " + std::to_string(i)};
        item.pid = 500 + i % 40;
        item.title = "Document " + std::to_string(i) + " \u2014 a window title of usual length";
        if (section.lane == Lane::likelyNext)
            item.reason = SuggestionReason::oftenNext;
        item.placeLabel = "Desktop " + std::to_string(1 + i % 4);
        section.items.push_back(std::move(item));
    }
    return layout;
}

struct Bench {
    platform::TestClock clock;
    platform::MainQueue queue{clock};
    HeldModifierKeySource keys{ModifierSet::command};
    NoSecureInput secureInput;
    FixedSettings settings;
    SwitcherLayout layout = largeLayout();
    // Declared last because its initialiser calls environment() and takes the keys, the settings
    // and the queue, which must exist by then.
    SwitchSession session{environment(), keys, secureInput, settings, queue};

    SessionEnvironment environment() {
        SessionEnvironment env;
        // Returns a copy of the whole layout whatever the configuration, so a rebuild pays for
        // copying 500 items and gets the same ones each time. The captured pointer ties the
        // session to this object's address.
        env.layout = [this](const SwitcherConfig&) { return layout; };
        env.selectionChanged = [](const std::optional<SwitcherItem>& item) {
            benchmark::DoNotOptimize(item);
        };
        return env;
    }
};

void runKey(benchmark::State& state, std::uint16_t keyCode) {
    Bench bench;
    // The session is opened once, outside the loop, and the passes then share it. The stroke
    // carries the same modifier that the key source reports as held.
    bench.session.trigger(SwitcherConfig::allWindows());
    const SessionInput input = KeyStroke{keyCode, ModifierSet::command, false};
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.keys.onInput()(input));
    // Had a key closed the session, the later passes would have timed something else, so the
    // result is thrown out.
    if (bench.session.state() != SwitchSession::State::showing)
        state.SkipWithError("the session did not stay open");
}

void BM_SessionMove(benchmark::State& state) {
    runKey(state, downArrow);
}
BENCHMARK(BM_SessionMove)->Unit(benchmark::kMicrosecond);

// The layout handed back never shrinks, so every pass works on the same number of items.
void BM_SessionActionRebuild(benchmark::State& state) {
    runKey(state, wKey);
}
BENCHMARK(BM_SessionActionRebuild)->Unit(benchmark::kMicrosecond);

} // namespace
