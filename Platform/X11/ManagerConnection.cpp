/*
 * Talks to the running window manager over a private X connection: finds out its name, reads root
 * properties, sends it client messages and tests whether a key is already grabbed. Questions to
 * the X server are blocking round trips, while the manager's own reactions arrive later as
 * property events. Both waiting methods share one loop over the connection's single event queue,
 * and that loop discards whatever its caller did not ask for. Root changes are heard between
 * watchRoot() and stopWatchingRoot(), so watching has to start before the request whose effect is
 * awaited.
 */
#include "X11/ManagerConnection.h"

#include "X11/XConnection.h"

#include <poll.h>

#include <thread>
#include <vector>

namespace ferrow::platform::x11 {

// xcb_connect() returns an object even when it fails, so the error check replaces a null test and
// the failed connection still has to be disconnected.
std::unique_ptr<ManagerConnection> ManagerConnection::open(const char* displayName) {
    int screenNumber = 0;
    auto* connection = xcb_connect(displayName, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    // Screens can be reached only by stepping through the setup data. For display ":0.1"
    // screenNumber is 1, so one step leads to the second root; rem reaches 0 when the list ends
    // first.
    auto iterator = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && iterator.rem > 0; ++i)
        xcb_screen_next(&iterator);
    if (iterator.rem == 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<ManagerConnection>(
        new ManagerConnection(connection, iterator.data->root));
}

ManagerConnection::ManagerConnection(xcb_connection_t* connection, xcb_window_t root)
    : connection_(connection), root_(root) {}

ManagerConnection::~ManagerConnection() {
    xcb_disconnect(connection_);
}

// The 0 for only_if_exists makes the server create an unknown name, so XCB_ATOM_NONE comes back
// only when the request itself fails. Each call costs a round trip.
xcb_atom_t ManagerConnection::atom(std::string_view name) {
    XPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

namespace {

// The length counts 4-byte units, so 1 << 16 reads at most 262144 bytes and a longer value arrives
// cut off. The property is left in place.
XPointer<xcb_get_property_reply_t> property(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t name, xcb_atom_t type) {
    return XPointer<xcb_get_property_reply_t>(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, 1 << 16), nullptr));
}

std::optional<xcb_window_t> windowValue(const xcb_get_property_reply_t* reply) {
    // An unset property still yields a reply, with type NONE and no data, so type, format and
    // length are all checked before the value is read as a window.
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
        xcb_get_property_value_length(reply) < 4)
        return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
}

std::optional<std::string> textValue(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8)
        return std::nullopt;
    // The server's bytes carry no terminating NUL, so the length must come from the reply.
    std::string text(static_cast<const char*>(xcb_get_property_value(reply)),
                     std::size_t(xcb_get_property_value_length(reply)));
    // Lists end each item with a NUL; the first item is the value.
    if (auto nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    return text;
}

} // namespace

std::optional<std::string> ManagerConnection::windowManagerName() {
    const auto check = atom("_NET_SUPPORTING_WM_CHECK");
    auto window = windowValue(property(connection_, root_, check, XCB_ATOM_WINDOW).get());
    // A stale property names a window that no longer names itself.
    if (!window ||
        windowValue(property(connection_, *window, check, XCB_ATOM_WINDOW).get()) != window)
        return std::nullopt;
    auto name =
        textValue(property(connection_, *window, atom("_NET_WM_NAME"), atom("UTF8_STRING")).get());
    if (!name)
        name = textValue(property(connection_, *window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING).get());
    // An empty string means that a manager is running but gives no readable name; nullopt is kept
    // for no manager at all.
    return name.value_or("");
}

std::optional<std::string> ManagerConnection::rootText(std::string_view name) {
    return textValue(property(connection_, root_, atom(name), XCB_GET_PROPERTY_TYPE_ANY).get());
}

void ManagerConnection::sendToManager(std::string_view type, std::array<std::uint32_t, 5> data,
                                      xcb_window_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    // The window field says what the request is about; the event itself goes to the root in either
    // case, where the manager listens through the substructure masks.
    event.window = window == XCB_NONE ? root_ : window;
    event.type = atom(type);
    for (std::size_t i = 0; i < data.size(); ++i)
        event.data.data32[i] = data[i];
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
}

bool ManagerConnection::waitForManager(std::chrono::milliseconds limit) {
    const auto extents = atom("_NET_FRAME_EXTENTS");
    // Created on first use and kept for later calls; the server frees it when the connection
    // closes.
    if (probeWindow_ == XCB_NONE) {
        probeWindow_ = xcb_generate_id(connection_);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Never mapped and without pixels: only the manager's answer lands on it.
        xcb_create_window(connection_, 0, probeWindow_, root_, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
    }
    // The answer is a new value of the property, so an old one must not count.
    xcb_delete_property(connection_, probeWindow_, extents);
    sendToManager("_NET_REQUEST_FRAME_EXTENTS", {}, probeWindow_);
    // The deletion above also raises a notify for this atom, with state XCB_PROPERTY_DELETE;
    // testing the state keeps it from passing for the manager's answer.
    return waitForPropertyChange(limit, [&](const xcb_property_notify_event_t& notify) {
        return notify.window == probeWindow_ && notify.atom == extents &&
               notify.state == XCB_PROPERTY_NEW_VALUE;
    });
}

namespace {

// After the round trip every event sent before is queued, to be dropped.
void dropEvents(xcb_connection_t* connection) {
    XPointer<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    while (XPointer<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
    }
}

// The mask replaces this client's earlier selection on the root and leaves other clients' alone.
// Dropping events after the change also clears any still queued for the probe window.
void selectRootEvents(xcb_connection_t* connection, xcb_window_t root, std::uint32_t events) {
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
    dropEvents(connection);
}

} // namespace

void ManagerConnection::watchRoot() {
    selectRootEvents(connection_, root_, XCB_EVENT_MASK_PROPERTY_CHANGE);
}

void ManagerConnection::stopWatchingRoot() {
    selectRootEvents(connection_, root_, XCB_EVENT_MASK_NO_EVENT);
}

bool ManagerConnection::waitForRootChange(std::string_view property,
                                          std::chrono::milliseconds limit) {
    const auto wanted = atom(property);
    return waitForPropertyChange(limit, [&](const xcb_property_notify_event_t& notify) {
        return notify.window == root_ && notify.atom == wanted;
    });
}

bool ManagerConnection::waitForPropertyChange(
    std::chrono::milliseconds limit,
    const std::function<bool(const xcb_property_notify_event_t&)>& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!isLost()) {
        // The queue is emptied before poll(), because xcb may already have read events off the
        // socket, and poll() would not wake for those. Events that do not match are lost to later
        // waits.
        while (XPointer<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
            // The top bit marks events sent by another client with SendEvent; masking it leaves
            // the plain event type.
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
                wanted(*reinterpret_cast<const xcb_property_notify_event_t*>(event.get())))
                return true;
        }
        // Rounds down to whole milliseconds, so a remainder under 1 ms counts as expired. Even a
        // zero limit looks through the queue once.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // The result of poll() is not needed: after a wake-up, a timeout or a signal the loop
        // checks connection, queue and deadline again.
        pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&descriptor, 1, static_cast<int>(left.count()));
    }
    return false;
}

std::optional<xcb_keycode_t> ManagerConnection::keycode(std::uint32_t keysym) {
    const auto* setup = xcb_get_setup(connection_);
    const auto first = setup->min_keycode;
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - first + 1);
    XPointer<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, first, count), nullptr));
    if (!mapping || mapping->keysyms_per_keycode == 0)
        return std::nullopt;
    const auto* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int total = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
    // The table holds keysyms_per_keycode entries for each keycode in turn. With first 8 and 7
    // entries per key, index 100 gives 8 + 100 / 7 = 22. A match in any column counts, and the
    // lowest keycode wins.
    for (int i = 0; i < total; ++i)
        if (symbols[i] == keysym)
            return static_cast<xcb_keycode_t>(first + i / mapping->keysyms_per_keycode);
    return std::nullopt;
}

std::optional<bool> ManagerConnection::isKeyHeld(std::uint32_t keysym, std::uint16_t modifiers) {
    auto key = keycode(keysym);
    if (!key)
        return std::nullopt;
    // The checked request waits for the server's verdict, so a refusal is returned here and does
    // not turn up in the event queue.
    XPointer<xcb_generic_error_t> error(xcb_request_check(
        connection_, xcb_grab_key_checked(connection_, 0, root_, modifiers, *key,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    // XCB_ACCESS is the refusal for a combination another client has grabbed; any other error
    // yields false.
    if (error)
        return error->error_code == XCB_ACCESS;
    // The grab succeeded, so it must be given back at once, or this connection would itself keep
    // the key from others. Ungrabbing has no reply, hence the flush.
    xcb_ungrab_key(connection_, *key, root_, modifiers);
    xcb_flush(connection_);
    return false;
}

} // namespace ferrow::platform::x11
