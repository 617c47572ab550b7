// From the start of the real executable to its shortcut answering, on a private Xvfb with
// openbox and one window of a class of its own per client process. The bench holds the focus
// in a window of its own and types Alt+Tab with XTest again and again: while no one grabs the
// combination the window gets the Tab itself; once Ferrow's grab takes the press the window
// loses the focus to the grab (FocusOut in grab mode), which is the moment measured.
// Skipped without Xvfb.

#include "bench/FerrowRun.h"

#include <benchmark/benchmark.h>
#include <xcb/xtest.h>

#include <optional>

using namespace ferrow;

namespace {

constexpr std::uint32_t altKeysym = 0xffe9; // Alt_L
constexpr std::uint32_t tabKeysym = 0xff09; // Tab

std::optional<xcb_keycode_t> keycodeOf(xcb_connection_t* c, std::uint32_t keysym) {
    const auto* setup = xcb_get_setup(c);
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    auto* reply = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr);
    if (!reply)
        return std::nullopt;
    const auto* symbols = xcb_get_keyboard_mapping_keysyms(reply);
    std::optional<xcb_keycode_t> found;
    for (int key = 0; key < count && !found; ++key)
        for (int column = 0; column < reply->keysyms_per_keycode; ++column)
            if (symbols[key * reply->keysyms_per_keycode + column] == keysym) {
                found = static_cast<xcb_keycode_t>(setup->min_keycode + key);
                break;
            }
    std::free(reply);
    return found;
}

// The bench's own window, focused, hearing its keys and focus changes.
class Probe {
public:
    explicit Probe(xcb_connection_t* c) : c_(c) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window_ = xcb_generate_id(c);
        const std::uint32_t mask = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, screen->root, 1500, 700, 200, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                          &mask);
        xcb_map_window(c, window_);
        xcb_flush(c);
        alt_ = keycodeOf(c, altKeysym);
        tab_ = keycodeOf(c, tabKeysym);
    }
    bool isReady() const { return alt_ && tab_; }

    // The window can take the focus once the manager has mapped it.
    bool focus() {
        const bool focused = bench::waitFor([&] {
            xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
            auto* reply = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
            const bool ours = reply && reply->focus == window_;
            std::free(reply);
            return ours;
        });
        drain();
        return focused;
    }

    // Alt+Tab with Alt still held; true when a grab took the press.
    bool pressTaken(std::chrono::milliseconds wait) {
        key(XCB_KEY_PRESS, *alt_);
        key(XCB_KEY_PRESS, *tab_);
        key(XCB_KEY_RELEASE, *tab_);
        xcb_flush(c_);
        const auto deadline = bench::Clock::now() + wait;
        bool taken = false;
        bool seen = false;
        while (!taken && !seen && bench::Clock::now() < deadline) {
            pollfd ready{xcb_get_file_descriptor(c_), POLLIN, 0};
            poll(&ready, 1, 1);
            while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
                const auto type = event->response_type & 0x7F;
                if (type == XCB_FOCUS_OUT &&
                    reinterpret_cast<xcb_focus_out_event_t*>(event)->mode == XCB_NOTIFY_MODE_GRAB)
                    taken = true;
                if (type == XCB_KEY_PRESS &&
                    reinterpret_cast<xcb_key_press_event_t*>(event)->detail == *tab_)
                    seen = true;
                std::free(event);
            }
        }
        key(XCB_KEY_RELEASE, *alt_);
        xcb_flush(c_);
        return taken;
    }

private:
    void key(std::uint8_t type, xcb_keycode_t code) {
        xcb_test_fake_input(c_, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    void drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_))
            std::free(event);
    }

    xcb_connection_t* c_;
    xcb_window_t window_ = XCB_NONE;
    std::optional<xcb_keycode_t> alt_;
    std::optional<xcb_keycode_t> tab_;
};

} // namespace

static void BM_X11LaunchToLive(benchmark::State& state) {
    const int windows = static_cast<int>(state.range(0));
    bench::BenchDesktop desktop({.apps = windows,
                                 .windowsPerApp = 1,
                                 .clients = bench::Clients::bare,
                                 .keylessManager = true});
    if (!desktop.failure().empty()) {
        state.SkipWithError(desktop.failure().c_str());
        return;
    }
    Probe probe(desktop.connection());
    if (!probe.isReady()) {
        state.SkipWithError("no Alt or Tab key in the keymap");
        return;
    }
    int run = 0;
    for (auto _ : state) {
        if (!probe.focus()) {
            state.SkipWithError("the bench's window takes no focus");
            return;
        }
        bench::FerrowRun ferrow(desktop, "launch" + std::to_string(run++));
        std::optional<bench::Clock::time_point> answered;
        const auto deadline = ferrow.started() + std::chrono::seconds(10);
        while (!answered && bench::Clock::now() < deadline) {
            if (probe.pressTaken(std::chrono::milliseconds(2)))
                answered = bench::Clock::now();
        }
        if (!answered) {
            state.SkipWithError("the shortcut never answered");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(*answered - ferrow.started()).count());
        // The tap switches windows; a stop in the middle of a switch is not what is measured.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ferrow.stop();
    }
    state.counters["windows"] = desktop.clientCount();
    state.SetLabel("at most 50 ms");
}
BENCHMARK(BM_X11LaunchToLive)
    ->Arg(10)
    ->Arg(200)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
