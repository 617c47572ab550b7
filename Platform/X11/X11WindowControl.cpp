/*
 * Turns requests to focus, raise, minimise, restore, close, hide or quit into messages the window
 * manager acts on. The process functions and the accessibility calls sit on top: they check their
 * arguments, find the window or the app's windows, and end in the same few window operations,
 * which queue their messages and flush through one helper. Meanwhile an event handler, registered
 * for as long as the object lives, keeps the last server time an event carried, which activating
 * and closing pass on to the manager.
 */
#include "X11/X11WindowControl.h"

#include "X11/X11Clients.h"
#include "X11/X11Symbols.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ranges>

namespace ferrow::platform::x11 {

namespace pf = privatefunctions;

namespace {

constexpr std::uint32_t iconicState = 3; // ICCCM
// The process functions answer paramErr for a null serial number and procNotFound both for a pid
// without managed windows and for a request that could not be sent.
constexpr std::int32_t paramErr = -50;
constexpr std::int32_t procNotFound = -600;

// The server time an event carries, for the kinds that carry one.
std::optional<xcb_timestamp_t> timeOf(const xcb_generic_event_t& event) {
    // The top bit marks an event another client sent with SendEvent. Masked off, a sent
    // PropertyNotify, arriving as 156, is read as 28 like one from the server.
    switch (event.response_type & 0x7F) {
    // Key, button and motion events keep their time at the same place, so one cast serves all
    // five.
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
        return reinterpret_cast<const xcb_key_press_event_t&>(event).time;
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
        return reinterpret_cast<const xcb_enter_notify_event_t&>(event).time;
    case XCB_PROPERTY_NOTIFY:
        return reinterpret_cast<const xcb_property_notify_event_t&>(event).time;
    default:
        return std::nullopt;
    }
}

} // namespace

X11WindowControl::X11WindowControl(X11Clients& clients)
    : clients_(clients), connection_(clients.connection()) {
    // The handler captures this, so it has to be taken out again before the object dies, and the
    // object cannot be copied.
    handlerID_ =
        connection_.addEventHandler([this](const xcb_generic_event_t& event) { noteTime(event); });
}

X11WindowControl::~X11WindowControl() {
    connection_.removeEventHandler(handlerID_);
}

void X11WindowControl::noteTime(const xcb_generic_event_t& event) {
    // A time of zero is XCB_CURRENT_TIME and says nothing about when, so it must not replace a
    // real one. The store is atomic because requests may read it on another thread.
    if (auto time = timeOf(event); time && *time != XCB_CURRENT_TIME)
        lastTime_.store(*time);
}

// The cookie is not looked at: an X error, such as one for a window just destroyed, does not show
// in the answer, only a lost connection does. The flush also sends whatever was queued before, so
// an operation made of two requests calls this once, on its last.
bool X11WindowControl::sent(xcb_void_cookie_t) {
    connection_.flush();
    return !connection_.isLost();
}

// The client list shows that the window is managed now, the pid that it is this process's. Callers
// hold ids that may be stale or belong to another app.
bool X11WindowControl::owns(ProcessID pid, xcb_window_t window) {
    const auto clients = clients_.clientList();
    return std::ranges::find(clients, window) != clients.end() && clients_.pid(window) == pid;
}

bool X11WindowControl::activate(xcb_window_t window) {
    const xcb_timestamp_t time = lastTime_.load();
    // Managers differ in whether an activation crosses desktops; going there first works with
    // each of them.
    const auto desktop = clients_.facts(window).desktop;
    // A window without a known desktop, on all of them or on the current one needs no switch. One
    // on desktop 2 while 0 is shown queues the change to 2 first, then the activation.
    if (desktop && *desktop != kAllDesktops && *desktop != clients_.currentDesktop())
        xcb_ewmh_request_change_current_desktop(connection_.ewmh(), connection_.screenNumber(),
                                                *desktop, time);
    return sent(xcb_ewmh_request_change_active_window(
        connection_.ewmh(), connection_.screenNumber(), window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
        time, XCB_NONE));
}

bool X11WindowControl::raise(xcb_window_t window) {
    return sent(xcb_ewmh_request_restack_window(connection_.ewmh(), connection_.screenNumber(),
                                                window, XCB_NONE, XCB_STACK_MODE_ABOVE));
}

// Managers differ in which of the two they honour; asking both is harmless.
bool X11WindowControl::restore(xcb_window_t window) {
    xcb_ewmh_request_change_wm_state(
        connection_.ewmh(), connection_.screenNumber(), window, XCB_EWMH_WM_STATE_REMOVE,
        connection_.atom("_NET_WM_STATE_HIDDEN"), XCB_NONE, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    return sent(xcb_map_window(connection_.connection(), window));
}

bool X11WindowControl::minimize(xcb_window_t window) {
    // Zeroed first, so that the four data words not set below go out as 0.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = connection_.atom("WM_CHANGE_STATE");
    message.data.data32[0] = iconicState;
    // xcb_send_event reads exactly 32 bytes from the pointer, and the assertion holds the message
    // to that size.
    std::array<char, 32> bytes{};
    static_assert(sizeof message == bytes.size());
    std::memcpy(bytes.data(), &message, sizeof message);
    // The event goes to the root with the substructure masks, because that is where a window
    // manager listens for client messages.
    return sent(xcb_send_event(
        connection_.connection(), 0, connection_.root(),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, bytes.data()));
}

bool X11WindowControl::close(xcb_window_t window) {
    return sent(xcb_ewmh_request_close_window(connection_.ewmh(), connection_.screenNumber(),
                                              window, lastTime_.load(),
                                              XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER));
}

std::vector<xcb_window_t> X11WindowControl::windows(ProcessID pid) {
    std::vector<xcb_window_t> result;
    for (const auto& facts : clients_.windowsOf(pid))
        result.push_back(facts.window);
    return result;
}

bool X11WindowControl::activateApp(ProcessID pid, bool allWindows) {
    const auto owned = clients_.windowsOf(pid);
    if (owned.empty())
        return false;
    // With A, B, C front to back, C is raised, then B, then A, which leaves A, B, C again.
    if (allWindows)
        // Bottom first, so that each one raised goes over the ones before and the order stays.
        for (const auto& facts : std::views::reverse(owned))
            raise(facts.window);
    // A minimised front window is passed over for the first one showing. When all are hidden, the
    // front one is activated.
    auto front = std::ranges::find_if(
        owned, [&](const WindowFacts& facts) { return !clients_.isHidden(facts); });
    return activate(front == owned.end() ? owned.front().window : front->window);
}

bool X11WindowControl::hideApp(ProcessID pid) {
    const auto owned = windows(pid);
    for (auto window : owned)
        minimize(window);
    // False means that the app had no windows; the answers of the single requests are not
    // collected.
    return !owned.empty();
}

bool X11WindowControl::unhideApp(ProcessID pid) {
    const auto owned = clients_.windowsOf(pid);
    // Windows already showing get no request, so an app with nothing minimised still answers true.
    for (const auto& facts : owned)
        if (clients_.isHidden(facts))
            restore(facts.window);
    return !owned.empty();
}

bool X11WindowControl::quitApp(ProcessID pid) {
    const auto owned = windows(pid);
    // Each window is only asked to close, so the app may still prompt or refuse.
    for (auto window : owned)
        close(window);
    return !owned.empty();
}

// A process is its pid: the serial number's low word.
void X11WindowControl::addProcessFunctions(X11Symbols& symbols) {
    symbols.add("GetProcessForPID",
                pf::GetProcessForPID([this](std::int32_t pid, pf::ProcessSerialNumber* psn) {
                    if (!psn)
                        return paramErr;
                    // Nothing is written to psn on failure. Pid 4242 becomes {0, 4242}, and the
                    // other two functions read it back from the low word.
                    if (clients_.windowsOf(pid).empty())
                        return procNotFound;
                    *psn = {0, static_cast<std::uint32_t>(pid)};
                    return 0;
                }));
    symbols.add("_SLPSSetFrontProcessWithOptions",
                pf::SLPSSetFrontProcessWithOptions([this](const pf::ProcessSerialNumber* psn,
                                                          std::uint32_t window, std::uint32_t) {
                    if (!psn)
                        return paramErr;
                    const auto pid = static_cast<ProcessID>(psn->lowLongOfPSN);
                    // An id that is not a managed window of this pid falls back to the app's front
                    // window instead of failing.
                    if (owns(pid, window))
                        return activate(window) ? 0 : procNotFound;
                    return activateApp(pid, false) ? 0 : procNotFound;
                }));
    // The manager already brought the window forward when it was activated.
    symbols.add("SLPSPostEventRecordTo",
                pf::SLPSPostEventRecordTo([this](const pf::ProcessSerialNumber* psn, const Bytes&) {
                    if (!psn)
                        return paramErr;
                    const auto pid = static_cast<ProcessID>(psn->lowLongOfPSN);
                    return clients_.windowsOf(pid).empty() ? procNotFound : 0;
                }));
}

// Accessibility.

ax::AXError X11WindowControl::setAttribute(const ax::AXUIElement& element,
                                           const std::string& attribute, const cf::Value& value) {
    const auto identifier = element.identifier();
    // Tested before the cast to 32 bits below, which would drop the bit and turn a button into its
    // window: 0x101A00005 would become 0x1A00005.
    if (!element.isValid() || (identifier & closeButtonBit))
        return ax::AXError::attributeUnsupported;
    if (attribute != ax::names::minimized && attribute != ax::names::main)
        return ax::AXError::attributeUnsupported;
    auto flag = value.as<bool>();
    if (!flag)
        return ax::AXError::illegalArgument;
    const auto window = static_cast<xcb_window_t>(identifier);
    if (!owns(element.pid(), window))
        return ax::AXError::invalidUIElement;
    // Setting main to false sends nothing and answers success.
    bool done = true;
    if (attribute == ax::names::minimized)
        done = *flag ? minimize(window) : restore(window);
    else if (*flag)
        done = activate(window);
    return done ? ax::AXError::success : ax::AXError::cannotComplete;
}

ax::AXError X11WindowControl::perform(const ax::AXUIElement& element, const std::string& action) {
    if (!element.isValid())
        return ax::AXError::invalidUIElement;
    const auto identifier = element.identifier();
    const bool isCloseButton = identifier & closeButtonBit;
    // A button takes only a press and a window only a raise; a press on a window is unsupported.
    if (isCloseButton ? action != ax::names::press : action != ax::names::raise)
        return ax::AXError::actionUnsupported;
    // With the bit cleared, both kinds give the window's own id, so ownership is checked the same
    // way.
    const auto window = static_cast<xcb_window_t>(identifier & ~closeButtonBit);
    if (!owns(element.pid(), window))
        return ax::AXError::invalidUIElement;
    const bool done = isCloseButton ? close(window) : raise(window);
    return done ? ax::AXError::success : ax::AXError::cannotComplete;
}

ax::AXError X11WindowControl::closeButton(const ax::AXUIElement& element, cf::Value& value) {
    const auto identifier = element.identifier();
    if (!element.isValid() || (identifier & closeButtonBit))
        return ax::AXError::attributeUnsupported;
    if (!owns(element.pid(), static_cast<xcb_window_t>(identifier)))
        return ax::AXError::invalidUIElement;
    // The button's element is the window's id with the bit set, which perform takes apart again.
    // On the error paths value is left as it was.
    value = cf::Value(ax::AXUIElement(element.pid(), identifier | closeButtonBit));
    return ax::AXError::success;
}

} // namespace ferrow::platform::x11
