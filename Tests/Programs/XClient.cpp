// A stand-in X application for the X tests. It opens the windows its arguments describe, prints
// each window's id (decimal) on a line once all are mapped, and stays until killed; a window
// closed through WM_DELETE_WINDOW is destroyed, and the program ends with its last window.
// SIGUSR1 opens one more window like the last one given, its title followed by " again", and
// prints its id.
//
//   XClient [--ignore-ping] --window [options] [--window [options] ...]
//   window options: --title TEXT (UTF-8, as _NET_WM_NAME and WM_NAME)
//                   --latin1-title TEXT (given in UTF-8, set as a Latin-1 STRING WM_NAME only)
//                   --compound-title TEXT (given in UTF-8, set as a COMPOUND_TEXT WM_NAME only,
//                                          as Xlib encodes it)
//                   --class INSTANCE.CLASS   --type normal|dialog   --no-pid
//                   --geometry WxH+X+Y   --fill RRGGBB   --transient-for INDEX
//                   --icon WxH:AARRGGBB[/N][,WxH:AARRGGBB[/N] ...] (_NET_WM_ICON, one plain
//                     picture each; /N writes only N of its pixels, as a client that lies does)
#include <xcb/xcb.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>
#include <vector>

namespace {

// The defaults describe a bare --window. When both latin1 and compound are set, compound wins,
// because open() tests it first.
struct WindowOptions {
    std::string title = "XClient";
    bool latin1 = false;
    bool compound = false;
    std::string instance = "xclient";
    std::string className = "XClient";
    bool dialog = false;
    bool pid = true;
    int x = 50, y = 50;
    unsigned width = 320, height = 200;
    std::uint32_t fill = 0x3070B0;
    int transientFor = -1;
    std::vector<std::uint32_t> icon; // _NET_WM_ICON's items, none for no property
};

// After parse() there is at least one window, which main() relies on when it copies the last one
// for SIGUSR1.
struct Options {
    bool ignorePing = false;
    std::vector<WindowOptions> windows;
};

[[noreturn]] void usage(const char* problem) {
    std::fprintf(stderr, "XClient: %s\n", problem);
    std::exit(2);
}

// "16x16:FFFF0000,32x32:FF00FF00/5" as _NET_WM_ICON's items.
std::vector<std::uint32_t> iconItems(const std::string& spec) {
    // Each picture becomes its width, its height and then its pixels, one after another. The
    // example above gives 16, 16 and 256 red items, then 32, 32 and only 5 green ones: 265 in all.
    std::vector<std::uint32_t> items;
    // An empty spec yields no items, and a trailing comma ends the loop quietly; an empty picture
    // between two commas is refused by the field count below.
    for (std::size_t start = 0; start < spec.size();) {
        auto end = spec.find(',', start);
        if (end == std::string::npos)
            end = spec.size();
        const std::string picture = spec.substr(start, end - start);
        start = end + 1;
        unsigned width = 0, height = 0, pixel = 0, written = 0;
        const int read =
            std::sscanf(picture.c_str(), "%ux%u:%x/%u", &width, &height, &pixel, &written);
        if (read < 3)
            usage("--icon takes WxH:AARRGGBB[/N], comma-separated");
        // With "/N" sscanf converts four fields, so "/0" is told apart from no suffix and writes
        // the two sizes alone. The product is taken in size_t rather than in unsigned.
        const std::size_t count = read == 4 ? written : std::size_t{width} * height;
        items.push_back(width);
        items.push_back(height);
        items.insert(items.end(), count, pixel);
    }
    return items;
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // Moves the loop's own index on, so the value is not read again as an option; call it once
        // for each option. The next argument is taken as it stands, even if it starts with "--".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage(("missing value after " + argument).c_str());
            return argv[++i];
        };
        if (argument == "--ignore-ping") {
            options.ignorePing = true;
            continue;
        }
        if (argument == "--window") {
            options.windows.emplace_back();
            continue;
        }
        if (options.windows.empty())
            usage("window options come after --window");
        // Options apply to the latest --window. The reference holds for this pass only, since
        // another emplace_back() may move the vector's elements.
        WindowOptions& window = options.windows.back();
        if (argument == "--title") {
            window.title = value();
        } else if (argument == "--latin1-title") {
            window.title = value();
            window.latin1 = true;
        } else if (argument == "--compound-title") {
            window.title = value();
            window.compound = true;
        } else if (argument == "--class") {
            std::string both = value();
            auto dot = both.find('.');
            // The first dot splits the text: "a.b.c" gives the instance "a" and the class "b.c".
            if (dot == std::string::npos)
                usage("--class takes INSTANCE.CLASS");
            window.instance = both.substr(0, dot);
            window.className = both.substr(dot + 1);
        } else if (argument == "--type") {
            window.dialog = value() == "dialog";
        } else if (argument == "--no-pid") {
            window.pid = false;
        } else if (argument == "--geometry") {
            // %d takes a sign after the literal plus, so "300x200+-10+20" puts x at -10.
            if (std::sscanf(value().c_str(), "%ux%u+%d+%d", &window.width, &window.height,
                            &window.x, &window.y) != 4)
                usage("--geometry takes WxH+X+Y");
        } else if (argument == "--fill") {
            window.fill = static_cast<std::uint32_t>(std::strtoul(value().c_str(), nullptr, 16));
        } else if (argument == "--transient-for") {
            window.transientFor = std::atoi(value().c_str());
        } else if (argument == "--icon") {
            window.icon = iconItems(value());
        } else {
            usage(("unknown option " + argument).c_str());
        }
    }
    if (options.windows.empty())
        usage("no --window");
    return options;
}

// Code points up to U+00FF; anything else becomes '?'.
std::string toLatin1(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
            // 0xC2 and 0xC3 lead the two-byte forms of U+0080 to U+00FF. For C3 A9, (0xC3 & 3) <<
            // 6 is 0xC0, and the low six bits of A9 add 0x29, giving 0xE9.
            bytes += static_cast<char>(((c & 0x03) << 6) | (text[++i] & 0x3F));
        } else {
            bytes += '?';
            // Continuation bytes are skipped, so one character gives one '?': E2 82 AC becomes a
            // single mark, not three.
            while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80)
                ++i;
        }
    }
    return bytes;
}

// The encoding that xterm and other Xlib clients write.
std::string toCompoundText(const std::string& text) {
    // The conversion needs an Xlib Display, which the xcb connection does not provide, so a
    // second, short-lived connection is opened for it.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        usage("no display for Xlib");
    char* items[] = {const_cast<char*>(text.c_str())};
    XTextProperty property{};
    // The result can also be a positive count of characters that could not be converted, so
    // anything but Success ends the program.
    if (Xutf8TextListToTextProperty(display, items, 1, XCompoundTextStyle, &property) != Success)
        usage("Xlib cannot encode the title as COMPOUND_TEXT");
    std::string bytes(reinterpret_cast<const char*>(property.value), property.nitems);
    XFree(property.value);
    XCloseDisplay(display);
    return bytes;
}

// Borrows the connection, which main() opens and closes. Requests may stay in xcb's buffer, so the
// caller must flush after open(), paint() and answerPing().
class Client {
public:
    // Uses the first screen of the setup. The screen pointer leads into data that the connection
    // owns, so it is good only until the disconnect.
    explicit Client(xcb_connection_t* connection)
        : connection_(connection),
          screen_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data) {}

    // Waits for the server's answer on each call and creates the atom if it does not exist yet. A
    // failed request gives XCB_NONE.
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        xcb_atom_t value = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return value;
    }

    // The count is in items of the given format, not in bytes: one atom at format 32 is 1. Items
    // of format 32 are four bytes wide here, unlike the longs that Xlib takes.
    void set(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, std::uint8_t format,
             const void* data, std::size_t count) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, property, type, format,
                            static_cast<std::uint32_t>(count), data);
    }

    xcb_window_t open(const WindowOptions& wanted, const std::vector<xcb_window_t>& earlier) {
        xcb_window_t window = xcb_generate_id(connection_);
        // The values must follow the order of the mask bits: background pixel, then event mask.
        // Exposure events lead to painting, and structure events bring the DestroyNotify that
        // main() counts.
        const std::uint32_t values[] = {wanted.fill,
                                        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen_->root,
                          static_cast<std::int16_t>(wanted.x), static_cast<std::int16_t>(wanted.y),
                          static_cast<std::uint16_t>(wanted.width),
                          static_cast<std::uint16_t>(wanted.height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        // The two legacy encodings leave out _NET_WM_NAME, so that a reader has only WM_NAME to go
        // by.
        if (wanted.compound) {
            std::string bytes = toCompoundText(wanted.title);
            set(window, XCB_ATOM_WM_NAME, atom("COMPOUND_TEXT"), 8, bytes.data(), bytes.size());
        } else if (wanted.latin1) {
            std::string bytes = toLatin1(wanted.title);
            set(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, bytes.data(), bytes.size());
        } else {
            set(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, wanted.title.data(),
                wanted.title.size());
            set(window, XCB_ATOM_WM_NAME, atom("UTF8_STRING"), 8, wanted.title.data(),
                wanted.title.size());
        }
        // The zeros are appended as characters and so count in size(): the default names give 7 +
        // 1 + 7 + 1 = 16 bytes.
        std::string wmClass = wanted.instance + '\0' + wanted.className + '\0';
        set(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, wmClass.data(), wmClass.size());
        xcb_atom_t type =
            atom(wanted.dialog ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
        set(window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, &type, 1);
        // The host name goes with the process id, because an id means something only on its own
        // machine.
        if (wanted.pid) {
            std::uint32_t pid = static_cast<std::uint32_t>(getpid());
            set(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, &pid, 1);
            char host[256] = {};
            gethostname(host, sizeof host - 1);
            set(window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, host, std::strlen(host));
        }
        if (!wanted.icon.empty())
            set(window, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32, wanted.icon.data(),
                wanted.icon.size());
        // _NET_WM_PING is announced even with --ignore-ping: the window then promises an answer
        // and gives none, as a hung client does.
        xcb_atom_t protocols[] = {atom("WM_DELETE_WINDOW"), atom("_NET_WM_PING")};
        set(window, atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, protocols, 2);
        // WM_NORMAL_HINTS with user position and size, so that the manager keeps them.
        std::uint32_t hints[18] = {};
        hints[0] = 1 | 2; // USPosition | USSize
        // A negative position keeps its bits: -10 is stored as 0xFFFFFFF6, which reads back as -10
        // in a signed field.
        hints[1] = static_cast<std::uint32_t>(wanted.x);
        hints[2] = static_cast<std::uint32_t>(wanted.y);
        hints[3] = wanted.width;
        hints[4] = wanted.height;
        set(window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, hints, 18);
        // Indexes count from 0 over the windows already opened, so a window can only name one
        // before it; any other index leaves the property out.
        if (wanted.transientFor >= 0 &&
            static_cast<std::size_t>(wanted.transientFor) < earlier.size())
            set(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32,
                &earlier[static_cast<std::size_t>(wanted.transientFor)], 1);
        // Mapped last, so that a window manager that reads the properties on the map request finds
        // them in place.
        xcb_map_window(connection_, window);
        return window;
    }

    void paint(xcb_window_t window, std::uint32_t colour) {
        xcb_gcontext_t gc = xcb_generate_id(connection_);
        xcb_create_gc(connection_, gc, window, XCB_GC_FOREGROUND, &colour);
        // The largest rectangle the protocol allows; the server clips it to the window, so the
        // current size need not be known.
        xcb_rectangle_t all{0, 0, 0xFFFF, 0xFFFF};
        xcb_poly_fill_rectangle(connection_, window, gc, 1, &all);
        xcb_free_gc(connection_, gc);
    }

    // The protocol wants the same message back, sent to the root window with only the window field
    // changed; the data stays as it came, so the manager can match the answer to its ping.
    void answerPing(const xcb_client_message_event_t& message) {
        xcb_client_message_event_t reply = message;
        reply.window = screen_->root;
        xcb_send_event(connection_, 0, screen_->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&reply));
    }

private:
    xcb_connection_t* connection_;
    xcb_screen_t* screen_;
};

} // namespace

int main(int argc, char** argv) {
    Options options = parse(argc, argv);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "XClient: no display\n");
        return 1;
    }
    Client client(connection);
    // Interned once here, so that the event loop compares numbers without asking the server.
    const xcb_atom_t protocols = client.atom("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = client.atom("WM_DELETE_WINDOW");
    const xcb_atom_t ping = client.atom("_NET_WM_PING");

    // These two lists run in parallel: a window and its fill share an index. Destroyed windows
    // stay listed, so no index shifts.
    std::vector<xcb_window_t> windows;
    std::vector<std::uint32_t> fills;
    for (const auto& wanted : options.windows) {
        windows.push_back(client.open(wanted, windows));
        fills.push_back(wanted.fill);
    }
    xcb_flush(connection);
    for (xcb_window_t window : windows)
        std::printf("%u\n", window);
    std::fflush(stdout);

    // The signal arrives as a readable descriptor next to the connection's.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    // Blocking holds back the default action of SIGUSR1, which would end the process, and leaves
    // the signal pending for signalfd to report.
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int signalFD = signalfd(-1, &signals, SFD_CLOEXEC);

    // Counts the windows that still exist, whereas the lists above only grow.
    std::size_t open = windows.size();
    for (;;) {
        pollfd descriptors[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0},
                                 {signalFD, POLLIN, 0}};
        if (poll(descriptors, 2, -1) < 0)
            continue;
        if (descriptors[1].revents & POLLIN) {
            signalfd_siginfo info;
            // Pending SIGUSR1s merge into one, so several sent before this read open a single
            // window.
            if (read(signalFD, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                // Works on a copy, so each further window has " again" once in its title, however
                // many signals came before.
                WindowOptions again = options.windows.back();
                again.title += " again";
                windows.push_back(client.open(again, windows));
                fills.push_back(again.fill);
                ++open;
                xcb_flush(connection);
                std::printf("%u\n", windows.back());
                std::fflush(stdout);
            }
        }
        // A broken connection would keep its descriptor ready and make the loop spin, so it ends
        // the program, with status 0.
        if (xcb_connection_has_error(connection))
            break;
        // Empties xcb's queue on every pass, whichever descriptor woke the loop: events already
        // read from the socket, for instance while open() waited for atoms, would not wake poll()
        // again.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            bool last = false;
            // The top bit marks events made with SendEvent. Without the mask a client message,
            // type 33, would arrive as 161 and match no case.
            switch (event->response_type & 0x7F) {
            case XCB_EXPOSE: {
                auto* expose = reinterpret_cast<xcb_expose_event_t*>(event);
                for (std::size_t i = 0; i < windows.size(); ++i)
                    if (windows[i] == expose->window)
                        client.paint(expose->window, fills[i]);
                break;
            }
            case XCB_CLIENT_MESSAGE: {
                auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->type != protocols)
                    break;
                // With --ignore-ping a ping fails both tests and is dropped.
                if (message->data.data32[0] == ping && !options.ignorePing)
                    client.answerPing(*message);
                else if (message->data.data32[0] == deleteWindow)
                    xcb_destroy_window(connection, message->window);
                break;
            }
            case XCB_DESTROY_NOTIFY:
                // Counted on the server's notice rather than on the request, so a window destroyed
                // in another way counts too. With two windows, the first notice leaves 1 and the
                // second reaches 0 and sets the flag.
                last = --open == 0;
                break;
            default:
                break;
            }
            // The flag delays the exit until the event has been freed.
            std::free(event);
            if (last) {
                xcb_disconnect(connection);
                return 0;
            }
        }
        // Sends what this pass queued, such as paints, ping answers and destroy requests, before
        // poll() sleeps without a time limit.
        xcb_flush(connection);
    }
    xcb_disconnect(connection);
    return 0;
}
