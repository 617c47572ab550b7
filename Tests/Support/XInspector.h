/*
 * Wraps xcb requests in calls that wait for the reply, copy out what is needed and free it. A
 * failed request becomes an empty, zero or false result instead of an error. Named properties go
 * through atom and property, while the stacking comparison combines topLevel with stacking.
 * Results are not cached, so two calls can see different states of the desktop.
 */
#pragma once

// Reads what the X server and the window manager hold about windows, as a test on the side
// sees them: properties, focus, mapping, frames and stacking. Each call is one round trip.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace ferrow::testing {

class XInspector {
public:
    struct Frame {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // The connection is borrowed: it must outlive this object and is not closed here.
    XInspector(xcb_connection_t* connection, xcb_window_t root)
        : connection_(connection), root_(root) {}

    xcb_window_t root() const { return root_; }

    // The 0 for only-if-exists makes the server create an unknown atom, so XCB_ATOM_NONE here
    // means that the request failed.
    xcb_atom_t atom(const char* name) const {
        auto* reply = xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t value = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }
    // A property of 32-bit values, up to 64 of them; empty when absent or of another type.
    std::vector<std::uint32_t> property(xcb_window_t window, const char* name,
                                        xcb_atom_t type) const {
        // The first 0 leaves the property in place after reading. On a type mismatch the server
        // sends no value bytes, so the result is empty even if the format is 32.
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, atom(name), type, 0, 64),
            nullptr);
        std::vector<std::uint32_t> values;
        if (reply && reply->format == 32) {
            const auto* first = static_cast<std::uint32_t*>(xcb_get_property_value(reply));
            // The length is in bytes, so 8 bytes give two values.
            values.assign(first, first + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }
    std::optional<std::uint32_t> cardinal(xcb_window_t window, const char* name,
                                          xcb_atom_t type) const {
        const auto values = property(window, name, type);
        // A property with two or more values counts as no answer, just like an absent one.
        return values.size() == 1 ? std::optional(values.front()) : std::nullopt;
    }
    // A property that is present but holds 0 comes back as 0, not as nullopt, so compare with the
    // expected window instead of testing for a value.
    std::optional<std::uint32_t> activeWindow() const {
        return cardinal(root_, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    }
    xcb_window_t inputFocus() const {
        auto* reply =
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
        // The server may also report XCB_INPUT_FOCUS_POINTER_ROOT, which is not a window.
        const xcb_window_t focus = reply ? reply->focus : static_cast<xcb_window_t>(XCB_NONE);
        std::free(reply);
        return focus;
    }
    bool viewable(xcb_window_t window) const {
        auto* reply = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr);
        // Viewable means that the window and its ancestors are all mapped; a mapped window inside
        // an unmapped frame gives false.
        const bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return result;
    }
    // In root coordinates, as the server has it.
    Frame frameOf(xcb_window_t window) const {
        auto* geometry =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        // The geometry's own x and y are relative to the parent, so the window's corner is
        // translated to the root instead. A borderless client at 5,24 in a borderless frame at
        // 100,100 gives 105,124.
        auto* origin = xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
        Frame frame;
        // If either reply is missing, the frame stays all zeros.
        if (geometry && origin)
            frame = {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
        std::free(geometry);
        std::free(origin);
        return frame;
    }
    // The root's child that holds the window (the manager's frame around it).
    xcb_window_t topLevel(xcb_window_t window) const {
        // Climbs one parent at a time. For a client inside a frame, the first pass finds the frame
        // as parent and the second finds the root, so the frame is returned. A window directly
        // under the root returns itself.
        for (;;) {
            auto* tree =
                xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
            if (!tree)
                return XCB_NONE;
            const xcb_window_t parent = tree->parent;
            std::free(tree);
            if (parent == root_ || parent == XCB_NONE)
                return window;
            window = parent;
        }
    }
    // The root's children from the bottom up.
    std::vector<xcb_window_t> stacking() const {
        auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
        std::vector<xcb_window_t> children;
        if (tree) {
            auto* first = xcb_query_tree_children(tree);
            children.assign(first, first + xcb_query_tree_children_length(tree));
        }
        std::free(tree);
        return children;
    }
    // Whether the manager stacks `upper` above `lower`.
    bool isAbove(xcb_window_t upper, xcb_window_t lower) const {
        const auto order = stacking();
        // Only children of the root appear in the order, so a framed client has to be looked up by
        // its top-level window.
        const auto upperAt = std::find(order.begin(), order.end(), topLevel(upper));
        const auto lowerAt = std::find(order.begin(), order.end(), topLevel(lower));
        // A later position is nearer the top. Two windows in the same frame share a position and
        // give false, as does a window that is not found.
        return upperAt != order.end() && lowerAt != order.end() && upperAt > lowerAt;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
};

} // namespace ferrow::testing
