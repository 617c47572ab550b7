/*
 * Keeps track of the windows the window manager lists and tells listeners what changes about them.
 * Each X event has two uses: invalidate() drops the cached facts it makes stale, and handle()
 * compares the new state with the last one in known_ and informs the listeners. Facts are read in
 * batches and cached per window, with a generation count that keeps an outdated read out of the
 * cache. cacheMutex_ guards the caches and foreignActive_; known_, order_, active_ and the
 * listeners are used without it, so they must not be touched from two threads at once.
 */
#include "X11/X11Clients.h"

#include <xcb/res.h>

#include <algorithm>
#include <unistd.h>

namespace ferrow::platform::x11 {
namespace {

// Property lengths are requested in 32-bit units, so the byte limit is divided by 4.
constexpr std::uint32_t kMaxTitleLongs = XConnection::kMaxTextBytes / 4;

// XCB_NONE stands for an atom that does not exist, so it never matches, even if a client put a 0
// in its list.
bool contains(const std::vector<xcb_atom_t>& atoms, xcb_atom_t atom) {
    return atom != XCB_NONE && std::ranges::find(atoms, atom) != atoms.end();
}

bool sameOrigin(const cf::Rect& a, const cf::Rect& b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y;
}

bool sameSize(const cf::Rect& a, const cf::Rect& b) {
    return a.size.width == b.size.width && a.size.height == b.size.height;
}

} // namespace

// The requests of one window's facts, sent together.
struct X11Clients::Requests {
    // read() fills this struct by position, so the order of the fields must match the order of its
    // initialiser.
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t position;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_property_cookie_t extents, types, states, desktop, netName, name, wmClass, pid,
        transient, protocols;
};

// Takes the starting state without telling anyone, since no listener can be registered yet; a
// later listener gets the present windows from known().
X11Clients::X11Clients(XConnection& connection)
    : connection_(connection), ownPID_(static_cast<ProcessID>(::getpid())) {
    connection_.internAtoms({"_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                             "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
                             "_NET_WM_PING", "WM_PROTOCOLS"});
    hiddenAtom_ = connection_.atom("_NET_WM_STATE_HIDDEN");
    // Asked once and remembered, so that resourcePID() does not send requests the server cannot
    // answer.
    if (auto* extension = xcb_get_extension_data(connection_.connection(), &xcb_res_id))
        hasResourceExtension_ = extension->present != 0;
    // The watcher only clears cached facts and the handler does the telling. Keeping them apart
    // lets readEvents() freshen the cache in the middle of a query without calling listeners from
    // there.
    watcherID_ = connection_.addEventWatcher([this](const xcb_generic_event_t& event) {
        invalidate(event);
        return false;
    });
    handlerID_ =
        connection_.addEventHandler([this](const xcb_generic_event_t& event) { handle(event); });
    // Selected before the client list is read: a window that appears in between then still causes
    // an event instead of being missed.
    connection_.selectEvents(connection_.root(),
                             XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    order_ = clientList();
    // The selection comes before facts(), which caches only windows whose events are already
    // selected.
    for (auto window : order_)
        connection_.selectEvents(window, clientMask);
    for (const auto& read : facts(order_))
        known_[read.window] = {toldPID(read), isHidden(read), read.frame};
    active_ = activeWindow();
}

// Both callbacks capture this, so they must be gone before the members are destroyed.
X11Clients::~X11Clients() {
    connection_.removeEventHandler(handlerID_);
    connection_.removeEventHandler(watcherID_);
}

std::vector<xcb_window_t> X11Clients::clientList() const {
    return connection_.windows(connection_.root(), connection_.ewmh()->_NET_CLIENT_LIST)
        .value_or(std::vector<xcb_window_t>{});
}

// The window manager lists the stacking order from bottom to top, so it is reversed to put the
// front window first.
std::vector<xcb_window_t> X11Clients::stackingFrontFirst() const {
    auto list =
        connection_.windows(connection_.root(), connection_.ewmh()->_NET_CLIENT_LIST_STACKING)
            .value_or(std::vector<xcb_window_t>{});
    std::ranges::reverse(list);
    return list;
}

// Gives the active window, but while one of this process's own windows is active it gives the last
// foreign one instead. If window A of another app is active and then our own window takes the
// focus, the answer stays A. It is empty when nothing is active or no foreign window has been seen
// yet.
std::optional<xcb_window_t> X11Clients::activeWindow() const {
    auto window =
        connection_.windowProperty(connection_.root(), connection_.ewmh()->_NET_ACTIVE_WINDOW);
    if (!window || *window == XCB_NONE)
        return std::nullopt;
    // Looked up before locking, because pid() takes the same mutex.
    const bool own = pid(*window) == ownPID_;
    std::lock_guard lock(cacheMutex_);
    if (own)
        return foreignActive_;
    foreignActive_ = window;
    return window;
}

std::uint32_t X11Clients::currentDesktop() const {
    return connection_.cardinal(connection_.root(), connection_.ewmh()->_NET_CURRENT_DESKTOP)
        .value_or(0);
}

// Gives between 1 and 64 desktops: a missing or zero count becomes 1, and 1000 becomes 64.
std::uint32_t X11Clients::numberOfDesktops() const {
    auto count =
        connection_.cardinal(connection_.root(), connection_.ewmh()->_NET_NUMBER_OF_DESKTOPS);
    // An absurd count from a broken manager is not a reason to list millions of Spaces.
    return std::clamp<std::uint32_t>(count.value_or(1), 1, 64);
}

WindowFacts X11Clients::facts(xcb_window_t window) const {
    // The batch version returns one entry for each window asked for, so front() exists even when
    // the window is gone.
    return std::move(facts(std::vector<xcb_window_t>{window}).front());
}

// Returns one entry per window, at the same index as in the argument. A window that is gone keeps
// its place with exists false, so callers have to check that flag.
std::vector<WindowFacts> X11Clients::facts(const std::vector<xcb_window_t>& windows) const {
    // What the server already told drops its stale facts before the cache is asked.
    connection_.readEvents();
    std::vector<WindowFacts> result(windows.size());
    std::vector<xcb_window_t> missing;
    // Remembers where each uncached window belongs in the result. For windows A, B, C with only B
    // cached, missing is A, C and places is 0, 2.
    std::vector<std::size_t> places;
    std::vector<std::uint64_t> generations;
    {
        std::lock_guard lock(cacheMutex_);
        for (std::size_t i = 0; i < windows.size(); ++i) {
            auto& cached = cache_[windows[i]];
            if (cached.facts) {
                result[i] = *cached.facts;
                continue;
            }
            missing.push_back(windows[i]);
            places.push_back(i);
            // The generation before the read. If an event raises it from 4 to 5 while the replies
            // are under way, the facts are still returned but not cached, as they may predate the
            // change.
            generations.push_back(cached.generation);
        }
    }
    if (missing.empty())
        return result;
    // Only a window whose changes reach us as events may be cached; the selection was sent
    // before these reads, so the server reports every change after them.
    std::vector<bool> cacheable;
    for (auto window : missing)
        cacheable.push_back(connection_.isSelected(window, clientMask));
    // Runs without the lock: it waits for the server, and resourcePID() inside it takes the same
    // mutex.
    auto read = this->read(missing);
    std::lock_guard lock(cacheMutex_);
    for (std::size_t k = 0; k < missing.size(); ++k) {
        auto& cached = cache_[missing[k]];
        if (cacheable[k] && read[k].exists && cached.generation == generations[k])
            cached.facts = read[k];
        // The pid is kept apart from the facts, so it survives their invalidation and pid() can
        // answer without a new read. It goes when forget() drops the window.
        if (read[k].pid)
            pids_[missing[k]] = *read[k].pid;
        result[places[k]] = std::move(read[k]);
    }
    return result;
}

// Sends the requests for all windows first and collects the replies afterwards. With 13 requests
// per window, 20 windows send 260 requests but wait for about one round trip rather than 260. Only
// the pid fallback at the end asks window by window.
std::vector<WindowFacts> X11Clients::read(const std::vector<xcb_window_t>& windows) const {
    auto* c = connection_.connection();
    auto* ewmh = connection_.ewmh();
    const xcb_window_t root = connection_.root();
    const xcb_atom_t protocolsAtom = connection_.atom("WM_PROTOCOLS");
    const xcb_atom_t pingAtom = connection_.atom("_NET_WM_PING");
    std::vector<Requests> requests;
    requests.reserve(windows.size());
    for (auto window : windows) {
        // 64 longs are ample for the short lists and single values; the text properties pass their
        // own larger limit.
        auto property = [&](xcb_atom_t atom, std::uint32_t longs = 64) {
            return connection_.requestProperty(window, atom, longs);
        };
        requests.push_back(
            {xcb_get_geometry(c, window), xcb_translate_coordinates(c, window, root, 0, 0),
             xcb_get_window_attributes(c, window), property(ewmh->_NET_FRAME_EXTENTS),
             property(ewmh->_NET_WM_WINDOW_TYPE), property(ewmh->_NET_WM_STATE),
             property(ewmh->_NET_WM_DESKTOP), property(ewmh->_NET_WM_NAME, kMaxTitleLongs),
             property(XCB_ATOM_WM_NAME, kMaxTitleLongs),
             property(XCB_ATOM_WM_CLASS, kMaxTitleLongs), property(ewmh->_NET_WM_PID),
             property(XCB_ATOM_WM_TRANSIENT_FOR), property(protocolsAtom)});
    }
    std::vector<WindowFacts> result;
    result.reserve(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const Requests& sent = requests[i];
        WindowFacts facts;
        facts.window = windows[i];
        auto geometry = connection_.reply(xcb_get_geometry_reply, sent.geometry);
        auto position = connection_.reply(xcb_translate_coordinates_reply, sent.position);
        auto attributes = connection_.reply(xcb_get_window_attributes_reply, sent.attributes);
        auto extents =
            XConnection::longs(connection_.takeProperty(sent.extents), XCB_ATOM_CARDINAL);
        auto types = XConnection::longs(connection_.takeProperty(sent.types), XCB_ATOM_ATOM);
        auto states = XConnection::longs(connection_.takeProperty(sent.states), XCB_ATOM_ATOM);
        auto desktop =
            XConnection::longs(connection_.takeProperty(sent.desktop), XCB_ATOM_CARDINAL);
        auto netName = connection_.textOf(connection_.takeProperty(sent.netName));
        auto name = connection_.textOf(connection_.takeProperty(sent.name));
        facts.wmClass = XConnection::wmClassOf(connection_.takeProperty(sent.wmClass));
        auto pid = XConnection::longs(connection_.takeProperty(sent.pid), XCB_ATOM_CARDINAL);
        auto transient =
            XConnection::longs(connection_.takeProperty(sent.transient), XCB_ATOM_WINDOW);
        auto protocols =
            XConnection::longs(connection_.takeProperty(sent.protocols), XCB_ATOM_ATOM);
        // Checked only after the replies have been taken, also for a window that is gone, because
        // xcb would otherwise hold on to the unclaimed ones.
        facts.exists = geometry && position && attributes;
        if (!facts.exists) {
            result.push_back(std::move(facts));
            continue;
        }
        // The extents come as left, right, top, bottom and widen the client area to the whole
        // frame. A client of 800 x 600 at (105, 130) with extents 5, 5, 30, 5 gives a frame at
        // (100, 100) of 810 x 635. Without the property the frame equals the client area.
        double left = 0, right = 0, top = 0, bottom = 0;
        if (extents && extents->size() >= 4) {
            left = (*extents)[0];
            right = (*extents)[1];
            top = (*extents)[2];
            bottom = (*extents)[3];
        }
        facts.frame = {{position->dst_x - left, position->dst_y - top},
                       {geometry->width + left + right, geometry->height + top + bottom}};
        facts.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        facts.types = types.value_or(std::vector<xcb_atom_t>{});
        facts.states = states.value_or(std::vector<xcb_atom_t>{});
        if (desktop && !desktop->empty())
            facts.desktop = desktop->front();
        // The EWMH title wins; the older WM_NAME serves only when that one is absent.
        facts.title = netName ? netName : name;
        // A pid of 0 names no process.
        if (pid && !pid->empty() && pid->front() != 0 && pid->front() <= 0x7FFFFFFF)
            facts.pid = static_cast<ProcessID>(pid->front());
        facts.transient = transient && !transient->empty();
        facts.supportsPing = protocols && contains(*protocols, pingAtom);
        result.push_back(std::move(facts));
    }
    // Windows that set no usable _NET_WM_PID get theirs from the server. This waits for an answer
    // each time, so it comes after the batched replies.
    for (auto& facts : result)
        if (facts.exists && !facts.pid)
            facts.pid = resourcePID(facts.window);
    return result;
}

// Asks the X-Resource extension which local process owns the window's connection. A found pid is
// remembered; a failure is not, so the next uncached read asks again.
std::optional<ProcessID> X11Clients::resourcePID(xcb_window_t window) const {
    {
        std::lock_guard lock(cacheMutex_);
        if (auto found = pids_.find(window); found != pids_.end())
            return found->second;
    }
    if (!hasResourceExtension_)
        return std::nullopt;
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto answer = connection_.reply(xcb_res_query_client_ids_reply,
                                    xcb_res_query_client_ids(connection_.connection(), 1, &spec));
    if (!answer)
        return std::nullopt;
    for (auto ids = xcb_res_query_client_ids_ids_iterator(answer.value.get()); ids.rem > 0;
         xcb_res_client_id_value_next(&ids)) {
        // Skips entries of another kind or without a value, since reading the value below needs at
        // least one.
        if (!(ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) ||
            xcb_res_client_id_value_value_length(ids.data) < 1)
            continue;
        auto pid = *xcb_res_client_id_value_value(ids.data);
        // The same range as for _NET_WM_PID: 0 names no process, and a larger number would not fit
        // a signed 32-bit pid.
        if (pid == 0 || pid > 0x7FFFFFFF)
            continue;
        std::lock_guard lock(cacheMutex_);
        pids_[window] = static_cast<ProcessID>(pid);
        return static_cast<ProcessID>(pid);
    }
    return std::nullopt;
}

// The remembered pid comes first, which spares the full read of the window's facts.
std::optional<ProcessID> X11Clients::pid(xcb_window_t window) const {
    {
        std::lock_guard lock(cacheMutex_);
        if (auto found = pids_.find(window); found != pids_.end())
            return found->second;
    }
    return facts(window).pid;
}

// Lists the existing windows of a process, front first. This process's own windows are kept out,
// so asking for its pid gives an empty list.
std::vector<WindowFacts> X11Clients::windowsOf(ProcessID pid) const {
    if (pid == ownPID_)
        return {};
    auto all = facts(stackingFrontFirst());
    std::erase_if(all,
                  [pid](const WindowFacts& facts) { return !facts.exists || facts.pid != pid; });
    return all;
}

// Unknown types are passed over, so a list of an unknown type followed by dialog gives dialog. The
// order of the client's list decides, not the order of the tests here.
WindowKind X11Clients::kind(const WindowFacts& facts) const {
    auto* ewmh = connection_.ewmh();
    // The first type the manager knows counts; none means normal, or dialog when transient.
    for (auto type : facts.types) {
        if (type == ewmh->_NET_WM_WINDOW_TYPE_NORMAL)
            return WindowKind::normal;
        if (type == ewmh->_NET_WM_WINDOW_TYPE_DIALOG)
            return WindowKind::dialog;
        if (type == ewmh->_NET_WM_WINDOW_TYPE_DESKTOP || type == ewmh->_NET_WM_WINDOW_TYPE_DOCK ||
            type == ewmh->_NET_WM_WINDOW_TYPE_TOOLBAR || type == ewmh->_NET_WM_WINDOW_TYPE_MENU ||
            type == ewmh->_NET_WM_WINDOW_TYPE_UTILITY || type == ewmh->_NET_WM_WINDOW_TYPE_SPLASH ||
            type == ewmh->_NET_WM_WINDOW_TYPE_DROPDOWN_MENU ||
            type == ewmh->_NET_WM_WINDOW_TYPE_POPUP_MENU ||
            type == ewmh->_NET_WM_WINDOW_TYPE_TOOLTIP ||
            type == ewmh->_NET_WM_WINDOW_TYPE_NOTIFICATION ||
            type == ewmh->_NET_WM_WINDOW_TYPE_COMBO || type == ewmh->_NET_WM_WINDOW_TYPE_DND)
            return WindowKind::other;
    }
    return facts.transient ? WindowKind::dialog : WindowKind::normal;
}

bool X11Clients::has(const WindowFacts& facts, const char* state) const {
    return contains(facts.states, connection_.atom(state));
}

// The pid under which listeners hear of a window. 0 marks a window they are not told about: one of
// our own, or one whose process is unknown.
ProcessID X11Clients::toldPID(const WindowFacts& facts) const {
    return isOwn(facts) ? 0 : facts.pid.value_or(0);
}

// A window without a desktop property counts as being on the current one, as does a window shown
// on all desktops.
bool X11Clients::isOnCurrentDesktop(const WindowFacts& facts, std::uint32_t current) const {
    return !facts.desktop || *facts.desktop == current || *facts.desktop == kAllDesktops;
}

// Follows order_, so the result keeps the order of the client list; windows with pid 0 are left
// out.
std::vector<Client> X11Clients::known() const {
    std::vector<Client> clients;
    for (auto window : order_)
        if (auto found = known_.find(window); found != known_.end() && found->second.pid != 0)
            clients.push_back({window, found->second.pid});
    return clients;
}

// Only the address is kept, so a listener must be removed before it is destroyed.
void X11Clients::addListener(ClientListener& listener) {
    listeners_.push_back(&listener);
}

void X11Clients::removeListener(ClientListener& listener) {
    std::erase(listeners_, &listener);
}

// Goes through a copy, so listeners may add or remove listeners during a call. The check against
// the live list skips one that was removed by an earlier call; one added meanwhile is first called
// for the next change.
template <typename Call> void X11Clients::tell(Call call) {
    auto listeners = listeners_;
    for (auto* listener : listeners)
        if (std::ranges::find(listeners_, listener) != listeners_.end())
            call(*listener);
}

// Drops the cached facts that an event makes stale and raises their generation, so that a read
// already under way is not cached either.
void X11Clients::invalidate(const xcb_generic_event_t& event) {
    xcb_window_t window = XCB_NONE;
    // The top bit only marks events sent by another client. It is masked off because window
    // managers report moves to their clients with such events.
    switch (event.response_type & 0x7F) {
    case XCB_PROPERTY_NOTIFY:
        window = reinterpret_cast<const xcb_property_notify_event_t&>(event).window;
        break;
    case XCB_CONFIGURE_NOTIFY: {
        auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        // A frame that moves moves its client, which may hear of it only later.
        if (configure.event == connection_.root()) {
            std::lock_guard lock(cacheMutex_);
            // Any cached window could be inside the frame that moved, so all of them lose their
            // facts. The pids stay, as a move does not change them.
            for (auto& [id, cached] : cache_) {
                ++cached.generation;
                cached.facts.reset();
            }
            return;
        }
        window = configure.window;
        break;
    }
    case XCB_MAP_NOTIFY:
        window = reinterpret_cast<const xcb_map_notify_event_t&>(event).window;
        break;
    case XCB_UNMAP_NOTIFY:
        window = reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window;
        break;
    case XCB_DESTROY_NOTIFY:
        window = reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
        break;
    case XCB_REPARENT_NOTIFY:
        window = reinterpret_cast<const xcb_reparent_notify_event_t&>(event).window;
        break;
    default:
        return;
    }
    std::lock_guard lock(cacheMutex_);
    auto found = cache_.find(window);
    // facts() creates the entry before it reads, so a window without one has neither cached facts
    // nor a read under way.
    if (found == cache_.end())
        return;
    ++found->second.generation;
    found->second.facts.reset();
}

void X11Clients::handle(const xcb_generic_event_t& event) {
    auto* ewmh = connection_.ewmh();
    switch (event.response_type & 0x7F) {
    case XCB_PROPERTY_NOTIFY: {
        auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (property.window != connection_.root()) {
            propertyChanged(property.window, property.atom);
        } else if (property.atom == ewmh->_NET_CLIENT_LIST) {
            clientListChanged();
        } else if (property.atom == ewmh->_NET_ACTIVE_WINDOW) {
            activeChanged();
        } else if (property.atom == ewmh->_NET_CURRENT_DESKTOP) {
            tell([](ClientListener& listener) { listener.currentDesktopChanged(); });
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        // Takes only reports delivered on the window itself. Those that come through the root have
        // the root as event window, and for them clearing the cache is enough.
        if (configure.event == configure.window)
            configured(configure.window);
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        auto window = reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
        // A window can be destroyed before the client list changes. It is forgotten here, so the
        // later list change does not report it a second time.
        if (known_.contains(window))
            forget({window});
        break;
    }
    default:
        break;
    }
}

// Compares the manager's list with known_ and reports the difference, removed windows before added
// ones.
void X11Clients::clientListChanged() {
    auto list = clientList();
    std::vector<xcb_window_t> removed;
    for (const auto& [window, known] : known_)
        if (std::ranges::find(list, window) == list.end())
            removed.push_back(window);
    // Keep the server's order for the removed ones too.
    std::ranges::sort(removed, [this](xcb_window_t a, xcb_window_t b) {
        return std::ranges::find(order_, a) < std::ranges::find(order_, b);
    });
    forget(removed);
    std::vector<xcb_window_t> added;
    for (auto window : list)
        if (!known_.contains(window)) {
            // Selected before facts() reads the window, so a change after the read arrives as an
            // event and the facts can be cached.
            connection_.selectEvents(window, clientMask);
            added.push_back(window);
        }
    // Set before listeners hear of the additions, so that known() already includes the new windows
    // when they call it.
    order_ = list;
    std::vector<Client> clients;
    for (const auto& read : facts(added)) {
        // Windows with pid 0 are recorded too; otherwise each later list change would take them
        // for new and read them again.
        const auto& known = known_[read.window] = {toldPID(read), isHidden(read), read.frame};
        if (known.pid != 0)
            clients.push_back({read.window, known.pid});
    }
    if (!clients.empty())
        tell([&](ClientListener& listener) { listener.clientsAdded(clients); });
}

// Drops the state of the windows first and tells the listeners once at the end, so that known() no
// longer lists them during the call. Windows not in known_ are skipped, which makes a repeated
// call harmless.
void X11Clients::forget(const std::vector<xcb_window_t>& windows) {
    std::vector<Client> clients;
    for (auto window : windows) {
        auto found = known_.find(window);
        if (found == known_.end())
            continue;
        if (found->second.pid != 0)
            clients.push_back({window, found->second.pid});
        known_.erase(found);
        std::erase(order_, window);
        std::lock_guard lock(cacheMutex_);
        // The server may give the id to a new window later, which must not inherit this pid.
        pids_.erase(window);
        auto& cached = cache_[window];
        // The entry stays and only its generation rises, so that a read still under way finds the
        // change and does not cache a window that is gone.
        ++cached.generation;
        cached.facts.reset();
    }
    if (!clients.empty())
        tell([&](ClientListener& listener) { listener.clientsRemoved(clients); });
}

void X11Clients::activeChanged() {
    auto window = activeWindow();
    // Focus moving to one of our own windows and back ends here, because activeWindow() keeps
    // giving the foreign window and nothing has changed for the listeners.
    if (window == active_)
        return;
    active_ = window;
    std::optional<Client> client;
    if (window) {
        auto found = known_.find(*window);
        // Uses the recorded pid when there is one. A window not listed yet, or recorded with 0, is
        // looked up; if that fails too, listeners get an empty client.
        auto pid = found != known_.end() && found->second.pid != 0
                       ? std::optional(found->second.pid)
                       : this->pid(*window);
        if (pid)
            client = Client{*window, *pid};
    }
    tell([&](ClientListener& listener) { listener.activeWindowChanged(client); });
}

void X11Clients::propertyChanged(xcb_window_t window, xcb_atom_t atom) {
    auto found = known_.find(window);
    if (found == known_.end() || found->second.pid == 0)
        return;
    auto* ewmh = connection_.ewmh();
    const Client client{window, found->second.pid};
    if (atom == ewmh->_NET_WM_NAME || atom == XCB_ATOM_WM_NAME) {
        // Sent for each change of either title property, without comparing texts, so a client that
        // sets both causes two calls.
        tell([&](ClientListener& listener) { listener.titleChanged(client); });
    } else if (atom == ewmh->_NET_WM_STATE) {
        auto read = facts(window);
        if (!read.exists)
            return;
        bool hidden = isHidden(read);
        // The state property also changes for other reasons, such as maximising; only a change of
        // the hidden state is passed on.
        if (hidden == found->second.hidden)
            return;
        found->second.hidden = hidden;
        tell([&](ClientListener& listener) { listener.hiddenChanged(client, hidden); });
    } else if (atom == ewmh->_NET_FRAME_EXTENTS) {
        // New decorations change the frame even when the client area stays where it is.
        configured(window);
    }
}

// Compares the frame with the last one told and reports the origin and the size separately.
// Dragging the left edge from x 100 to 90 while the right edge stays turns a width of 810 into
// 820, so both moved and resized are sent. An event that changes neither sends nothing.
void X11Clients::configured(xcb_window_t window) {
    auto found = known_.find(window);
    if (found == known_.end() || found->second.pid == 0)
        return;
    auto read = facts(window);
    if (!read.exists)
        return;
    const Client client{window, found->second.pid};
    // The old frame is copied and the new one stored before any call, because a listener could
    // change known_ and make found invalid.
    const cf::Rect before = found->second.frame;
    found->second.frame = read.frame;
    if (!sameOrigin(before, read.frame))
        tell([&](ClientListener& listener) { listener.moved(client); });
    if (!sameSize(before, read.frame))
        tell([&](ClientListener& listener) { listener.resized(client); });
}

} // namespace ferrow::platform::x11
