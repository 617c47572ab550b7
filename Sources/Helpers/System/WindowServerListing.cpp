/*
 * Builds a snapshot of displays, Spaces and windows. Displays are gathered first, because a Space
 * description may call its display just "Main" and then takes the first listed identifier. The
 * public window list supplies the windows, and the private functions tell which Spaces each one is
 * in. When the Spaces cannot be read, the on-screen windows are returned with the displays alone.
 */
#include "Helpers/System/WindowServerListing.h"

#include "Helpers/System/ValueReading.h"

#include <unordered_map>

namespace ferrow {

namespace cf = platform::cf;
namespace cg = platform::cg;

namespace {

constexpr const char* mainDisplay = "Main";
// CGSCopyWindowsWithOptionsAndTags: the windows of the Spaces asked for, of every owner.
constexpr std::uint32_t windowsOfSpacesOptions = 2;

using valuereading::integer;
using Dictionaries = std::vector<const cf::Dictionary*>;

// The pointers lead into `value`, which has to outlive the result. A null pointer becomes an empty
// optional, since listOf would take a null wrapped in an optional for a valid entry.
std::optional<Dictionaries> dictionaries(const cf::Value* value) {
    return valuereading::listOf(value, [](const cf::Value& entry) {
        auto dictionary = cf::dictionaryValue(entry);
        return dictionary ? std::optional(dictionary) : std::nullopt;
    });
}

// "id64", else "ManagedSpaceID".
std::optional<SpaceID> spaceID(const cf::Dictionary* space) {
    if (!space)
        return std::nullopt;
    if (auto id = integer<SpaceID>(cf::lookup(*space, "id64")))
        return id;
    return integer<SpaceID>(cf::lookup(*space, "ManagedSpaceID"));
}

Rect rect(const cf::Rect& rect) {
    return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

} // namespace

// The three services are kept by reference and must outlive this object.
WindowServerListing::WindowServerListing(const platform::screens::Screens& screens,
                                         const cg::WindowServer& windowServer,
                                         const PrivateAPI& privateAPI)
    : screens_(screens), windowServer_(windowServer), privateAPI_(privateAPI) {}

void WindowServerListing::addDisplays(WindowServerSnapshot& snapshot) const {
    for (const auto& screen : screens_.screens()) {
        auto display = integer<cg::CGDirectDisplayID>(
            cf::lookup(screen.deviceDescription, platform::screens::NSScreenNumber));
        if (!display)
            continue;
        auto uuid = windowServer_.displayUUIDString(*display);
        if (!uuid)
            continue;
        snapshot.displayFrames[*uuid] = rect(windowServer_.displayBounds(*display));
        snapshot.displayIDs.push_back(std::move(*uuid));
    }
}

std::vector<ListedWindow> WindowServerListing::describedWindows() const {
    const auto info = windowServer_.copyWindowInfo(
        cg::kCGWindowListOptionAll | cg::kCGWindowListExcludeDesktopElements, cg::kCGNullWindowID);
    // `info` has to stay alive for the whole loop because the entries point into it. A missing or
    // malformed list counts as empty.
    const auto entries = dictionaries(info ? &*info : nullptr).value_or(Dictionaries{});
    std::vector<ListedWindow> windows;
    windows.reserve(entries.size());
    for (const cf::Dictionary* entry : entries) {
        auto layer = cf::lookup(*entry, cg::kCGWindowLayer);
        // Only layer 0, where ordinary windows live, is kept. A layer that is no integer gives an
        // empty optional, which is unequal to 0 and so is skipped too.
        if (!layer || cf::integerValue(*layer) != 0)
            continue;
        auto id = integer<WindowNumber>(cf::lookup(*entry, cg::kCGWindowNumber));
        auto pid = integer<ProcessID>(cf::lookup(*entry, cg::kCGWindowOwnerPID));
        if (!id || !pid)
            continue;
        ListedWindow window;
        window.id = *id;
        window.pid = *pid;
        if (auto bounds = cf::lookup(*entry, cg::kCGWindowBounds))
            if (auto frame = cg::rectFromDictionary(*bounds))
                window.frame = rect(*frame);
        auto onScreen = cf::lookup(*entry, cg::kCGWindowIsOnscreen);
        window.isOnScreen = onScreen && cf::booleanValue(*onScreen).value_or(false);
        windows.push_back(std::move(window));
    }
    return windows;
}

WindowServerSnapshot WindowServerListing::snapshot() const {
    WindowServerSnapshot snapshot;
    addDisplays(snapshot);
    std::vector<ListedWindow> described = describedWindows();

    const auto& mainConnectionID = privateAPI_.mainConnectionID();
    const auto& copyManagedDisplaySpaces = privateAPI_.copyManagedDisplaySpaces();
    const auto& copyWindows = privateAPI_.copyWindowsWithOptionsAndTags();
    std::int32_t connection = 0;
    std::optional<cf::Value> managed;
    // All three functions are needed: with one absent, `managed` stays empty and the fallback
    // below applies.
    if (mainConnectionID && copyManagedDisplaySpaces && copyWindows) {
        connection = (*mainConnectionID)();
        managed = (*copyManagedDisplaySpaces)(connection);
    }
    const auto displays = dictionaries(managed ? &*managed : nullptr);
    // An empty list of displays is not a failure: it passes here, and then no window is kept.
    if (!displays) {
        std::erase_if(described, [](const ListedWindow& window) { return !window.isOnScreen; });
        snapshot.windows = std::move(described);
        return snapshot;
    }

    std::unordered_map<WindowNumber, std::vector<SpaceID>> spacesOfWindow;
    for (const cf::Dictionary* display : *displays) {
        auto identifier = cf::lookup(*display, "Display Identifier");
        auto text = identifier ? cf::stringValue(*identifier) : nullptr;
        DisplayID displayID = text ? *text : mainDisplay;
        // A display without a text identifier counts as "Main" too. Taking the first screen's
        // identifier makes its Spaces match displayIDs; with no screen listed it stays "Main".
        if (displayID == mainDisplay && !snapshot.displayIDs.empty())
            displayID = snapshot.displayIDs.front();
        auto current = cf::lookup(*display, "Current Space");
        const auto currentID = spaceID(current ? cf::dictionaryValue(*current) : nullptr);
        const auto spaces = dictionaries(cf::lookup(*display, "Spaces")).value_or(Dictionaries{});
        std::int64_t desktops = 0;
        for (const cf::Dictionary* space : spaces) {
            auto id = spaceID(space);
            if (!id)
                continue;
            auto type = cf::lookup(*space, "type");
            const bool isFullScreen = type && cf::integerValue(*type).value_or(0) != 0;
            SpaceInfo info;
            info.id = *id;
            info.displayID = displayID;
            info.isFullScreen = isFullScreen;
            // Desktops are numbered from 1 on each display and full-screen Spaces take no number:
            // types 0, 4, 0 give 1, none, 2. A missing type reads as 0.
            if (!isFullScreen)
                info.desktopNumber = ++desktops;
            // An unknown current Space is an empty optional, equal to no id, so no Space is marked
            // current.
            info.isCurrent = currentID == *id;
            snapshot.spaces.push_back(std::move(info));

            std::uint64_t setTags = 0, clearTags = 0;
            const cf::Value spaceList = cf::Array{static_cast<std::int64_t>(*id)};
            auto windows = (*copyWindows)(connection, 0, spaceList, windowsOfSpacesOptions,
                                          &setTags, &clearTags);
            auto numbers =
                valuereading::listOf(windows ? &*windows : nullptr, [](const cf::Value& entry) {
                    return integer<WindowNumber>(&entry);
                });
            // A window on several Spaces collects their ids in listing order; a Space whose
            // windows cannot be read adds none.
            for (WindowNumber window : numbers.value_or(std::vector<WindowNumber>{}))
                spacesOfWindow[window].push_back(*id);
        }
    }

    for (auto& window : described) {
        auto found = spacesOfWindow.find(window.id);
        // A window that no Space listed is dropped even when it is on screen, while an off-screen
        // one with a Space stays.
        if (found == spacesOfWindow.end())
            continue;
        window.spaceIDs = found->second;
        snapshot.windows.push_back(std::move(window));
    }
    return snapshot;
}

} // namespace ferrow
