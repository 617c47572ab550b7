// How soon a window manager's own Alt+Tab is gone once its switching bindings are taken (both
// hot keys), and back once they are given back: from the call until the manager's grab of
// Alt+Tab on the root is released or held again, as a probe grab sees it. Real managers under
// Xvfb, each on a private session bus with dconf or xfconfd in a temporary home.
#include "Platform/X11/GSettingsBindings.h"
#include "Platform/X11/XfconfBindings.h"
#include "Tests/Support/ManagerSession.h"
#include "Tests/Support/SwitcherBindingsRounds.h"
#include "bench/BenchXvfb.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

using ferrow::bench::Clock;
using ferrow::platform::x11::GSettingsFamily;
using ferrow::platform::x11::SwitcherBindings;
using ferrow::testing::giveBackHotKeys;
using ferrow::testing::GrabProbe;
using ferrow::testing::kAltTab;
using ferrow::testing::ManagerSession;
using ferrow::testing::takeHotKeys;
using Manager = ManagerSession::Manager;

constexpr auto kTimeLimit = std::chrono::seconds(5);

// One server and one session for the program: GIO keeps the first session bus it sees.
struct Desk {
    ferrow::bench::Xvfb xvfb;
    std::unique_ptr<ManagerSession> session;
    Desk() {
        if (xvfb.display())
            setenv("DISPLAY", xvfb.display()->c_str(), 1);
        session = std::make_unique<ManagerSession>();
    }
};

Desk& desk() {
    static Desk* shared = new Desk;
    return *shared;
}

bool altTabGrabbed(GrabProbe& probe) {
    return probe.grabbedByOther(kAltTab.keysym, kAltTab.modifiers).value_or(false);
}

// Polls as tightly as the probe allows, which the server answers in turn with the manager.
bool waitForGrab(GrabProbe& probe, bool grabbed) {
    const auto deadline = Clock::now() + kTimeLimit;
    while (altTabGrabbed(probe) != grabbed)
        if (Clock::now() > deadline)
            return false;
    return true;
}

void measure(benchmark::State& state, Manager manager,
             const std::function<std::unique_ptr<SwitcherBindings>()>& make,
             const std::vector<int>& hotKeys, bool restoring) {
    Desk& shared = desk();
    if (!shared.xvfb.display() || !shared.session->failure().empty()) {
        state.SkipWithError("no X server or session");
        return;
    }
    // A fresh manager with its default bindings.
    for (const char* path :
         {"/org/gnome/desktop/wm/keybindings/", "/org/mate/marco/global-keybindings/"})
        std::system(("dconf reset -f " + std::string(path)).c_str());
    std::system("xfconf-query -c xfce4-keyboard-shortcuts -r -R -p /xfwm4/custom 2>/dev/null");
    if (!shared.session->startManager(manager)) {
        state.SkipWithError("the manager did not start");
        return;
    }
    auto bindings = make();
    if (!bindings) {
        state.SkipWithError("no bindings for the manager");
        return;
    }
    GrabProbe probe;
    ferrow::testing::TakenHotKeys taken;
    for (auto _ : state) {
        if (restoring) {
            if (!takeHotKeys(*bindings, hotKeys, taken) || !waitForGrab(probe, false)) {
                state.SkipWithError("the bindings were not taken");
                break;
            }
            // The manager has settled before the clock starts.
            std::this_thread::sleep_for(ManagerSession::kSettleTime);
            const auto start = Clock::now();
            if (!giveBackHotKeys(*bindings, taken) || !waitForGrab(probe, true)) {
                state.SkipWithError("the manager's Alt+Tab did not come back");
                break;
            }
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        } else {
            const auto start = Clock::now();
            if (!takeHotKeys(*bindings, hotKeys, taken) || !waitForGrab(probe, false)) {
                state.SkipWithError("the manager's Alt+Tab was not given up");
                break;
            }
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
            if (!giveBackHotKeys(*bindings, taken) || !waitForGrab(probe, true)) {
                state.SkipWithError("the bindings did not come back");
                break;
            }
            std::this_thread::sleep_for(ManagerSession::kSettleTime);
        }
    }
    if (restoring && !taken.empty() && !altTabGrabbed(probe))
        giveBackHotKeys(*bindings, taken);
    shared.session->stopManager();
}

std::unique_ptr<SwitcherBindings> gnome() {
    return ferrow::platform::x11::makeGSettingsBindings(GSettingsFamily::gnome, "Metacity");
}
// Marco's hot key 2 has no binding of its own by default (Alt+Tab's reverse stands for it), so
// only hot key 1 is taken there.
std::unique_ptr<SwitcherBindings> marco() {
    return ferrow::platform::x11::makeGSettingsBindings(GSettingsFamily::mate, "Marco");
}

void BM_TakeoverSwitchOff_Metacity(benchmark::State& state) {
    measure(state, Manager::metacity, gnome, {1, 2}, false);
}
void BM_TakeoverRestore_Metacity(benchmark::State& state) {
    measure(state, Manager::metacity, gnome, {1, 2}, true);
}
void BM_TakeoverSwitchOff_Marco(benchmark::State& state) {
    measure(state, Manager::marco, marco, {1}, false);
}
void BM_TakeoverRestore_Marco(benchmark::State& state) {
    measure(state, Manager::marco, marco, {1}, true);
}
void BM_TakeoverSwitchOff_Xfwm4(benchmark::State& state) {
    measure(state, Manager::xfwm4, ferrow::platform::x11::makeXfconfBindings, {1, 2}, false);
}
void BM_TakeoverRestore_Xfwm4(benchmark::State& state) {
    measure(state, Manager::xfwm4, ferrow::platform::x11::makeXfconfBindings, {1, 2}, true);
}

BENCHMARK(BM_TakeoverSwitchOff_Metacity)
    ->Name("BM_TakeoverSwitchOff/Metacity")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_TakeoverRestore_Metacity)
    ->Name("BM_TakeoverRestore/Metacity")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_TakeoverSwitchOff_Marco)
    ->Name("BM_TakeoverSwitchOff/Marco")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_TakeoverRestore_Marco)
    ->Name("BM_TakeoverRestore/Marco")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_TakeoverSwitchOff_Xfwm4)
    ->Name("BM_TakeoverSwitchOff/Xfwm4")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_TakeoverRestore_Xfwm4)
    ->Name("BM_TakeoverRestore/Xfwm4")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace
