/*
 * Owns one xcb connection, reads window properties into plain values and brings events to the main
 * thread. Every event passes through collect(), which under eventMutex_ shows it to the watchers
 * and waiters and appends it to pending_; dispatchEvents() later swaps that list out and calls the
 * handlers. The watcher thread feeds collect() when the socket wakes it, and reply() and check()
 * feed it with events xcb read while waiting. Atoms, event masks, events and handlers each have
 * their own mutex, and callbacks of handlers run with none held.
 */
#include "X11/XConnection.h"

#include "Foundation/UTF8.h"

#include "Foundation/MainQueue.h"
#include "Foundation/RunLoopSource.h"
#include "X11/XText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace ferrow::platform::x11 {
namespace {

// xcb offers the screens only as an iterator, so this counts along it; a number past the last
// screen, or a negative one, gives null.
xcb_screen_t* screenOf(xcb_connection_t* connection, int number) {
    auto iterator = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; iterator.rem > 0; ++i, xcb_screen_next(&iterator))
        if (i == number)
            return iterator.data;
    return nullptr;
}

} // namespace

XConnection::Opened XConnection::open(MainQueue& queue, const char* displayName) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(displayName, &screenNumber);
    const char* name = displayName ? displayName : std::getenv("DISPLAY");
    // xcb_connect returns a connection object even on failure, and that object must still be
    // disconnected.
    if (int error = xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return {nullptr, "cannot open the X display \"" + std::string(name ? name : "") +
                             "\" (xcb error " + std::to_string(error) + ")"};
    }
    // From here the object owns the connection, so a failed start() is cleaned up by the
    // destructor.
    std::unique_ptr<XConnection> opened(
        new XConnection(queue, connection, screenNumber, name ? name : ""));
    std::string reason;
    if (!opened->start(reason))
        return {nullptr, reason};
    return {std::move(opened), {}};
}

XConnection::XConnection(MainQueue& queue, xcb_connection_t* connection, int screenNumber,
                         std::string displayName)
    : queue_(queue), connection_(connection), screenNumber_(screenNumber),
      decoder_(std::move(displayName)) {}

// May stop at any step with `reason` filled. The destructor copes with the half-built state:
// ewmhReady_, the -1 descriptors, the null source_ and the unstarted thread tell it what there is
// to undo.
bool XConnection::start(std::string& reason) {
    screen_ = screenOf(connection_, screenNumber_);
    if (screen_ == nullptr) {
        reason = "the X display has no screen " + std::to_string(screenNumber_);
        return false;
    }
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection_, &ewmh_);
    if (cookies == nullptr || xcb_ewmh_init_atoms_replies(&ewmh_, cookies, nullptr) == 0) {
        reason = "the X server did not answer the window manager atoms";
        return false;
    }
    ewmhReady_ = true;
    compoundText_ = atom("COMPOUND_TEXT");
    // Close-on-exec keeps both ends out of programs this process starts.
    if (pipe2(stopPipe_, O_CLOEXEC) != 0) {
        reason = std::string("cannot create a pipe: ") + std::strerror(errno);
        return false;
    }
    // Events that xcb read while waiting for a reply outside these readers do not wake the
    // descriptor: the main thread looks at xcb's queue before it sleeps.
    source_ = std::make_shared<RunLoopSource>([this] { dispatchEvents(); },
                                              [this] { collectQueuedEvents(); });
    queue_.addSource(source_);
    // Started last, because the thread reads stopPipe_ and source_ without a lock.
    watcher_ = std::thread([this] { watch(); });
    return true;
}

XConnection::~XConnection() {
    // The watcher thread uses the connection and the source, so it must end before either goes.
    // The byte makes the pipe readable, which wakes its endless poll.
    if (watcher_.joinable()) {
        char stop = 1;
        [[maybe_unused]] auto written = write(stopPipe_[1], &stop, 1);
        watcher_.join();
    }
    // Removed before the disconnect, so that the run loop no longer calls in through the source.
    if (source_)
        queue_.removeSource(source_);
    for (int fd : stopPipe_)
        if (fd >= 0)
            close(fd);
    if (ewmhReady_)
        xcb_ewmh_connection_wipe(&ewmh_);
    xcb_disconnect(connection_);
}

bool XConnection::isLost() const {
    return lost_.load() || xcb_connection_has_error(connection_) != 0;
}

void XConnection::flush() const {
    xcb_flush(connection_);
}

// The lock is not held over the round trip. Two threads may thus intern the same name at once,
// which is harmless: the server gives both the same atom and emplace keeps the first entry. A
// failure is not cached, so the next call asks again.
xcb_atom_t XConnection::atom(std::string_view name) {
    {
        std::lock_guard lock(atomMutex_);
        if (auto found = atoms_.find(std::string(name)); found != atoms_.end())
            return found->second;
    }
    internAtoms({name});
    std::lock_guard lock(atomMutex_);
    auto found = atoms_.find(std::string(name));
    return found == atoms_.end() ? XCB_NONE : found->second;
}

void XConnection::internAtoms(const std::vector<std::string_view>& names) {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    // All requests go out before the first reply is awaited, so ten names cost about one round
    // trip and not ten. The 0 asks the server to create an atom that does not exist yet.
    for (auto name : names)
        cookies.push_back(
            xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto interned = reply(xcb_intern_atom_reply, cookies[i]);
        if (!interned)
            continue;
        std::lock_guard lock(atomMutex_);
        atoms_.emplace(std::string(names[i]), interned->atom);
    }
}

// Takes ownership of the error and frees it. Null means that xcb had neither a reply nor an error
// to give, which is reported as a lost connection.
std::optional<XError> XConnection::takeError(xcb_generic_error_t* error) const {
    if (error == nullptr)
        return XError{.connectionLost = true};
    XError value{error->error_code, error->resource_id, error->major_code, error->minor_code,
                 false};
    std::free(error);
    return value;
}

std::optional<XError> XConnection::check(xcb_void_cookie_t cookie) {
    xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
    // Waiting for the answer may have pulled events off the socket into xcb's queue, where the
    // descriptor no longer announces them.
    collectQueuedEvents();
    if (error != nullptr)
        return takeError(error);
    if (xcb_connection_has_error(connection_))
        return XError{.connectionLost = true};
    return std::nullopt;
}

// maxLongs counts 32-bit units whatever the property's format: 16384 allows 65536 bytes. The first
// 0 leaves the property in place after reading.
xcb_get_property_cookie_t XConnection::requestProperty(xcb_window_t window, xcb_atom_t name,
                                                       std::uint32_t maxLongs) {
    return xcb_get_property(connection_, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, maxLongs);
}

std::optional<XProperty> XConnection::takeProperty(xcb_get_property_cookie_t cookie) {
    auto read = reply(xcb_get_property_reply, cookie);
    // The server answers a missing property with a normal reply of type None, not with an error.
    if (!read || read->type == XCB_NONE)
        return std::nullopt;
    // Points into the reply's own memory, so the bytes are copied before `read` frees it.
    auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(read.value.get()));
    auto length = static_cast<std::size_t>(xcb_get_property_value_length(read.value.get()));
    return XProperty{read->type, read->format, std::vector<std::uint8_t>(data, data + length),
                     read->bytes_after > 0};
}

// The wire packs format 32 items in 4 bytes each, so 12 bytes give 3 values. A present but empty
// list gives an empty vector, which differs from nullopt.
std::optional<std::vector<std::uint32_t>>
XConnection::longs(const std::optional<XProperty>& property, xcb_atom_t type) {
    if (!property || property->type != type || property->format != 32)
        return std::nullopt;
    std::vector<std::uint32_t> values(property->bytes.size() / 4);
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (!values.empty())
        std::memcpy(values.data(), property->bytes.data(), values.size() * 4);
    return values;
}

std::optional<std::string> XConnection::textOf(const std::optional<XProperty>& property) const {
    if (!property || property->format != 8)
        return std::nullopt;
    std::string_view bytes(reinterpret_cast<const char*>(property->bytes.data()),
                           property->bytes.size());
    // Some clients count the terminating NUL.
    while (!bytes.empty() && bytes.back() == '\0')
        bytes.remove_suffix(1);
    // The cap can fall in the middle of a multi-byte character, so truncated text has its cut end
    // treated before the repair.
    if (property->type == ewmh_.UTF8_STRING)
        // Text from X clients becomes valid UTF-8 here: each invalid byte becomes U+FFFD.
        return utf8::repaired(property->truncated ? withoutCutSequence(bytes) : bytes);
    if (property->type == XCB_ATOM_STRING)
        return latin1ToUTF8(bytes);
    if (property->type == compoundText_ && compoundText_ != XCB_NONE)
        return decoder_.compoundText(bytes);
    return std::nullopt;
}

// The property holds two strings, each ended by a NUL: "xterm\0XTerm\0" gives instance "xterm" and
// class "XTerm". Without any NUL the whole text is the instance and the class stays empty.
std::optional<WMClass> XConnection::wmClassOf(const std::optional<XProperty>& property) {
    if (!property || property->type != XCB_ATOM_STRING || property->format != 8)
        return std::nullopt;
    std::string_view bytes(reinterpret_cast<const char*>(property->bytes.data()),
                           property->bytes.size());
    auto end = bytes.find('\0');
    if (end == std::string_view::npos)
        return WMClass{latin1ToUTF8(bytes), {}};
    std::string_view rest = bytes.substr(end + 1);
    // A missing second NUL makes find return npos, and substr then keeps all of the rest.
    rest = rest.substr(0, rest.find('\0'));
    return WMClass{latin1ToUTF8(bytes.substr(0, end)), latin1ToUTF8(rest)};
}

std::optional<XProperty> XConnection::property(xcb_window_t window, xcb_atom_t name,
                                               xcb_atom_t type, std::uint32_t maxLongs) {
    // An atom that could not be interned is answered here, without a request the server would
    // reject.
    if (name == XCB_NONE)
        return std::nullopt;
    auto read = takeProperty(requestProperty(window, name, maxLongs));
    // The request asks for any type, so a mismatch shows up only here.
    if (read && type != XCB_GET_PROPERTY_TYPE_ANY && read->type != type)
        return std::nullopt;
    return read;
}

std::optional<std::vector<std::uint32_t>> XConnection::cardinals(xcb_window_t window,
                                                                 xcb_atom_t name) {
    return longs(property(window, name, XCB_ATOM_CARDINAL, kMaxListItems), XCB_ATOM_CARDINAL);
}

std::optional<std::uint32_t> XConnection::cardinal(xcb_window_t window, xcb_atom_t name) {
    auto values = cardinals(window, name);
    if (!values || values->empty())
        return std::nullopt;
    return values->front();
}

std::optional<std::vector<xcb_window_t>> XConnection::windows(xcb_window_t window,
                                                              xcb_atom_t name) {
    return longs(property(window, name, XCB_ATOM_WINDOW, kMaxListItems), XCB_ATOM_WINDOW);
}

// An empty list counts as nothing, as in cardinal(), so front() is always given an element.
std::optional<xcb_window_t> XConnection::windowProperty(xcb_window_t window, xcb_atom_t name) {
    auto values = windows(window, name);
    if (!values || values->empty())
        return std::nullopt;
    return values->front();
}

std::optional<std::vector<xcb_atom_t>> XConnection::atoms(xcb_window_t window, xcb_atom_t name) {
    return longs(property(window, name, XCB_ATOM_ATOM, kMaxListItems), XCB_ATOM_ATOM);
}

std::optional<std::string> XConnection::text(xcb_window_t window, xcb_atom_t name) {
    // The text cap is in bytes but the request counts 32-bit units: 65536 / 4 = 16384.
    return textOf(property(window, name, XCB_GET_PROPERTY_TYPE_ANY, kMaxTextBytes / 4));
}

// Falls back only when _NET_WM_NAME is missing or not readable as text; one that is present but
// empty is the title.
std::optional<std::string> XConnection::title(xcb_window_t window) {
    if (auto name = text(window, ewmh_._NET_WM_NAME))
        return name;
    return text(window, XCB_ATOM_WM_NAME);
}

std::optional<WMClass> XConnection::wmClass(xcb_window_t window) {
    return wmClassOf(property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, kMaxTextBytes / 4));
}

// The server replaces this client's mask on the window with each request, so the union is sent:
// 0x1 and then 0x4 sends 0x5. Bits already selected cost no request.
void XConnection::selectEvents(xcb_window_t window, std::uint32_t mask) {
    std::uint32_t combined = 0;
    {
        std::lock_guard lock(maskMutex_);
        auto& selected = masks_[window];
        if ((selected | mask) == selected)
            return;
        selected |= mask;
        combined = selected;
    }
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &combined);
    xcb_flush(connection_);
}

// The id comes from the counter shared with the handlers, which lets removeEventHandler() take
// either kind. The two locks are held one after the other, never nested.
XConnection::HandlerID XConnection::addEventWatcher(EventFilter watcher) {
    HandlerID id = 0;
    {
        std::lock_guard lock(handlerMutex_);
        id = nextHandlerID_++;
    }
    std::lock_guard lock(eventMutex_);
    eventWatchers_.emplace(id, std::move(watcher));
    return id;
}

// Answers from the masks recorded here without asking the server. With 0x4 selected, a mask of 0x5
// gives false because every bit must be there.
bool XConnection::isSelected(xcb_window_t window, std::uint32_t mask) {
    std::lock_guard lock(maskMutex_);
    auto found = masks_.find(window);
    return found != masks_.end() && (found->second & mask) == mask;
}

XConnection::HandlerID XConnection::addEventHandler(EventHandler handler) {
    std::lock_guard lock(handlerMutex_);
    auto id = nextHandlerID_++;
    eventHandlers_.emplace(id, std::make_shared<EventHandler>(std::move(handler)));
    return id;
}

// An id is in one of the two maps at most, so erasing from both is harmless. Watchers run under
// eventMutex_, so once this returns the removed watcher is not running; called from inside a
// watcher it would deadlock.
void XConnection::removeEventHandler(HandlerID id) {
    {
        std::lock_guard lock(handlerMutex_);
        eventHandlers_.erase(id);
    }
    std::lock_guard lock(eventMutex_);
    eventWatchers_.erase(id);
}

// The loss is reported once, so a handler added after that report is not called.
XConnection::HandlerID XConnection::addLostHandler(LostHandler handler) {
    std::lock_guard lock(handlerMutex_);
    auto id = nextHandlerID_++;
    lostHandlers_.emplace(id, std::make_shared<LostHandler>(std::move(handler)));
    return id;
}

void XConnection::removeLostHandler(HandlerID id) {
    std::lock_guard lock(handlerMutex_);
    lostHandlers_.erase(id);
}

void XConnection::collectQueuedEvents() {
    collect(false);
}

// The one place where events leave xcb. Holding eventMutex_ over the whole loop keeps pending_ in
// the server's order even when several threads collect at once. With readSocket false only events
// xcb has already read are taken.
void XConnection::collect(bool readSocket) {
    bool arrived = false;
    {
        std::lock_guard lock(eventMutex_);
        while (xcb_generic_event_t* event = readSocket ? xcb_poll_for_event(connection_)
                                                       : xcb_poll_for_queued_event(connection_)) {
            // Watchers see the event before it enters pending_, so the caches they maintain are up
            // to date when a handler runs.
            for (auto& [id, watcher] : eventWatchers_)
                watcher(*event);
            for (Waiter* waiter : waiters_)
                if (!waiter->arrived && waiter->accepts(*event))
                    waiter->arrived = true;
            // pending_ takes over the malloc'd event and frees it.
            pending_.emplace_back(event);
            arrived = true;
        }
        // exchange lets one caller alone announce the loss. It counts as an arrival, so that
        // waiters stop waiting and the main thread gets to run the lost handlers.
        if (xcb_connection_has_error(connection_) && !lost_.exchange(true))
            arrived = true;
    }
    if (arrived)
        eventArrived_.notify_all();
    // source_ is still null while start() interns its atoms; events from then wait in pending_.
    if (arrived && source_)
        source_->signal();
}

void XConnection::watch() {
    // Named, so that a look at the process's threads tells it apart.
    pthread_setname_np(pthread_self(), kWatcherThreadName);
    pollfd descriptors[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0},
                             {stopPipe_[0], POLLIN, 0}};
    while (!lost_.load()) {
        // No time-out: an idle connection never wakes this thread.
        int ready = poll(descriptors, 2, -1);
        if (ready < 0 && errno != EINTR)
            break;
        // Checked before reading, so that the destructor is not held up by incoming events.
        if (descriptors[1].revents != 0)
            return;
        // Also sets lost_ when the connection breaks, which ends the loop; a dead descriptor would
        // otherwise keep poll returning at once.
        collect(true);
    }
}

bool XConnection::sendAndWait(const std::function<void()>& send, EventFilter accepts,
                              std::chrono::milliseconds timeLimit) {
    Waiter waiter{std::move(accepts)};
    {
        // Registered before sending, so that an answer read by another thread straight away is not
        // missed.
        std::lock_guard lock(eventMutex_);
        waiters_.push_back(&waiter);
    }
    send();
    xcb_flush(connection_);
    auto deadline = std::chrono::steady_clock::now() + timeLimit;
    std::unique_lock lock(eventMutex_);
    // The wait releases eventMutex_, which lets the watcher thread collect the event even while
    // the main thread is blocked here. A lost connection ends the wait early.
    eventArrived_.wait_until(lock, deadline, [&] { return waiter.arrived || lost_.load(); });
    // waiters_ points at a local variable, so the entry must go, under the same lock, before this
    // returns.
    std::erase(waiters_, &waiter);
    return waiter.arrived;
}

// Copies the map's entries under the lock so that handlers can be called without it and may add or
// remove handlers themselves. The shared pointers keep a handler alive while it removes itself.
template <typename Handler>
static std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>>
snapshot(std::mutex& mutex, const std::map<std::uint64_t, std::shared_ptr<Handler>>& handlers) {
    std::lock_guard lock(mutex);
    return {handlers.begin(), handlers.end()};
}

void XConnection::dispatchEvents() {
    collect(true);
    std::deque<XPointer<xcb_generic_event_t>> events;
    {
        // Swapping keeps the lock short; events that arrive while handlers run land in the emptied
        // pending_ for a later pass.
        std::lock_guard lock(eventMutex_);
        events.swap(pending_);
    }
    auto isRegistered = [this](HandlerID id) {
        std::lock_guard lock(handlerMutex_);
        return eventHandlers_.contains(id);
    };
    for (auto& event : events) {
        // The top bit marks events sent by another client with SendEvent. Masking it off makes
        // 0xA1 and 0x21 both type 33.
        auto type = event->response_type & 0x7F;
        // Errors of unchecked requests (a window gone before its request) need no one.
        if (type == 0)
            continue;
        // The snapshot is taken per event, so a handler added during one event gets the next. The
        // check catches a handler that an earlier one in the same snapshot has just removed.
        for (auto& [id, handler] : snapshot(handlerMutex_, eventHandlers_))
            if (isRegistered(id))
                (*handler)(*event);
        // Window ids can be reused, and a stale mask would make selectEvents() skip the request
        // for the new window. Erased after the handlers, which can still ask isSelected() about
        // the old one.
        if (type == XCB_DESTROY_NOTIFY) {
            auto* destroyed = reinterpret_cast<xcb_destroy_notify_event_t*>(event.get());
            std::lock_guard lock(maskMutex_);
            masks_.erase(destroyed->window);
        }
    }
    // Comes after the loop, so handlers receive the last events before the loss is reported.
    if (lost_.load() && !lostReported_) {
        lostReported_ = true;
        for (auto& [id, handler] : snapshot(handlerMutex_, lostHandlers_))
            (*handler)();
    }
}

} // namespace ferrow::platform::x11
