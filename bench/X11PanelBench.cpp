// The application itself on a private Xvfb with openbox and 50 or 200 client windows, each of
// its own process, in the previews style: from the Tab press that the server delivers to the
// panel's last repaint, seen through XDamage on this second connection. The repaints end when
// the panel has stayed quiet for a while. Skipped without Xvfb or openbox.

#include "bench/FerrowRun.h"

#include <benchmark/benchmark.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ferrow;
using bench::Clock;

namespace {

// The panel has settled once it has not been drawn on for this long.
constexpr auto kQuiet = std::chrono::milliseconds(400);
constexpr std::uint32_t kAltL = 0xffe9;
constexpr std::uint32_t kTab = 0xff09;

double millis(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The benchmark's own connection: it presses the keys, as a keyboard would, and watches the
// panel's window.
class Observer {
public:
    explicit Observer(const std::string& display) {
        c_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(c_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const auto* damage = xcb_get_extension_data(c_, &xcb_damage_id);
        const auto* test = xcb_get_extension_data(c_, &xcb_test_id);
        if (!damage || !damage->present || !test || !test->present)
            return;
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        std::free(xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr));
        alt_ = keycode(kAltL);
        tab_ = keycode(kTab);
        ready_ = alt_ != 0 && tab_ != 0;
        // Tab stays down until the panel has settled: the server's key repeat, from 660 ms on,
        // would step the selection 25 times a second and the panel would never be quiet.
        const std::uint32_t repeat = XCB_AUTO_REPEAT_MODE_OFF;
        xcb_change_keyboard_control(c_, XCB_KB_AUTO_REPEAT_MODE, &repeat);
    }
    ~Observer() { xcb_disconnect(c_); }

    bool ready() const { return ready_; }

    // The panel: the window named so by the process.
    std::optional<xcb_window_t> findPanel(pid_t pid) {
        const xcb_atom_t pidAtom = bench::intern(c_, "_NET_WM_PID");
        std::vector<xcb_window_t> pending{root_};
        while (!pending.empty()) {
            const xcb_window_t window = pending.back();
            pending.pop_back();
            auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr);
            if (!tree)
                continue;
            const auto* children = xcb_query_tree_children(tree);
            pending.insert(pending.end(), children,
                           children + xcb_query_tree_children_length(tree));
            std::free(tree);
            if (property(window, XCB_ATOM_WM_NAME) == "Ferrow switcher" &&
                property(window, pidAtom) ==
                    std::string(reinterpret_cast<const char*>(&pid), sizeof(std::uint32_t)))
                return window;
        }
        return std::nullopt;
    }

    void watch(xcb_window_t panel) {
        panel_ = panel;
        const xcb_damage_damage_t damage = xcb_generate_id(c_);
        xcb_damage_create(c_, damage, panel, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        roundTrip();
    }

    bool mapped() {
        auto* attributes =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, panel_), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }

    void press(bool alt, bool down) {
        xcb_test_fake_input(c_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, alt ? alt_ : tab_,
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        roundTrip();
    }

    struct Repaints {
        Clock::time_point last;
        int events = 0;
        // The drawn area in panels: 1 is one whole panel's worth.
        double panels = 0;
        bool settled = true;
    };

    // The damage reported until the panel has been quiet for a while.
    Repaints collect(Clock::time_point since) {
        Repaints repaints{since};
        const int fd = xcb_get_file_descriptor(c_);
        auto quietFrom = Clock::now();
        // A panel that never settles is reported as such, not waited for.
        const auto limit = quietFrom + std::chrono::seconds(5);
        while (Clock::now() < limit) {
            while (auto* event = xcb_poll_for_event(c_)) {
                if ((event->response_type & 0x7F) == damageEvent_) {
                    const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                    repaints.last = quietFrom = Clock::now();
                    ++repaints.events;
                    const double whole = double(damage->geometry.width) * damage->geometry.height;
                    if (whole > 0)
                        repaints.panels += double(damage->area.width) * damage->area.height / whole;
                }
                std::free(event);
            }
            const auto left = kQuiet - (Clock::now() - quietFrom);
            if (left <= Clock::duration::zero())
                return repaints;
            pollfd ready{fd, POLLIN, 0};
            poll(&ready, 1,
                 static_cast<int>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1));
        }
        repaints.settled = false;
        return repaints;
    }

    void drain() {
        while (auto* event = xcb_poll_for_event(c_))
            std::free(event);
    }

private:
    void roundTrip() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    std::string property(xcb_window_t window, xcb_atom_t atom) {
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
        std::string value;
        if (reply)
            value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        return value;
    }

    xcb_keycode_t keycode(std::uint32_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        auto* mapping = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, count), nullptr);
        xcb_keycode_t found = 0;
        if (mapping) {
            const auto* syms = xcb_get_keyboard_mapping_keysyms(mapping);
            for (int key = 0; key < count && !found; ++key)
                if (syms[key * mapping->keysyms_per_keycode] == keysym)
                    found = static_cast<xcb_keycode_t>(setup->min_keycode + key);
        }
        std::free(mapping);
        return found;
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_window_t panel_ = XCB_NONE;
    std::uint8_t damageEvent_ = 0;
    xcb_keycode_t alt_ = 0;
    xcb_keycode_t tab_ = 0;
    bool ready_ = false;
};

struct Show {
    double settled = 0;
    Observer::Repaints repaints;
};

// One held Alt-Tab: the panel shows, settles, and the release switches.
std::optional<Show> showOnce(Observer& observer) {
    observer.press(true, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    observer.drain();
    observer.press(false, true);
    // The server has handled the press, so Ferrow's grab has it.
    const auto pressed = Clock::now();
    auto repaints = observer.collect(pressed);
    observer.press(false, false);
    observer.press(true, false);
    const bool hidden = bench::waitFor([&] { return !observer.mapped(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    observer.drain();
    if (repaints.events == 0 || !hidden)
        return std::nullopt;
    return Show{millis(repaints.last - pressed), repaints};
}

void BM_X11PanelSettled(benchmark::State& state) {
    const int windows = static_cast<int>(state.range(0));
    bench::BenchDesktop desktop({.apps = windows,
                                 .windowsPerApp = 1,
                                 .clients = bench::Clients::painted,
                                 .keylessManager = true});
    if (!desktop.failure().empty()) {
        state.SkipWithError(desktop.failure().c_str());
        return;
    }
    Observer observer(desktop.display());
    if (!observer.ready()) {
        state.SkipWithError("the server has no XDamage or XTEST, or no Alt and Tab keys");
        return;
    }
    bench::FerrowRun ferrow(desktop, "panel", [](FerrowSettings& settings) {
        settings.style = SwitcherStyle::previews;
        settings.showDelay = ShowDelay::immediately;
    });
    std::optional<xcb_window_t> panel;
    if (!bench::waitFor([&] { return (panel = observer.findPanel(ferrow.pid())); })) {
        state.SkipWithError("Ferrow made no panel");
        return;
    }
    observer.watch(*panel);
    // The shortcut is live once the application has read its windows: until then a press
    // shows nothing, so it is tried again. This first show captures every preview.
    std::optional<Show> first;
    const auto started = Clock::now();
    while (!(first = showOnce(observer)))
        if (Clock::now() - started > std::chrono::seconds(30)) {
            state.SkipWithError("the panel never showed");
            return;
        }
    double events = 0, panels = 0, unsettled = 0;
    std::vector<double> settled;
    for (auto _ : state) {
        const auto show = showOnce(observer);
        if (!show) {
            state.SkipWithError("the panel did not show");
            return;
        }
        state.SetIterationTime(show->settled / 1000);
        settled.push_back(show->settled);
        events += show->repaints.events;
        panels += show->repaints.panels;
        unsettled += show->repaints.settled ? 0 : 1;
    }
    // The machine is shared: the median says more than the mean that the time column gives.
    std::sort(settled.begin(), settled.end());
    if (!settled.empty())
        state.counters["median_ms"] = settled[settled.size() / 2];
    state.counters["firstShowSettled_ms"] = first->settled;
    state.counters["firstShowPanelsDrawn"] = first->repaints.panels;
    state.counters["damageEvents"] = benchmark::Counter(events, benchmark::Counter::kAvgIterations);
    state.counters["panelsDrawn"] = benchmark::Counter(panels, benchmark::Counter::kAvgIterations);
    // Shows still drawn on when the watch gave up, 5 s after the press.
    state.counters["unsettledShows"] = unsettled;
    state.SetLabel(windows <= 50 ? "at most 33 ms" : "at most 50 ms");
}
BENCHMARK(BM_X11PanelSettled)
    ->Arg(50)
    ->Arg(200)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
