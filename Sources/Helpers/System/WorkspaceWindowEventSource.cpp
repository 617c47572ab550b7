/*
 * Turns workspace and accessibility notifications into window events for one handler. start()
 * subscribes to the workspace and tries to observe each listed app; windows are registered when
 * their app's observer is installed or, later, when the element store reports them. Notifications
 * find the source through active_, are translated by handle() or a workspace method, and leave
 * through send(). Moves and resizes first wait in pendingMoves_ until a burst is over. The state
 * is used on the main queue without a lock, so work from other threads has to be posted there.
 */
#include "Helpers/System/WorkspaceWindowEventSource.h"

#include "Foundation/Clock.h"
#include "Foundation/DispatchWorkItem.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace ferrow {

namespace ax = platform::ax;
namespace ws = platform::workspace;

namespace {

// The context value of an application's registrations: its pid with this bit set. A window's is
// its number, which never reaches the bit.
constexpr std::uint64_t applicationBit = std::uint64_t{1} << 40;

// Registered on the application element; handle() knows them by the application bit in the
// context.
constexpr std::array<const char*, 2> appNotifications{ax::names::windowCreated,
                                                      ax::names::focusedWindowChanged};
constexpr std::array<const char*, 6> windowNotifications{
    ax::names::elementDestroyed,     ax::names::titleChanged, ax::names::windowMiniaturized,
    ax::names::windowDeminiaturized, ax::names::windowMoved,  ax::names::windowResized};

// Only regular apps with a bundle identifier take part in switching.
std::optional<RunningApp> listed(const ws::RunningApplication& app) {
    if (app.activationPolicy != ws::ActivationPolicy::regular || !app.bundleIdentifier)
        return std::nullopt;
    const auto& bundleID = *app.bundleIdentifier;
    return RunningApp{.pid = app.processIdentifier,
                      .app = AppRef{bundleID, app.localizedName.value_or(bundleID)},
                      .isHidden = app.isHidden};
}

// The result points into the notification and is valid only as long as that is.
const ws::RunningApplication* application(const ws::Notification& notification) {
    auto found = notification.userInfo.find(ws::applicationKey);
    return found == notification.userInfo.end() ? nullptr : &found->second;
}

} // namespace

// Must be owned by a shared_ptr, since start() and the delayed jobs take weak_from_this(). The
// jobs hold it weakly, so a queued retry or move does not keep a destroyed source alive and does
// nothing once it is gone.
class WorkspaceWindowEventSource::State : public std::enable_shared_from_this<State> {
public:
    State(ax::Accessibility& accessibility, ws::Workspace& workspace, platform::MainQueue& queue,
          const PrivateAPI& privateAPI, std::shared_ptr<AXElementStore> store)
        : accessibility_(accessibility), workspace_(workspace), queue_(queue),
          privateAPI_(privateAPI), store_(std::move(store)) {}

    Handler onEvent;

    // The workspace tokens double as the started flag: start() fills them and stop() clears them.
    bool isStarted() const { return !tokens_.empty(); }
    void start();
    void stop();
    std::vector<RunningApp> runningApps() const;
    std::optional<ProcessID> frontmostPID() const;
    void watch(ProcessID pid);

    static void callback(const ax::AXObserver& observer, const ax::AXUIElement& element,
                         const std::string& notification, std::uint64_t refcon);

private:
    using Action = void (State::*)(const ws::Notification&);
    void subscribe(const char* name, Action action);
    void didLaunch(const ws::Notification& notification);
    void didTerminate(const ws::Notification& notification);
    template <typename Event> void didChange(const ws::Notification& notification);
    void activeSpaceDidChange(const ws::Notification&) { send(SpaceChanged{}); }

    void observeApp(ProcessID pid, int attempt);
    void retryObservingApp(ProcessID pid, int attempt);
    ax::AXUIElement applicationElement(ProcessID pid);
    void observeWindow(WindowNumber window, ProcessID pid, const ax::AXUIElement& element);
    void registerWindow(const ax::AXObserver& observer, WindowNumber window,
                        const ax::AXUIElement& element);
    void forget(ProcessID pid);

    void handle(const std::string& notification, std::uint64_t value,
                const ax::AXUIElement& element);
    std::optional<WindowNumber> windowNumber(const ax::AXUIElement& element) const;
    void scheduleMove(WindowNumber window);
    void cancelMove(WindowNumber window);
    void send(const WindowEvent& event) const;

    ax::Accessibility& accessibility_;
    ws::Workspace& workspace_;
    platform::MainQueue& queue_;
    const PrivateAPI& privateAPI_;
    const std::shared_ptr<AXElementStore> store_;
    std::once_flag defaultTimeout_;

    // An app is entered only after at least one app notification is registered and the observer's
    // source is on the queue. That source has to be removed from the queue before the entry goes.
    std::map<ProcessID, ax::AXObserver> observers_;
    std::vector<ws::ObserverToken> tokens_;
    // At most one waiting job per window; a job takes out its own entry when it runs.
    std::map<WindowNumber, std::shared_ptr<platform::DispatchWorkItem>> pendingMoves_;
};

// The source that receives notifications. Callbacks carry no pointer to their source, so they look
// here; the source started last takes the place, and notifications are dropped while it is empty.
std::weak_ptr<WorkspaceWindowEventSource::State> WorkspaceWindowEventSource::active_;

// Starting.

void WorkspaceWindowEventSource::State::start() {
    if (isStarted())
        return;
    active_ = weak_from_this();
    // Window reading may store elements on any thread: only the main queue touches the source.
    store_->setOnNewWindow(
        [&queue = queue_](WindowNumber window, ProcessID pid, const ax::AXUIElement& element) {
            queue.post([window, pid, element] {
                if (auto source = active_.lock())
                    source->observeWindow(window, pid, element);
            });
        });
    // Subscribing comes before the loop below, because observeApp() returns at once while tokens_
    // is empty.
    subscribe(ws::didLaunchApplication, &State::didLaunch);
    subscribe(ws::didTerminateApplication, &State::didTerminate);
    subscribe(ws::didActivateApplication, &State::didChange<AppActivated>);
    subscribe(ws::didHideApplication, &State::didChange<AppHidden>);
    subscribe(ws::didUnhideApplication, &State::didChange<AppShown>);
    subscribe(ws::activeSpaceDidChange, &State::activeSpaceDidChange);
    for (const auto& app : runningApps())
        observeApp(app.pid, 0);
}

void WorkspaceWindowEventSource::State::subscribe(const char* name, Action action) {
    tokens_.push_back(workspace_.notificationCenter().addObserver(
        name, [action](const ws::Notification& notification) {
            if (auto source = active_.lock())
                (source.get()->*action)(notification);
        }));
}

// Workspace notifications.

void WorkspaceWindowEventSource::State::didLaunch(const ws::Notification& notification) {
    auto app = application(notification);
    auto running = app ? listed(*app) : std::nullopt;
    if (!running)
        return;
    // Observed before the event is sent, so a handler that calls watch() finds the observer
    // already there, unless the first try failed.
    observeApp(running->pid, 0);
    send(AppLaunched{*running});
}

// Termination, activation, hiding and showing are passed on without the listed() filter, so the
// handler may get a pid that was never announced as launched.
void WorkspaceWindowEventSource::State::didTerminate(const ws::Notification& notification) {
    auto app = application(notification);
    if (!app)
        return;
    forget(app->processIdentifier);
    send(AppTerminated{app->processIdentifier});
}

template <typename Event>
void WorkspaceWindowEventSource::State::didChange(const ws::Notification& notification) {
    if (auto app = application(notification))
        send(Event{app->processIdentifier});
}

// Observing.

void WorkspaceWindowEventSource::State::observeApp(ProcessID pid, int attempt) {
    // Keeps one observer per app, and ends retries that fire after stop().
    if (observers_.contains(pid) || !isStarted())
        return;
    ax::AXObserver observer;
    if (accessibility_.observerCreate(pid, &State::callback, observer) != ax::AXError::success) {
        retryObservingApp(pid, attempt);
        return;
    }
    const auto element = applicationElement(pid);
    // The cast to 32 bits keeps a signed pid from spreading into the upper bits. Pid 500 becomes
    // 2^40 + 500 = 1099511628276, and handle() reads 500 back from the low 32 bits; window 500
    // stays plain 500.
    const auto context = applicationBit | static_cast<std::uint32_t>(pid);
    bool registered = false;
    for (const char* name : appNotifications)
        if (accessibility_.observerAddNotification(observer, element, name, context) ==
            ax::AXError::success)
            registered = true;
    // One of the two notifications is enough. With neither, the local observer is dropped and the
    // next attempt makes a new one.
    if (!registered) {
        retryObservingApp(pid, attempt);
        return;
    }
    queue_.addSource(accessibility_.observerGetRunLoopSource(observer));
    observers_.emplace(pid, observer);
    // Catches up on windows stored before the observer existed, which observeWindow() passed over.
    for (const auto& owned : store_->windows(pid))
        registerWindow(observer, owned.window, owned.element);
}

void WorkspaceWindowEventSource::State::retryObservingApp(ProcessID pid, int attempt) {
    // Attempts count from 0, so an app that keeps failing after launch is tried lastAttempt + 1
    // times, retryDelay seconds apart.
    if (attempt >= lastAttempt)
        return;
    queue_.postAfter(platform::seconds(retryDelay), [weak = weak_from_this(), pid, attempt] {
        if (auto source = weak.lock())
            source->observeApp(pid, attempt + 1);
    });
}

ax::AXUIElement WorkspaceWindowEventSource::State::applicationElement(ProcessID pid) {
    // A timeout on the system-wide element is the default for the whole process, so setting it
    // once is enough; each application element is then given the same limit.
    std::call_once(defaultTimeout_, [this] {
        accessibility_.setMessagingTimeout(accessibility_.createSystemWide(), messagingTimeout);
    });
    auto element = accessibility_.createApplication(pid);
    accessibility_.setMessagingTimeout(element, messagingTimeout);
    return element;
}

// A window of an app not observed yet is registered when the app's observer is installed.
void WorkspaceWindowEventSource::State::observeWindow(WindowNumber window, ProcessID pid,
                                                      const ax::AXUIElement& element) {
    auto found = observers_.find(pid);
    if (found != observers_.end())
        registerWindow(found->second, window, element);
}

void WorkspaceWindowEventSource::State::registerWindow(const ax::AXObserver& observer,
                                                       WindowNumber window,
                                                       const ax::AXUIElement& element) {
    // The context is the plain window number without applicationBit, which is how handle() tells
    // the two kinds apart. Results are not checked, so one refused notification does not keep the
    // others from being registered.
    for (const char* name : windowNotifications)
        accessibility_.observerAddNotification(observer, element, name, window);
}

// The source goes with the observer. The queue performs signalled sources between jobs, so what
// the app sent before it ended (an orderly quit's closed windows) has been delivered by now.
void WorkspaceWindowEventSource::State::forget(ProcessID pid) {
    auto found = observers_.find(pid);
    if (found == observers_.end())
        return;
    queue_.removeSource(accessibility_.observerGetRunLoopSource(found->second));
    observers_.erase(found);
}

// Accessibility notifications.

void WorkspaceWindowEventSource::State::callback(const ax::AXObserver&,
                                                 const ax::AXUIElement& element,
                                                 const std::string& notification,
                                                 std::uint64_t refcon) {
    if (auto source = active_.lock())
        source->handle(notification, refcon, element);
}

void WorkspaceWindowEventSource::State::handle(const std::string& notification, std::uint64_t value,
                                               const ax::AXUIElement& element) {
    if (value & applicationBit) {
        const auto pid = static_cast<ProcessID>(static_cast<std::uint32_t>(value));
        // A created window is reported by pid alone; a focused one also carries its number, which
        // may be empty.
        if (notification == ax::names::windowCreated)
            send(WindowCreated{pid});
        else if (notification == ax::names::focusedWindowChanged)
            send(WindowFocused{windowNumber(element), pid});
        return;
    }
    const auto window = static_cast<WindowNumber>(value);
    if (notification == ax::names::elementDestroyed) {
        // A waiting move is cancelled first, so that it does not follow the close.
        cancelMove(window);
        send(WindowClosed{window});
    } else if (notification == ax::names::titleChanged) {
        send(TitleChanged{window});
    } else if (notification == ax::names::windowMiniaturized) {
        send(WindowMinimized{window});
    } else if (notification == ax::names::windowDeminiaturized) {
        send(WindowRestored{window});
    } else if (notification == ax::names::windowMoved || notification == ax::names::windowResized) {
        scheduleMove(window);
    }
}

std::optional<WindowNumber>
WorkspaceWindowEventSource::State::windowNumber(const ax::AXUIElement& element) const {
    // A missing function, an error or the number 0 all lead to the store, whose answer may be
    // empty too.
    if (const auto& windowID = privateAPI_.windowID()) {
        std::uint32_t number = 0;
        if ((*windowID)(element, &number) == ax::AXError::success && number != 0)
            return number;
    }
    return store_->window(element);
}

// One notice per window, moveDelay after the last of a burst of moves and resizes.
void WorkspaceWindowEventSource::State::scheduleMove(WindowNumber window) {
    // Each new move restarts the wait: with a delay d, moves at 0 and d/2 give one event at 1.5 d.
    // The old entry must go first, as emplace() would not replace it and the new job could then
    // not be cancelled.
    cancelMove(window);
    auto job = std::make_shared<platform::DispatchWorkItem>([weak = weak_from_this(), window] {
        if (auto source = weak.lock()) {
            source->pendingMoves_.erase(window);
            source->send(WindowMovedOrResized{window});
        }
    });
    pendingMoves_.emplace(window, job);
    queue_.postAfter(platform::seconds(moveDelay), std::move(job));
}

void WorkspaceWindowEventSource::State::cancelMove(WindowNumber window) {
    auto found = pendingMoves_.find(window);
    if (found == pendingMoves_.end())
        return;
    // Erasing alone would not do, since the job was handed to the queue as well; cancelling keeps
    // it from running.
    found->second->cancel();
    pendingMoves_.erase(found);
}

void WorkspaceWindowEventSource::State::send(const WindowEvent& event) const {
    if (!onEvent)
        return;
    // A copy, since the handler may replace itself.
    auto handler = onEvent;
    handler(event);
}

// Stopping.

void WorkspaceWindowEventSource::State::stop() {
    auto& center = workspace_.notificationCenter();
    for (auto token : tokens_)
        center.removeObserver(token);
    // From here isStarted() is false, so retries still queued end in observeApp().
    tokens_.clear();
    for (const auto& [pid, observer] : observers_)
        queue_.removeSource(accessibility_.observerGetRunLoopSource(observer));
    observers_.clear();
    for (const auto& [window, job] : pendingMoves_)
        job->cancel();
    pendingMoves_.clear();
    store_->setOnNewWindow(nullptr);
    // Another source may have started since; its place in active_ is left alone.
    if (active_.lock().get() == this)
        active_.reset();
}

// Queries.

std::vector<RunningApp> WorkspaceWindowEventSource::State::runningApps() const {
    std::vector<RunningApp> apps;
    for (const auto& app : workspace_.runningApplications())
        if (auto running = listed(app))
            apps.push_back(std::move(*running));
    return apps;
}

std::optional<ProcessID> WorkspaceWindowEventSource::State::frontmostPID() const {
    // The frontmost app is not filtered by listed(), so the pid may belong to an app that
    // runningApps() leaves out.
    auto front = workspace_.frontmostApplication();
    return front ? std::optional(front->processIdentifier) : std::nullopt;
}

void WorkspaceWindowEventSource::State::watch(ProcessID pid) {
    // Starting at lastAttempt gives a single try with no retries.
    if (!observers_.contains(pid))
        observeApp(pid, lastAttempt);
}

// The facade.

WorkspaceWindowEventSource::WorkspaceWindowEventSource(ax::Accessibility& accessibility,
                                                       ws::Workspace& workspace,
                                                       platform::MainQueue& queue,
                                                       const PrivateAPI& privateAPI,
                                                       std::shared_ptr<AXElementStore> store)
    : state_(
          std::make_shared<State>(accessibility, workspace, queue, privateAPI, std::move(store))) {}

// Only a started source stops: stop() also clears the store's handler, which another source
// may have set since.
WorkspaceWindowEventSource::~WorkspaceWindowEventSource() {
    if (state_->isStarted())
        state_->stop();
}

const WindowEventSource::Handler& WorkspaceWindowEventSource::onEvent() const {
    return state_->onEvent;
}

void WorkspaceWindowEventSource::setOnEvent(Handler handler) {
    state_->onEvent = std::move(handler);
}

void WorkspaceWindowEventSource::start() {
    state_->start();
}

void WorkspaceWindowEventSource::stop() {
    state_->stop();
}

std::vector<RunningApp> WorkspaceWindowEventSource::runningApps() const {
    return state_->runningApps();
}

std::optional<ProcessID> WorkspaceWindowEventSource::frontmostPID() const {
    return state_->frontmostPID();
}

void WorkspaceWindowEventSource::watch(ProcessID pid) {
    state_->watch(pid);
}

} // namespace ferrow
