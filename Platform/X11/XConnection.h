#pragma once

#include "X11/XTextDecoder.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ferrow::platform {
class MainQueue;
class RunLoopSource;
} // namespace ferrow::platform

namespace ferrow::platform::x11 {

// An X error turned into a value. `code` is the protocol's error code (XCB_WINDOW for
// BadWindow, XCB_ACCESS for BadAccess ...); a lost connection has code 0 and connectionLost set.
struct XError {
    std::uint8_t code = 0;
    std::uint32_t resourceID = 0;
    std::uint8_t majorCode = 0;
    std::uint16_t minorCode = 0;
    bool connectionLost = false;
    friend bool operator==(const XError&, const XError&) = default;
};

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
// xcb hands out replies and events allocated with malloc.
template <typename T> using XPointer = std::unique_ptr<T, FreeDeleter>;

// A reply, or the error the server (or a lost connection) gave instead.
template <typename T> struct XReply {
    XPointer<T> value;
    std::optional<XError> error;
    explicit operator bool() const { return value != nullptr; }
    T* operator->() const { return value.get(); }
    T& operator*() const { return *value; }
};

// A property as the server holds it, cut at the reader's cap.
struct XProperty {
    xcb_atom_t type = XCB_NONE;
    std::uint8_t format = 0;
    std::vector<std::uint8_t> bytes;
    bool truncated = false; // the server held more than the cap
};

struct WMClass {
    std::string instance;
    std::string className;
    friend bool operator==(const WMClass&, const WMClass&) = default;
};

// One connection to an X server, shared by the X11 services. Requests and readers may be used
// from any thread. Events are handed to the registered handlers on the main thread: a watcher
// thread waits on the connection's descriptor and signals a run-loop source on the MainQueue.
// A reply taken with xcb directly, not through reply() or check(), may leave events in xcb's
// queue that the descriptor no longer tells of: off the main thread, call readEvents() after it.
class XConnection {
public:
    using EventHandler = std::function<void(const xcb_generic_event_t& event)>;
    using LostHandler = std::function<void()>;
    using HandlerID = std::uint64_t;
    using EventFilter = std::function<bool(const xcb_generic_event_t& event)>;

    // Longest list a reader takes, in 32-bit items, and longest text, in bytes.
    static constexpr std::uint32_t kMaxListItems = 1u << 16;
    static constexpr std::uint32_t kMaxTextBytes = 1u << 16;
    // The name of the thread that waits on the descriptor.
    static constexpr const char* kWatcherThreadName = "x11.events";

    struct Opened {
        std::unique_ptr<XConnection> connection; // null on failure
        std::string reason;                      // why it failed
    };
    // nullptr opens $DISPLAY. The queue must outlive the connection; open and destroy on the
    // main thread.
    static Opened open(MainQueue& queue, const char* displayName = nullptr);

    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    ~XConnection();

    xcb_connection_t* connection() const { return connection_; }
    xcb_ewmh_connection_t* ewmh() { return &ewmh_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_->root; }
    int screenNumber() const { return screenNumber_; }
    // True once the server went away (or the connection broke); every request then fails.
    bool isLost() const;
    void flush() const;

    // Interned once and cached; XCB_NONE when the server does not answer.
    xcb_atom_t atom(std::string_view name);
    // Interns several with one round trip, for start-up lists.
    void internAtoms(const std::vector<std::string_view>& names);

    // The error of a request sent with its _checked variant, or nothing when it succeeded.
    std::optional<XError> check(xcb_void_cookie_t cookie);

    // Waits for a reply: reply(xcb_get_geometry_reply, xcb_get_geometry(c, window)).
    template <typename T, typename Cookie>
    XReply<T> reply(T* (*replyFunction)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                    Cookie cookie) {
        xcb_generic_error_t* error = nullptr;
        XReply<T> result;
        result.value.reset(replyFunction(connection_, cookie, &error));
        if (result.value == nullptr)
            result.error = takeError(error);
        collectQueuedEvents();
        return result;
    }

    // Property readers: nothing for a missing property, a gone window, a wrong type or format.
    // AnyPropertyType (0) as type takes any.
    std::optional<XProperty> property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                      std::uint32_t maxLongs);
    std::optional<std::vector<std::uint32_t>> cardinals(xcb_window_t window, xcb_atom_t property);
    std::optional<std::uint32_t> cardinal(xcb_window_t window, xcb_atom_t property);
    std::optional<std::vector<xcb_window_t>> windows(xcb_window_t window, xcb_atom_t property);
    std::optional<xcb_window_t> windowProperty(xcb_window_t window, xcb_atom_t property);
    std::optional<std::vector<xcb_atom_t>> atoms(xcb_window_t window, xcb_atom_t property);
    // UTF8_STRING, STRING read as Latin-1, or COMPOUND_TEXT through Xlib; always valid UTF-8.
    std::optional<std::string> text(xcb_window_t window, xcb_atom_t property);
    // _NET_WM_NAME, else WM_NAME.
    std::optional<std::string> title(xcb_window_t window);
    std::optional<WMClass> wmClass(xcb_window_t window);

    // The same readers in two halves, so that many requests share one round trip: send the
    // requests, then take each reply and read it with the parsers below.
    xcb_get_property_cookie_t requestProperty(xcb_window_t window, xcb_atom_t property,
                                              std::uint32_t maxLongs = kMaxListItems);
    std::optional<XProperty> takeProperty(xcb_get_property_cookie_t cookie);
    // 32-bit items of the type (XCB_ATOM_CARDINAL, XCB_ATOM_WINDOW, XCB_ATOM_ATOM ...).
    static std::optional<std::vector<std::uint32_t>> longs(const std::optional<XProperty>& property,
                                                           xcb_atom_t type);
    std::optional<std::string> textOf(const std::optional<XProperty>& property) const;
    static std::optional<WMClass> wmClassOf(const std::optional<XProperty>& property);

    // Adds to the events this client selects on the window (X keeps one mask per client and
    // window, so services share it through here). Unchecked: a gone window is no error.
    void selectEvents(xcb_window_t window, std::uint32_t mask);

    // Handlers run on the main thread, in registration order; one removed while events are
    // being handed out gets no further event. Remove on the main thread.
    HandlerID addEventHandler(EventHandler handler);
    void removeEventHandler(HandlerID id);
    // Called once, on the main thread, when the connection is lost.
    HandlerID addLostHandler(LostHandler handler);
    void removeLostHandler(HandlerID id);

    // Called on the thread that reads each event from the server, before any handler sees it,
    // with a lock held: it must be quick and must not call back into the connection. Caches of
    // server state drop what the event changes here.
    HandlerID addEventWatcher(EventFilter watcher);
    // Removed with removeEventHandler.
    // Whether every bit of the mask has been selected on the window.
    bool isSelected(xcb_window_t window, std::uint32_t mask);

    // Sends with `send`, then waits on the calling thread (any thread, the main one included)
    // until an event that `accepts` arrives or the time is up; answers whether one came. The
    // event still goes to the handlers. `accepts` runs on the thread that reads the event, with
    // a lock held: it must only look at the event.
    bool sendAndWait(const std::function<void()>& send, EventFilter accepts,
                     std::chrono::milliseconds timeLimit);

    // Takes in what the server has sent so far without waiting, so that the watchers have seen
    // every event that came before the call.
    void readEvents() { collect(true); }

    // Hands out what has arrived now, on the calling (main) thread; the run-loop source does
    // the same when signalled. For tests and for services that wait for their own effects.
    void dispatchEvents();

private:
    XConnection(MainQueue& queue, xcb_connection_t* connection, int screenNumber,
                std::string displayName);
    bool start(std::string& reason);
    std::optional<XError> takeError(xcb_generic_error_t* error) const;
    // Moves events xcb has already read (for instance while waiting for a reply on another
    // thread) into the pending list; the descriptor does not wake the watcher for them.
    void collectQueuedEvents();
    void collect(bool readSocket);
    void watch();

    MainQueue& queue_;
    xcb_connection_t* connection_ = nullptr;
    int screenNumber_ = 0;
    xcb_screen_t* screen_ = nullptr;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    xcb_atom_t compoundText_ = XCB_NONE;
    mutable XTextDecoder decoder_;

    std::mutex atomMutex_;
    std::unordered_map<std::string, xcb_atom_t> atoms_;

    std::mutex maskMutex_;
    std::unordered_map<xcb_window_t, std::uint32_t> masks_;

    // Pending events; taken while pulling from xcb so that their order is the server's.
    std::mutex eventMutex_;
    std::deque<XPointer<xcb_generic_event_t>> pending_;
    std::atomic<bool> lost_{false};
    struct Waiter {
        EventFilter accepts;
        bool arrived = false;
    };
    std::vector<Waiter*> waiters_;                   // under eventMutex_
    std::map<HandlerID, EventFilter> eventWatchers_; // under eventMutex_
    std::condition_variable eventArrived_;
    bool lostReported_ = false; // main thread

    std::mutex handlerMutex_;
    HandlerID nextHandlerID_ = 1;
    std::map<HandlerID, std::shared_ptr<EventHandler>> eventHandlers_;
    std::map<HandlerID, std::shared_ptr<LostHandler>> lostHandlers_;

    std::shared_ptr<RunLoopSource> source_;
    int stopPipe_[2] = {-1, -1};
    std::thread watcher_;
};

} // namespace ferrow::platform::x11
