#include "X11/X11WindowIcons.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ferrow::platform::x11 {
namespace {

using Entry = X11WindowIcons::Entry;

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
    auto choice = choose(window, wantedSide);
    return choice ? fetch(window, choice->entry) : std::nullopt;
}

std::optional<X11WindowIcons::Choice> X11WindowIcons::choose(xcb_window_t window,
                                                             int wantedSide) const {
    if (iconAtom_ == XCB_NONE)
        return std::nullopt;
    std::optional<Choice> best;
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
            (!best || isNearer(entry, best->entry, wantedSide)))
            best = Choice{entry, header->totalItems};
        offset += 2 + pixels;
        if (offset >= header->totalItems)
            break;
    }
    return best;
}

std::optional<cg::CGImage> X11WindowIcons::fetch(xcb_window_t window, const Entry& entry) const {
    const std::uint32_t count = entry.width * entry.height;
    auto pixels = slice(connection_, window, iconAtom_, entry.offset + 2, count);
    // The client may have rewritten the list since its header was read.
    if (!pixels || pixels->items.size() != count)
        return std::nullopt;
    return cg::CGImage{static_cast<int>(entry.width), static_cast<int>(entry.height),
                       std::move(pixels->items)};
}

const std::unordered_map<xcb_window_t, std::optional<std::string>>&
X11WindowIcons::bundlesOf(const std::vector<Client>& known) {
    const bool complete = std::ranges::all_of(
        known, [&](const Client& client) { return bundles_.contains(client.window); });
    if (complete)
        return bundles_;
    std::unordered_map<ProcessID, std::optional<std::string>> byPID;
    for (auto& app : workspace_.runningApplications())
        byPID.emplace(app.processIdentifier, std::move(app.bundleIdentifier));
    // Windows gone since are dropped, so that a reused id is asked about afresh.
    bundles_.clear();
    for (const auto& client : known) {
        auto found = byPID.find(client.pid);
        bundles_.emplace(client.window,
                         found != byPID.end() ? found->second : std::optional<std::string>{});
    }
    return bundles_;
}

std::optional<cg::CGImage> X11WindowIcons::appIcon(std::string_view bundleIdentifier,
                                                   int wantedSide) {
    const auto known = clients_.known();
    const auto& bundles = bundlesOf(known);
    std::optional<std::optional<Default>> managers;
    int without = 0;
    for (const auto& client : known) {
        auto bundle = bundles.find(client.window);
        if (client.pid == ownPID_ || bundle == bundles.end() || bundle->second != bundleIdentifier)
            continue;
        if (auto choice = choose(client.window, wantedSide)) {
            if (!managers)
                managers = managersDefault(wantedSide);
            // Any picture may be the default that cannot be told yet; the caller asks again.
            if (!*managers)
                return std::nullopt;
            const auto& reference = *managers;
            // Only a list shaped like the default's may be it: the pixels are compared then.
            const bool likeDefault = reference && reference->choice.entry == choice->entry &&
                                     reference->choice.totalItems == choice->totalItems;
            auto picture = fetch(client.window, choice->entry);
            if (picture && !(likeDefault && *picture == reference->picture))
                return picture;
        }
        if (++without == mostWindows)
            break;
    }
    return std::nullopt;
}

std::optional<std::optional<X11WindowIcons::Default>>
X11WindowIcons::managersDefault(int wantedSide) {
    if (auto found = defaults_.find(wantedSide); found != defaults_.end())
        return found->second;
    // This process's windows are never among the known clients: the manager's list names them.
    bool managed = false;
    for (const auto& facts : clients_.facts(clients_.clientList())) {
        if (!facts.exists || facts.pid != ownPID_ || !facts.viewable)
            continue;
        managed = true;
        // Read at the same size, so that the same default reads the same.
        auto choice = choose(facts.window, wantedSide);
        auto picture = choice ? fetch(facts.window, choice->entry) : std::nullopt;
        if (picture)
            return defaults_.emplace(wantedSide, Default{*choice, std::move(*picture)})
                .first->second;
    }
    if (managed)
        return std::optional<Default>{};
    return std::nullopt;
}

} // namespace ferrow::platform::x11
