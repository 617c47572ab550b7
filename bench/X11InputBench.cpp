// From a hot key's press on the X connection to the session's keyboard armed: the press is handed
// to the keyboard as the connection hands it, fires the trigger source's callback, which starts
// the session's key source (the tap takes the keyboard with a grab, one round trip to the
// server). What the coordinator does between the trigger and the session is BM_TriggerToArmed.
// Needs Xvfb; skipped with a message without it.
#include "Foundation/Clock.h"
#include "Foundation/MainQueue.h"
#include "Helpers/System/CarbonTriggerSource.h"
#include "Helpers/System/EventTapSessionKeySource.h"
#include "X11/X11Keyboard.h"
#include "X11/X11Keys.h"
#include "X11/XConnection.h"

#include "bench/BenchXvfb.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace ferrow;
using platform::x11::X11Keyboard;
using platform::x11::XConnection;

using bench::Xvfb;

xcb_key_press_event_t keyEvent(std::uint8_t type, xcb_keycode_t key, std::uint16_t state,
                               xcb_window_t root) {
    xcb_key_press_event_t event{};
    event.response_type = type;
    event.detail = key;
    event.root = root;
    event.event = root;
    event.state = state;
    event.same_screen = 1;
    return event;
}

void BM_X11HotKeyToArmed(benchmark::State& state) {
    Xvfb server;
    if (!server.display()) {
        state.SkipWithError("Xvfb is not available");
        return;
    }
    platform::ContinuousClock clock;
    platform::MainQueue queue(clock);
    auto opened = XConnection::open(queue, server.display()->c_str());
    if (!opened.connection) {
        state.SkipWithError(("no connection: " + opened.reason).c_str());
        return;
    }
    auto& connection = *opened.connection;
    X11Keyboard keyboard(connection, queue);
    CarbonTriggerSource triggers(keyboard);
    EventTapSessionKeySource sessionKeys(keyboard, queue);
    bool armed = false;
    triggers.setOnTrigger([&](const platform::UUID&) { armed = sessionKeys.start(); });
    triggers.registerSwitchers(SwitcherConfig::defaults());

    const auto tab = keyboard.xKeyCode(48);
    const auto alt = platform::x11::keys::altMask;
    const auto press = keyEvent(XCB_KEY_PRESS, *tab, alt, connection.root());
    const auto release = keyEvent(XCB_KEY_RELEASE, *tab, alt, connection.root());
    for (auto _ : state) {
        keyboard.handle(reinterpret_cast<const xcb_generic_event_t&>(press));
        if (!armed) {
            state.SkipWithError("the session's keyboard was not armed");
            break;
        }
        state.PauseTiming();
        armed = false;
        sessionKeys.stop();
        keyboard.handle(reinterpret_cast<const xcb_generic_event_t&>(release));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_X11HotKeyToArmed)->Unit(benchmark::kMicrosecond);

} // namespace
