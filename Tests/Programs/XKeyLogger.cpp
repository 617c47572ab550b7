// XKeyLogger TITLE LOG: opens one window, prints "window <id>", then appends "press <keycode>"
// or "release <keycode>" (followed by " sent" for a synthetic one) to the file LOG for each key
// event the window receives, until killed. Tests see with it what reached the client in front.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: XKeyLogger TITLE LOG\n");
        return 2;
    }
    const char* title = argv[1];
    std::FILE* log = std::fopen(argv[2], "a");
    if (!log) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 1;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS |
                                                             XCB_EVENT_MASK_KEY_RELEASE |
                                                             XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 100, 100, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(std::strlen(title)), title);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    std::printf("window %u\n", window);
    std::fflush(stdout);

    while (xcb_generic_event_t* raw = xcb_wait_for_event(connection)) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
        const auto type = event->response_type & 0x7F;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            auto key = reinterpret_cast<xcb_key_press_event_t*>(event.get());
            // Sent by another client rather than typed: marked, as most clients ignore those.
            const bool sent = (event->response_type & 0x80) != 0;
            std::fprintf(log, "%s %u%s\n", type == XCB_KEY_PRESS ? "press" : "release", key->detail,
                         sent ? " sent" : "");
            std::fflush(log);
        }
    }
    return 0;
}
