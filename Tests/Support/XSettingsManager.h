#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace ferrow::testing {

// A settings manager on $DISPLAY, as a desktop's settings daemon is one: a window of its own
// connection owns _XSETTINGS_S<screen> and holds the settings in _XSETTINGS_SETTINGS.
class XSettingsManager {
public:
    XSettingsManager() {
        int screenNumber = 0;
        connection_ = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection_))
            return;
        auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&screen);
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen.data->root, 0, 0, 1, 1,
                          0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        selection_ = atom("_XSETTINGS_S" + std::to_string(screenNumber));
        settings_ = atom("_XSETTINGS_SETTINGS");
    }
    XSettingsManager(const XSettingsManager&) = delete;
    XSettingsManager& operator=(const XSettingsManager&) = delete;
    ~XSettingsManager() { xcb_disconnect(connection_); }

    bool isConnected() const { return xcb_connection_has_error(connection_) == 0; }

    // Publishes the bytes and takes the selection, and waits until the server has both.
    void publish(const std::vector<std::uint8_t>& bytes) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, settings_, settings_, 8,
                            static_cast<std::uint32_t>(bytes.size()), bytes.data());
        xcb_set_selection_owner(connection_, window_, selection_, XCB_CURRENT_TIME);
        sync();
    }

    // Gives the selection up, as a daemon that quits does.
    void withdraw() {
        xcb_set_selection_owner(connection_, XCB_NONE, selection_, XCB_CURRENT_TIME);
        sync();
    }

private:
    xcb_atom_t atom(const std::string& name) {
        auto* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, name.size(), name.data()), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return value;
    }
    void sync() {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t selection_ = XCB_NONE;
    xcb_atom_t settings_ = XCB_NONE;
};

} // namespace ferrow::testing
