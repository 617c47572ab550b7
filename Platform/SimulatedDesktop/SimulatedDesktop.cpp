/*
 * Models a desktop in memory: displays with their Spaces, running apps, and a window list kept
 * from front to back. An action that notifies others runs inside step, which changes the model
 * under mutex_ while notices gather in outbox_, then calls flush to hand them to the delivery
 * pipeline once the model is released. Functions ending in Locked expect mutex_ to be held
 * already, so one action can be built from several of them. The constructor first completes the
 * scene, and later code relies on what that establishes: at least one display, and Spaces and
 * numbers for the windows. Misuse, such as naming an app that is not running, throws
 * std::logic_error.
 */
#include "SimulatedDesktop/SimulatedDesktop.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>
#include <stdexcept>
#include <type_traits>

namespace ferrow::platform::simulated {

namespace {

// Decides which display a window belongs to, so a window straddling two displays counts for the
// one that holds its middle.
cf::Point centre(const cf::Rect& rect) {
    return {rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
}

// The right and bottom edges are excluded, so displays side by side never both claim a point. With
// one display spanning x 0 to 1440 and the next starting at 1440, x = 1440 belongs to the second.
bool contains(const cf::Rect& rect, cf::Point point) {
    return point.x >= rect.origin.x && point.x < rect.origin.x + rect.size.width &&
           point.y >= rect.origin.y && point.y < rect.origin.y + rect.size.height;
}

// Gives a repeatable identifier for each position: index 0 ends in 000000000001 and index 9 in
// 00000000000A, since the number is written in hexadecimal. The text is 36 characters, and the
// buffer has one more for the terminator.
std::string displayUUID(std::size_t index) {
    char text[37];
    std::snprintf(text, sizeof text, "D15B1A70-0000-4000-8000-%012X",
                  static_cast<unsigned>(index + 1));
    return text;
}

[[noreturn]] void fail(const char* what) {
    throw std::logic_error(what);
}

} // namespace

// Throws std::logic_error when the scene contradicts itself, for example when a window names an
// app that is not in it.
SimulatedDesktop::SimulatedDesktop(TestClock& clock, MainQueue& queue, Scene scene)
    : clock_(clock), scene_(std::move(scene)), pipeline_(DeliveryPipeline::make(queue)),
      accessibility_(*this), windowServer_(*this), screens_(*this),
      workspace_(*this, notificationCenter_), symbols_(*this),
      keyboard_(SimulatedKeyboard::make(queue, log_, keyboardHost())), hotKeys_(*keyboard_),
      eventTap_(*keyboard_), secureInput_(*keyboard_), permissions_(*this), pointer_(*this) {
    std::lock_guard lock(mutex_);
    complete();
}

DesktopServices SimulatedDesktop::services() {
    return {.accessibility = accessibility_,
            .windowServer = windowServer_,
            .screens = screens_,
            .workspace = workspace_,
            .symbols = symbols_,
            .hotKeys = hotKeys_,
            .eventTap = eventTap_,
            .secureInput = secureInput_,
            .permissions = permissions_,
            .displayOptions = displayOptions_,
            .pointer = pointer_,
            .screenCapture = screenCapture_};
}

// The keyboard asks with no lock of its own held.
SimulatedKeyboard::Host SimulatedDesktop::keyboardHost() {
    // Both answers are looked up at the time of the call, so the keyboard follows later changes of
    // front app and trust. They take mutex_ themselves and so must not be called by code that
    // already holds it.
    return {.frontApp =
                [this] {
                    std::lock_guard lock(mutex_);
                    return scene_.frontmost;
                },
            .isTrusted =
                [this] {
                    std::lock_guard lock(mutex_);
                    return trusted_;
                }};
}

// Runs work with mutex_ held and delivers its notices afterwards, returning whatever work returns.
// If work throws, the lock is released but flush is skipped, which is why the steps check their
// arguments before they change anything.
template <typename Step> auto SimulatedDesktop::step(Step&& work) {
    if constexpr (std::is_void_v<std::invoke_result_t<Step>>) {
        {
            std::lock_guard lock(mutex_);
            work();
        }
        flush();
    } else {
        // The inner lambda limits the lock to the call of work, so the result outlives the lock
        // and flush can take mutex_ again.
        auto result = [&] {
            std::lock_guard lock(mutex_);
            return work();
        }();
        flush();
        return result;
    }
}

void SimulatedDesktop::flush() {
    // Held from the swap until the batch is sent. Otherwise a second thread could take a later
    // batch and send it before this one, and listeners would hear of changes in the wrong order.
    std::lock_guard flushing(flushMutex_);
    std::vector<Outgoing> outgoing;
    {
        std::lock_guard lock(mutex_);
        // Only the swap needs the model, so mutex_ is free again while the items are built and
        // sent.
        outgoing.swap(outbox_);
    }
    std::vector<DeliveryPipeline::Item> items;
    items.reserve(outgoing.size());
    for (auto& item : outgoing) {
        // An outbox entry is one of two kinds: a workspace notification, or a delivery to a single
        // accessibility observer.
        if (item.notification)
            items.push_back({notificationCenter_.posting(std::move(*item.notification)), {}, {}});
        else
            items.push_back({{}, std::move(item.observer), std::move(item.delivery)});
    }
    pipeline_->send(std::move(items));
}

// Fills in what a scene leaves open, so that a hand-written scene needs no more than it means.
void SimulatedDesktop::complete() {
    // Displays come first because windows without a Space are placed by looking up a display and
    // its current Space.
    auto& displays = scene_.displays;
    if (displays.empty())
        displays.push_back({.name = "Main", .frame = {{0, 0}, {1440, 900}}});
    // New Space ids start above the highest one given, across all displays. If the scene uses 3
    // and 7, the first display without Spaces gets 8.
    SpaceID nextSpace = 1;
    for (const auto& display : displays)
        for (const auto& space : display.spaces)
            nextSpace = std::max(nextSpace, space.id + 1);
    for (std::size_t index = 0; index < displays.size(); ++index) {
        auto& display = displays[index];
        if (display.id == 0)
            display.id = static_cast<DisplayID>(index + 1);
        if (display.uuid.empty())
            display.uuid = displayUUID(index);
        if (display.spaces.empty())
            display.spaces.push_back({nextSpace++, false});
        // A current Space that is not among the display's own falls back to its first, so that the
        // current Space is one displayOf can find.
        if (!std::ranges::any_of(display.spaces, [&](const Space& space) {
                return space.id == display.currentSpace;
            }))
            display.currentSpace = display.spaces.front().id;
    }

    std::set<ProcessID> pids;
    for (const auto& app : scene_.apps)
        if (!pids.insert(app.pid).second)
            fail("Scene: two apps with one pid");
    // This pass only raises the counters past the numbers the scene gives, and the next one hands
    // out the missing ones. In a single pass, an unnumbered window listed before window 5 could be
    // given 5 as well.
    for (const auto& window : scene_.windows) {
        auto app = findApp(window.pid);
        if (!app)
            fail("Scene: a window of an app that is not running");
        nextWindowNumber_ = std::max<WindowNumber>(nextWindowNumber_, window.number + 1);
        app->nextElementNumber = std::max(app->nextElementNumber, window.elementNumber + 1);
    }
    for (auto& window : scene_.windows) {
        if (window.number == 0)
            window.number = nextWindowNumber_++;
        if (window.elementNumber == 0)
            window.elementNumber = findApp(window.pid)->nextElementNumber++;
        if (window.spaces.empty())
            window.spaces = {displayAt(centre(window.frame))->currentSpace};
    }

    for (auto& app : scene_.apps) {
        // A focused window that does not exist or belongs to another app is dropped, and refocus
        // then picks the app's frontmost visible window if it has one.
        auto focused = app.focusedWindow ? findWindow(*app.focusedWindow) : nullptr;
        if (!focused || focused->pid != app.pid)
            app.focusedWindow.reset();
        refocus(app);
    }
    if (scene_.frontmost) {
        if (!findApp(*scene_.frontmost))
            fail("Scene: the front app is not running");
    } else {
        // With no front app named, the owner of the frontmost window on screen is taken. If
        // nothing is on screen, the desktop starts without a front app.
        auto front = std::ranges::find_if(scene_.windows,
                                          [&](const Window& window) { return isOnScreen(window); });
        if (front != scene_.windows.end())
            scene_.frontmost = front->pid;
    }
}

// Queries.

App* SimulatedDesktop::findApp(ProcessID pid) {
    // The result points into scene_.apps, so it must not be kept across a launch or a quit, which
    // can move or remove entries. It is null when no app has the pid.
    auto found = std::ranges::find(scene_.apps, pid, &App::pid);
    return found == scene_.apps.end() ? nullptr : &*found;
}

const App* SimulatedDesktop::findApp(ProcessID pid) const {
    // The non-const search changes nothing, so the const overload can reuse it and hand the result
    // back as const.
    return const_cast<SimulatedDesktop*>(this)->findApp(pid);
}

// The pointer names a place in the window list rather than a window. After a reordering by rotate
// or stable_partition it may show a different window, so callers copy the pid or number they need
// beforehand.
Window* SimulatedDesktop::findWindow(WindowNumber number) {
    auto found = std::ranges::find(scene_.windows, number, &Window::number);
    return found == scene_.windows.end() ? nullptr : &*found;
}

const Window* SimulatedDesktop::findWindow(WindowNumber number) const {
    return const_cast<SimulatedDesktop*>(this)->findWindow(number);
}

const Window* SimulatedDesktop::windowWithElement(ProcessID pid,
                                                  std::uint64_t elementNumber) const {
    auto found = std::ranges::find_if(scene_.windows, [&](const Window& window) {
        return window.pid == pid && window.elementNumber == elementNumber;
    });
    return found == scene_.windows.end() ? nullptr : &*found;
}

// The display under the point, else the main display.
const Display* SimulatedDesktop::displayAt(cf::Point point) const {
    // Falling back to front() needs a non-empty list, which complete guarantees.
    auto found = std::ranges::find_if(
        scene_.displays, [&](const Display& display) { return contains(display.frame, point); });
    return found == scene_.displays.end() ? &scene_.displays.front() : &*found;
}

Display* SimulatedDesktop::displayOf(SpaceID space) {
    auto found = std::ranges::find_if(scene_.displays, [&](const Display& display) {
        return std::ranges::find(display.spaces, space, &Space::id) != display.spaces.end();
    });
    return found == scene_.displays.end() ? nullptr : &*found;
}

bool SimulatedDesktop::isCurrent(SpaceID space) const {
    return std::ranges::any_of(
        scene_.displays, [&](const Display& display) { return display.currentSpace == space; });
}

bool SimulatedDesktop::isOnCurrentSpace(const Window& window) const {
    return std::ranges::any_of(window.spaces, [&](SpaceID space) { return isCurrent(space); });
}

// Hiding the app is left out on purpose of this test: refocus uses it, so a hidden app keeps its
// focused window for when it is shown again. isOnScreen adds the check for hiding.
bool SimulatedDesktop::isVisible(const Window& window) const {
    return !window.isMinimized && isOnCurrentSpace(window);
}

bool SimulatedDesktop::isOnScreen(const Window& window) const {
    auto app = findApp(window.pid);
    return isVisible(window) && app && !app->isHidden;
}

// Describes the app as still running; notifyWorkspace sets the terminated mark when the notice
// calls for it.
workspace::RunningApplication SimulatedDesktop::runningApplication(const App& app) const {
    return {.processIdentifier = app.pid,
            .bundleIdentifier = app.bundleIdentifier,
            .localizedName = app.name,
            .activationPolicy = app.activationPolicy,
            .isHidden = app.isHidden};
}

// Hands out a copy, so the caller can read it without the lock while the desktop goes on changing.
Scene SimulatedDesktop::scene() const {
    std::lock_guard lock(mutex_);
    return scene_;
}

std::optional<Window> SimulatedDesktop::window(WindowNumber number) const {
    std::lock_guard lock(mutex_);
    auto window = findWindow(number);
    return window ? std::optional(*window) : std::nullopt;
}

std::optional<App> SimulatedDesktop::app(ProcessID pid) const {
    std::lock_guard lock(mutex_);
    auto app = findApp(pid);
    return app ? std::optional(*app) : std::nullopt;
}

// Yields a default-constructed element when no window has the number.
ax::AXUIElement SimulatedDesktop::windowElement(WindowNumber number) const {
    std::lock_guard lock(mutex_);
    auto window = findWindow(number);
    return window ? ax::AXUIElement(window->pid, window->elementNumber) : ax::AXUIElement();
}

// Notifications, collected in the outbox until the step has released the model.

void SimulatedDesktop::notifyWorkspace(const char* name, const App& app) {
    Outgoing item;
    item.notification = workspace::Notification{name, {}};
    // The app's state is captured here, not at delivery, so callers change the app first
    // (hideLocked sets isHidden beforehand) and quitLocked calls this before erasing it.
    auto running = runningApplication(app);
    // The string_view makes this a comparison of the text rather than of two pointers.
    running.isTerminated = name == std::string_view(workspace::didTerminateApplication);
    item.notification->userInfo.emplace(workspace::applicationKey, std::move(running));
    outbox_.push_back(std::move(item));
}

void SimulatedDesktop::notifySpaceChange() {
    Outgoing item;
    item.notification = workspace::Notification{workspace::activeSpaceDidChange, {}};
    outbox_.push_back(std::move(item));
}

// Queues one delivery for each matching registration. If window element 3 changes and an observer
// is registered on both element 3 and the application, it gets two deliveries, the window's first,
// and both name element 3 as the subject. With aboutWindow false, only registrations on the
// application count.
void SimulatedDesktop::notify(ProcessID pid, std::uint64_t subject, const std::string& notification,
                              bool aboutWindow) {
    auto observers = observers_.find(pid);
    if (observers == observers_.end())
        return;
    // As on the platform, a registration on the app's element hears about all its windows.
    std::vector<std::uint64_t> registeredOn;
    if (aboutWindow)
        registeredOn.push_back(subject);
    registeredOn.push_back(applicationIdentifier);
    for (const auto& observer : observers->second)
        for (auto element : registeredOn)
            if (observer->isRegistered(element, notification))
                outbox_.push_back({std::nullopt,
                                   observer,
                                   {element, ax::AXUIElement(pid, subject), notification}});
}

void SimulatedDesktop::notifyWindow(const Window& window, const std::string& notification) {
    notify(window.pid, window.elementNumber, notification, true);
}

void SimulatedDesktop::notifyFocus(const App& app) {
    if (auto window = app.focusedWindow ? findWindow(*app.focusedWindow) : nullptr)
        notify(app.pid, window->elementNumber, ax::names::focusedWindowChanged, false);
}

// Steps.

void SimulatedDesktop::launch(App app) {
    // The new app starts without a focused window and with element numbers from 1, because 0 is
    // the application's own identifier. It does not become the front app by launching.
    step([&] {
        if (findApp(app.pid))
            fail("launch: the pid is running");
        app.focusedWindow.reset();
        app.nextElementNumber = 1;
        scene_.apps.push_back(std::move(app));
        notifyWorkspace(workspace::didLaunchApplication, scene_.apps.back());
    });
}

WindowNumber SimulatedDesktop::openWindow(Window window, bool takesFocus) {
    return step([&] { return openLocked(std::move(window), takesFocus); });
}

WindowNumber SimulatedDesktop::openLocked(Window window, bool takesFocus) {
    auto app = findApp(window.pid);
    if (!app)
        fail("openWindow: the app is not running");
    if (window.number == 0)
        window.number = nextWindowNumber_++;
    else if (findWindow(window.number))
        fail("openWindow: the number is taken");
    // Keeps the counter above a number chosen by the caller: after opening window 10 the next free
    // number is at least 11. For a number just drawn from the counter this changes nothing.
    nextWindowNumber_ = std::max<WindowNumber>(nextWindowNumber_, window.number + 1);
    if (window.elementNumber == 0)
        window.elementNumber = app->nextElementNumber++;
    app->nextElementNumber = std::max(app->nextElementNumber, window.elementNumber + 1);
    if (window.spaces.empty())
        window.spaces = {displayAt(centre(window.frame))->currentSpace};

    // The front app's new window comes to the very front; another app's opens in front of its
    // own windows, or behind the front window when it has none.
    auto& windows = scene_.windows;
    auto position = windows.begin();
    // This branch also covers having no front app. With windows A1, B1 and A in front, a first
    // window of C gives A1, C1, B1; in an empty list it simply becomes the first.
    if (scene_.frontmost != window.pid) {
        position = std::ranges::find(windows, window.pid, &Window::pid);
        if (position == windows.end())
            position = windows.begin() + std::min<std::ptrdiff_t>(1, std::ssize(windows));
    }
    // Both values are read before the window is moved into the list.
    const auto number = window.number;
    const bool focuses = takesFocus && !window.isMinimized;
    // Inserting changes only the window list, so the app pointer found above still holds.
    const auto& opened = *windows.insert(position, std::move(window));
    notify(opened.pid, opened.elementNumber, ax::names::windowCreated, false);
    // Focus here is within the app: a background app's new window becomes its focused window
    // without making the app frontmost. A window opened minimised never takes it.
    if (focuses) {
        app->focusedWindow = number;
        notifyFocus(*app);
    }
    return number;
}

// Lists raises in order, with repeats, since the last clear. Both raising one window and
// activating an app add to it, even if the order on screen stays the same.
std::vector<WindowNumber> SimulatedDesktop::raisedWindows() const {
    std::lock_guard lock(mutex_);
    return raised_;
}

void SimulatedDesktop::clearRaisedWindows() {
    std::lock_guard lock(mutex_);
    raised_.clear();
}

void SimulatedDesktop::focus(WindowNumber number) {
    step([&] { focusLocked(number); });
}

// Brings the window into view, then its app to the front, and raises the window last. raiseLocked
// looks at the front app, so raising earlier would put the window only ahead of its own app's
// windows.
void SimulatedDesktop::focusLocked(WindowNumber number) {
    auto window = findWindow(number);
    if (!window)
        fail("focus: no such window");
    // A minimised window comes to the current Space, so the desktop does not switch; any other
    // window out of view makes its display switch to the window's first Space.
    if (window->isMinimized)
        unminimize(*window);
    else if (!isOnCurrentSpace(*window))
        switchSpaceLocked(window->spaces.front(), false);
    const auto pid = window->pid;
    unhideLocked(pid);
    if (scene_.frontmost != pid) {
        scene_.frontmost = pid;
        notifyWorkspace(workspace::didActivateApplication, *findApp(pid));
    }
    raiseLocked(number);
}

void SimulatedDesktop::activate(ProcessID pid) {
    step([&] { activateLocked(pid); });
}

void SimulatedDesktop::activateLocked(ProcessID pid) {
    auto app = findApp(pid);
    if (!app)
        fail("activate: the app is not running");
    unhideLocked(pid);
    if (scene_.frontmost != pid) {
        scene_.frontmost = pid;
        notifyWorkspace(workspace::didActivateApplication, *app);
    }
    // Moves the app's visible windows to the front and keeps the order within both groups. With
    // A1, B1, A2, B2 all visible, activating B gives B1, B2, A1, A2. Its minimised windows and
    // those on other Spaces stay behind.
    std::ranges::stable_partition(scene_.windows, [&](const Window& window) {
        return window.pid == pid && isVisible(window);
    });
    for (const auto& window : scene_.windows)
        if (window.pid == pid && isVisible(window))
            raised_.push_back(window.number);
    // Comes after the reordering, so a replacement for a lost focus is chosen in the new order.
    refocus(*app);
}

// AXRaise: first among its app's windows, and focused within the app.
void SimulatedDesktop::raiseLocked(WindowNumber number) {
    auto window = findWindow(number);
    if (!window || window->isMinimized)
        return;
    // Recorded even when the window is already foremost; a missing or minimised window has
    // returned above and leaves no trace.
    raised_.push_back(number);
    const auto pid = window->pid;
    if (scene_.frontmost == pid) {
        toFront(number);
    } else {
        auto& windows = scene_.windows;
        auto first = std::ranges::find(windows, pid, &Window::pid);
        auto current = std::ranges::find(windows, number, &Window::number);
        // Shifts the window to the place of its app's first one and leaves the windows ahead of
        // that alone. With A1, B1, A2, B2 and A in front, raising B2 gives A1, B2, B1, A2.
        std::rotate(first, current, current + 1);
    }
    auto app = findApp(pid);
    if (app->focusedWindow != number) {
        app->focusedWindow = number;
        notifyFocus(*app);
    }
}

void SimulatedDesktop::toFront(WindowNumber number) {
    auto& windows = scene_.windows;
    auto current = std::ranges::find(windows, number, &Window::number);
    // Takes one window out and slides those before it back by one: raising C in A, B, C gives C,
    // A, B. The number must exist, because current + 1 is formed without a check.
    std::rotate(windows.begin(), current, current + 1);
}

// When the app's focused window has gone out of sight, its frontmost visible window takes over.
void SimulatedDesktop::refocus(App& app) {
    auto focused = app.focusedWindow ? findWindow(*app.focusedWindow) : nullptr;
    if (focused && isVisible(*focused))
        return;
    auto next = std::ranges::find_if(scene_.windows, [&](const Window& window) {
        return window.pid == app.pid && isVisible(window);
    });
    // With no visible window left, the app has no focused window and no notice is sent, since
    // notifyFocus needs a window to name.
    if (next == scene_.windows.end()) {
        app.focusedWindow.reset();
        return;
    }
    app.focusedWindow = next->number;
    notifyFocus(app);
}

// The owner of the front window on screen becomes the front app, as when the front app leaves.
void SimulatedDesktop::activateFrontOwner() {
    auto front = std::ranges::find_if(scene_.windows,
                                      [&](const Window& window) { return isOnScreen(window); });
    if (front == scene_.windows.end())
        return;
    const auto pid = front->pid;
    scene_.frontmost = pid;
    notifyWorkspace(workspace::didActivateApplication, *findApp(pid));
    refocus(*findApp(pid));
}

// notifications is how many moved notices this single change sends; 0 moves the window silently.
// They go out after the step, so even the first is delivered with the final frame in place.
void SimulatedDesktop::move(WindowNumber number, cf::Point origin, int notifications) {
    step([&] {
        auto window = findWindow(number);
        if (!window)
            fail("move: no such window");
        moveLocked(number, {origin, window->frame.size}, notifications, 0);
    });
}

void SimulatedDesktop::resize(WindowNumber number, cf::Size size, int notifications) {
    step([&] {
        auto window = findWindow(number);
        if (!window)
            fail("resize: no such window");
        moveLocked(number, {window->frame.origin, size}, 0, notifications);
    });
}

void SimulatedDesktop::moveLocked(WindowNumber number, cf::Rect frame, int moves, int resizes) {
    auto window = findWindow(number);
    // Must be read before the frame is replaced, as the comparison below needs the old display.
    // For a window 400 wide, going from x = 1200 to 1300 moves its centre from 1400 to 1500, which
    // crosses an edge at 1440.
    auto before = displayAt(centre(window->frame));
    window->frame = frame;
    // A window dragged onto another display joins that display's current Space.
    if (auto after = displayAt(centre(frame)); after != before)
        window->spaces = {after->currentSpace};
    for (int index = 0; index < moves; ++index)
        notifyWindow(*window, ax::names::windowMoved);
    for (int index = 0; index < resizes; ++index)
        notifyWindow(*window, ax::names::windowResized);
}

void SimulatedDesktop::minimize(WindowNumber number) {
    step([&] {
        if (!findWindow(number))
            fail("minimize: no such window");
        minimizeLocked(number);
    });
}

// The window must exist. Its app stays frontmost even when this was its last visible window.
void SimulatedDesktop::minimizeLocked(WindowNumber number) {
    auto window = findWindow(number);
    if (window->isMinimized)
        return;
    window->isMinimized = true;
    // Sent before the rotation, after which this pointer would show another window.
    notifyWindow(*window, ax::names::windowMiniaturized);
    auto& windows = scene_.windows;
    auto current = std::ranges::find(windows, number, &Window::number);
    const auto pid = current->pid;
    // Sends the window to the very back: minimising A in A, B, C gives B, C, A.
    std::rotate(current, current + 1, windows.end());
    refocus(*findApp(pid));
}

void SimulatedDesktop::restore(WindowNumber number) {
    step([&] {
        if (!findWindow(number))
            fail("restore: no such window");
        restoreLocked(number);
    });
}

void SimulatedDesktop::restoreLocked(WindowNumber number) {
    auto window = findWindow(number);
    if (!window->isMinimized)
        return;
    unminimize(*window);
    // Puts the window first and focuses it within its app, but does not activate the app;
    // focusLocked does that.
    raiseLocked(number);
}

// A restored window comes back on the current Space, wherever it was minimised.
void SimulatedDesktop::unminimize(Window& window) {
    window.isMinimized = false;
    // A window that is already on some display's current Space keeps its list of Spaces.
    if (!isOnCurrentSpace(window))
        window.spaces = {displayAt(centre(window.frame))->currentSpace};
    notifyWindow(window, ax::names::windowDeminiaturized);
}

void SimulatedDesktop::setTitle(WindowNumber number, std::string title) {
    step([&] {
        auto window = findWindow(number);
        if (!window)
            fail("setTitle: no such window");
        window->title = std::move(title);
        notifyWindow(*window, ax::names::titleChanged);
    });
}

void SimulatedDesktop::close(WindowNumber number) {
    step([&] {
        if (!findWindow(number))
            fail("close: no such window");
        closeLocked(number);
    });
}

// The notice goes first, while the window still exists to supply its element number. The app keeps
// running, and stays frontmost if it was, even without windows.
void SimulatedDesktop::closeLocked(WindowNumber number) {
    auto window = findWindow(number);
    const auto pid = window->pid;
    notifyWindow(*window, ax::names::elementDestroyed);
    std::erase_if(scene_.windows,
                  [&](const Window& candidate) { return candidate.number == number; });
    auto app = findApp(pid);
    // Clears the focus only if this window had it; refocus then passes it to the app's frontmost
    // visible window.
    if (app->focusedWindow == number)
        app->focusedWindow.reset();
    refocus(*app);
}

void SimulatedDesktop::hide(ProcessID pid) {
    step([&] {
        if (!findApp(pid))
            fail("hide: the app is not running");
        hideLocked(pid);
    });
}

void SimulatedDesktop::hideLocked(ProcessID pid) {
    auto app = findApp(pid);
    if (app->isHidden)
        return;
    // Set before the search for a new front app, so that isOnScreen already rules out this app's
    // windows.
    app->isHidden = true;
    notifyWorkspace(workspace::didHideApplication, *app);
    if (scene_.frontmost == pid) {
        scene_.frontmost.reset();
        activateFrontOwner();
    }
}

void SimulatedDesktop::unhide(ProcessID pid) {
    step([&] {
        if (!findApp(pid))
            fail("unhide: the app is not running");
        unhideLocked(pid);
    });
}

void SimulatedDesktop::unhideLocked(ProcessID pid) {
    auto app = findApp(pid);
    if (!app->isHidden)
        return;
    app->isHidden = false;
    notifyWorkspace(workspace::didUnhideApplication, *app);
}

void SimulatedDesktop::quit(ProcessID pid) {
    step([&] {
        if (!findApp(pid))
            fail("quit: the app is not running");
        quitLocked(pid, true);
    });
}

void SimulatedDesktop::forceQuit(ProcessID pid) {
    step([&] {
        if (!findApp(pid))
            fail("forceQuit: the app is not running");
        quitLocked(pid, false);
    });
}

// Does nothing for an unknown pid, where quit throws. The lookup and the quit share one lock, so
// the app cannot vanish in between.
void SimulatedDesktop::quitIfRunning(ProcessID pid) {
    step([&] {
        if (findApp(pid))
            quitLocked(pid, true);
    });
}

// closesWindows tells an orderly quit from a forced one: only the former announces the destruction
// of each window. The termination notice is sent in both cases.
void SimulatedDesktop::quitLocked(ProcessID pid, bool closesWindows) {
    if (closesWindows)
        for (const auto& window : scene_.windows)
            if (window.pid == pid)
                notifyWindow(window, ax::names::elementDestroyed);
    std::erase_if(scene_.windows, [&](const Window& window) { return window.pid == pid; });
    // Kept until the desktop goes, so that the notifications on their way still arrive.
    if (auto observers = observers_.extract(pid))
        std::ranges::move(observers.mapped(), std::back_inserter(retiredObservers_));
    tabs_.removeApp(pid);
    auto app = std::ranges::find(scene_.apps, pid, &App::pid);
    // The notice is built from the app's entry, so it has to precede the erase, which ends the use
    // of this iterator.
    notifyWorkspace(workspace::didTerminateApplication, *app);
    scene_.apps.erase(app);
    if (scene_.frontmost == pid) {
        scene_.frontmost.reset();
        // Runs once the app and its windows are gone, so the choice falls on one of the remaining
        // apps.
        activateFrontOwner();
    }
}

void SimulatedDesktop::switchSpace(SpaceID space) {
    step([&] {
        if (!displayOf(space))
            fail("switchSpace: no such Space");
        switchSpaceLocked(space, true);
    });
}

// The Space must belong to a display, since the result of displayOf is used unchecked. Switching
// to the Space already shown sends nothing.
void SimulatedDesktop::switchSpaceLocked(SpaceID space, bool focusFollows) {
    auto display = displayOf(space);
    if (display->currentSpace == space)
        return;
    // Set before the search below, because isOnScreen judges windows by the current Spaces.
    display->currentSpace = space;
    notifySpaceChange();
    if (!focusFollows)
        return;
    // The front window of the Space that came into view takes focus.
    auto front = std::ranges::find_if(scene_.windows, [&](const Window& window) {
        // Windows on other displays are on screen too, so the second test keeps only those on the
        // Space just shown. If there are none, the front app and its focus stay as they were.
        return isOnScreen(window) && std::ranges::find(window.spaces, space) != window.spaces.end();
    });
    if (front == scene_.windows.end())
        return;
    auto app = findApp(front->pid);
    if (scene_.frontmost != app->pid) {
        scene_.frontmost = app->pid;
        notifyWorkspace(workspace::didActivateApplication, *app);
    }
    if (app->focusedWindow != front->number) {
        app->focusedWindow = front->number;
        notifyFocus(*app);
    }
}

// Faults.

void SimulatedDesktop::setFaults(ProcessID pid, AppFaults faults) {
    // A plain lock is enough here and in the setters below, since they queue no notices and so
    // need no flush.
    std::lock_guard lock(mutex_);
    auto app = findApp(pid);
    if (!app)
        fail("setFaults: the app is not running");
    app->faults = std::move(faults);
}

void SimulatedDesktop::setTrusted(bool trusted) {
    std::lock_guard lock(mutex_);
    trusted_ = trusted;
}

void SimulatedDesktop::setWindowListAnswers(bool answers) {
    std::lock_guard lock(mutex_);
    windowListAnswers_ = answers;
}

void SimulatedDesktop::damageSpaceDictionaries(SpaceDamage damage) {
    std::lock_guard lock(mutex_);
    spaceDamage_ = std::move(damage);
}

} // namespace ferrow::platform::simulated
