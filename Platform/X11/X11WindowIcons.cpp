#include "X11/X11WindowIcons.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace ferrow::platform::x11 {
namespace {

// Where one picture of the list starts, in 32-bit items, and its size.
struct Entry {
    std::uint32_t offset = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct Slice {
    std::vector<std::uint32_t> items;
    std::uint64_t totalItems = 0; // in the whole property
};

// `count` items of the CARDINAL list from `offset` on; nothing for a missing property, a gone
// window, another type or format.
std::optional<Slice> slice(XConnection& connection, xcb_window_t window, xcb_atom_t property,
                           std::uint32_t offset, std::uint32_t count) {
    auto read = connection.reply(xcb_get_property_reply,
                                 xcb_get_property(connection.connection(), 0, window, property,
                                                  XCB_ATOM_CARDINAL, offset, count));
    if (!read || read->type != XCB_ATOM_CARDINAL || read->format != 32)
        return std::nullopt;
    Slice slice;
    slice.items.resize(static_cast<std::size_t>(xcb_get_property_value_length(read.value.get())) /
                       4);
    if (!slice.items.empty())
        std::memcpy(slice.items.data(), xcb_get_property_value(read.value.get()),
                    slice.items.size() * 4);
    slice.totalItems = std::uint64_t{offset} + slice.items.size() + read->bytes_after / 4;
    return slice;
}

std::uint32_t longerSide(const Entry& entry) {
    return entry.width > entry.height ? entry.width : entry.height;
}

// Nearest the wanted side; of two as near, the larger, which scales down cleanly.
bool isNearer(const Entry& candidate, const Entry& best, std::int64_t wanted) {
    const std::int64_t side = longerSide(candidate), bestSide = longerSide(best);
    const std::int64_t distance = std::llabs(side - wanted),
                       bestDistance = std::llabs(bestSide - wanted);
    return distance < bestDistance || (distance == bestDistance && side > bestSide);
}

} // namespace

X11WindowIcons::X11WindowIcons(XConnection& connection, const X11Clients& clients,
                               const workspace::Workspace& workspace, ProcessID ownPID)
    : connection_(connection), clients_(clients), workspace_(workspace), ownPID_(ownPID),
      iconAtom_(connection.atom("_NET_WM_ICON")) {}

std::optional<cg::CGImage> X11WindowIcons::icon(xcb_window_t window, int wantedSide) const {
    if (iconAtom_ == XCB_NONE)
        return std::nullopt;
    std::optional<Entry> best;
    std::uint64_t offset = 0;
    for (int i = 0; i < mostPictures; ++i) {
        auto header = slice(connection_, window, iconAtom_, static_cast<std::uint32_t>(offset), 2);
        if (!header || header->items.size() < 2)
            break;
        const Entry entry{static_cast<std::uint32_t>(offset), header->items[0], header->items[1]};
        const std::uint64_t pixels = std::uint64_t{entry.width} * entry.height;
        // A size of nothing, or one that claims more pixels than are there, ends the list.
        if (pixels == 0 || offset + 2 + pixels > header->totalItems)
            break;
        if (entry.width <= largestSide && entry.height <= largestSide &&
            (!best || isNearer(entry, *best, wantedSide)))
            best = entry;
        offset += 2 + pixels;
        if (offset >= header->totalItems)
            break;
    }
    if (!best)
        return std::nullopt;
    const std::uint32_t count = best->width * best->height;
    auto pixels = slice(connection_, window, iconAtom_, best->offset + 2, count);
    // The client may have rewritten the list since its header was read.
    if (!pixels || pixels->items.size() != count)
        return std::nullopt;
    return cg::CGImage{static_cast<int>(best->width), static_cast<int>(best->height),
                       std::move(pixels->items)};
}

std::optional<cg::CGImage> X11WindowIcons::appIcon(std::string_view bundleIdentifier,
                                                   int wantedSide) const {
    std::set<ProcessID> owners;
    for (const auto& app : workspace_.runningApplications()) {
        if (app.bundleIdentifier == bundleIdentifier && app.processIdentifier != ownPID_)
            owners.insert(app.processIdentifier);
    }
    if (owners.empty())
        return std::nullopt;
    // One read of the stacking order serves every owner, many as there are (one xterm each).
    const auto windows = clients_.facts(clients_.stackingFrontFirst());
    std::optional<std::optional<cg::CGImage>> managersDefault;
    for (const auto& facts : windows) {
        if (!facts.exists || !facts.pid || !owners.contains(*facts.pid))
            continue;
        auto picture = icon(facts.window, wantedSide);
        if (!picture)
            continue;
        // Read at the same size, so that the same default reads the same.
        if (!managersDefault)
            managersDefault = ownIcon(windows, wantedSide);
        if (picture != *managersDefault)
            return picture;
    }
    return std::nullopt;
}

std::optional<cg::CGImage> X11WindowIcons::ownIcon(const std::vector<WindowFacts>& windows,
                                                   int wantedSide) const {
    for (const auto& facts : windows) {
        if (!facts.exists || facts.pid != ownPID_)
            continue;
        if (auto picture = icon(facts.window, wantedSide))
            return picture;
    }
    return std::nullopt;
}

} // namespace ferrow::platform::x11
