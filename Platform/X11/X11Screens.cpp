/*
 * Reads the monitor layout and the pointer position from the X server. The constructor settles
 * once whether RandR can list monitors; monitors() then queries the server afresh on each call, so
 * no layout is cached. A monitor's UUID comes from uuidOf(), which hashes identifying bytes
 * through stableUUID(), and screens() is a reduced view of the same list. When no monitor is
 * listed, one entry covering the root window stands in, so the result is never empty.
 */
#include "X11/X11Screens.h"

#include "Foundation/UUID.h"

#include <algorithm>

namespace ferrow::platform::x11 {

// Only the input and fixed constants enter the hash, so equal bytes give the same string on every
// run; changing a seed or the byte order below changes the UUIDs.
std::string stableUUID(std::string_view bytes) {
    // Two FNV-1a hashes with different seeds fill the 128 bits.
    auto fnv = [&](std::uint64_t hash) {
        // Taken as unsigned so that a byte such as 0xFF enters the xor as eight bits, not
        // sign-extended.
        for (unsigned char byte : bytes)
            hash = (hash ^ byte) * 1099511628211ull;
        return hash;
    };
    const std::uint64_t halves[2] = {fnv(1469598103934665603ull), fnv(0x84222325CBF29CE4ull)};
    UUID uuid;
    // Low byte first: byte 9 is bits 8 to 15 of halves[1], whatever the host's byte order.
    for (int i = 0; i < 16; ++i)
        uuid.bytes[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(halves[i / 8] >> (8 * (i % 8)));
    // Version 8 (made by the application), RFC 4122 variant.
    uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x80);
    uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);
    return uuid.uuidString();
}

X11Screens::X11Screens(XConnection& connection) : connection_(connection) {
    auto* extension = xcb_get_extension_data(connection_.connection(), &xcb_randr_id);
    if (!extension || !extension->present)
        return;
    auto version = connection_.reply(xcb_randr_query_version_reply,
                                     xcb_randr_query_version(connection_.connection(), 1, 5));
    // RandR 1.4 leaves this false and 1.5 sets it, since GetMonitors arrived with 1.5; a missing
    // reply also leaves it false.
    hasMonitors_ = version && (version->major_version > 1 || version->minor_version >= 5);
}

std::string X11Screens::uuidOf(const xcb_randr_output_t* outputs, int count,
                               const std::string& name) const {
    const xcb_atom_t edid = connection_.atom("EDID");
    // The first output with a non-empty EDID decides; the name is hashed only when none has one.
    // The length of 128 counts 4-byte units, so up to 512 bytes are read.
    for (int i = 0; i < count && edid != XCB_NONE; ++i) {
        auto property = connection_.reply(
            xcb_randr_get_output_property_reply,
            xcb_randr_get_output_property(connection_.connection(), outputs[i], edid,
                                          XCB_GET_PROPERTY_TYPE_ANY, 0, 128, 0, 0));
        if (!property || property->num_items == 0)
            continue;
        auto* data = xcb_randr_get_output_property_data(property.value.get());
        auto length = xcb_randr_get_output_property_data_length(property.value.get());
        return stableUUID({reinterpret_cast<const char*>(data), static_cast<std::size_t>(length)});
    }
    return stableUUID(name);
}

std::vector<Monitor> X11Screens::monitors() const {
    std::vector<Monitor> result;
    if (hasMonitors_) {
        auto answer = connection_.reply(
            xcb_randr_get_monitors_reply,
            xcb_randr_get_monitors(connection_.connection(), connection_.root(), 1));
        if (answer) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(answer.value.get()); it.rem > 0;
                 xcb_randr_monitor_info_next(&it)) {
                const auto* info = it.data;
                Monitor monitor;
                auto atomName =
                    connection_.reply(xcb_get_atom_name_reply,
                                      xcb_get_atom_name(connection_.connection(), info->name));
                if (atomName)
                    monitor.name.assign(xcb_get_atom_name_name(atomName.value.get()),
                                        static_cast<std::size_t>(
                                            xcb_get_atom_name_name_length(atomName.value.get())));
                // These point into the reply held by `answer`, which must stay alive while they
                // are used.
                const auto* outputs = xcb_randr_monitor_info_outputs(info);
                const int count = xcb_randr_monitor_info_outputs_length(info);
                monitor.id = count > 0 && outputs[0] != XCB_NONE ? outputs[0] : info->name;
                monitor.uuid = uuidOf(outputs, count, monitor.name);
                monitor.frame = {
                    {static_cast<double>(info->x), static_cast<double>(info->y)},
                    {static_cast<double>(info->width), static_cast<double>(info->height)}};
                monitor.primary = info->primary != 0;
                result.push_back(std::move(monitor));
            }
        }
    }
    // Reached without RandR 1.5, on a failed reply and on an empty list alike.
    if (result.empty()) {
        const auto* screen = connection_.screen();
        result.push_back({1,
                          stableUUID("screen"),
                          "screen",
                          {{0, 0},
                           {static_cast<double>(screen->width_in_pixels),
                            static_cast<double>(screen->height_in_pixels)}},
                          true});
    }
    // Stable, so the others keep the server's order: A, B (primary), C becomes B, A, C.
    std::ranges::stable_partition(result, &Monitor::primary);
    return result;
}

std::vector<screens::Screen> X11Screens::screens() const {
    std::vector<screens::Screen> result;
    for (const auto& monitor : monitors())
        result.push_back(
            {{{screens::NSScreenNumber, static_cast<std::int64_t>(monitor.id)}}, monitor.frame});
    return result;
}

// In root coordinates, like the monitor frames; a failed query gives a default Point.
cf::Point X11Pointer::mouseLocation() const {
    auto pointer = connection_.reply(
        xcb_query_pointer_reply, xcb_query_pointer(connection_.connection(), connection_.root()));
    if (!pointer)
        return {};
    return {static_cast<double>(pointer->root_x), static_cast<double>(pointer->root_y)};
}

} // namespace ferrow::platform::x11
