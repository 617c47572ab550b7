/*
 * Answers a few private window-server functions from X11 state. The constructor registers each one
 * by name as a typed std::function inside a std::any, and lookup() hands out copies of them. The
 * Space functions read desktops and windows from X11Clients at the time of the call, so their
 * answers follow the current state. The name table is guarded by a mutex, which is not held while
 * a function runs.
 */
#include "X11/X11Symbols.h"

#include <algorithm>

namespace ferrow::platform::x11 {

namespace pf = privatefunctions;

namespace {

constexpr const char* mainDisplay = "Main";

// Widened to 64 bits before the addition, so the largest desktop number cannot wrap to 0. Desktop
// 0 becomes Space 1.
cf::Value spaceDictionary(std::uint32_t desktop) {
    const auto id = static_cast<std::int64_t>(desktop) + 1;
    return cf::Dictionary{{"id64", id}, {"ManagedSpaceID", id}, {"type", 0}};
}

} // namespace

// The Space functions keep a plain pointer to `clients`, as do the copies given out by lookup(),
// so it must outlive them all.
X11Symbols::X11Symbols(X11Clients& clients) {
    X11Clients* x = &clients;
    add("CGSMainConnectionID", pf::CGSMainConnectionID([] { return connectionID; }));
    add("CGSCopyManagedDisplaySpaces",
        pf::CGSCopyManagedDisplaySpaces([x](std::int32_t cid) -> std::optional<cf::Value> {
            if (cid != connectionID || x->connection().isLost())
                return std::nullopt;
            const auto count = x->numberOfDesktops();
            // Clamped to the last desktop: with 4 desktops and a current index of 5, index 3 is
            // used and the current Space is 4.
            const auto current = std::min(x->currentDesktop(), count - 1);
            cf::Array spaces;
            for (std::uint32_t desktop = 0; desktop < count; ++desktop)
                spaces.push_back(spaceDictionary(desktop));
            return cf::Array{cf::Dictionary{{"Display Identifier", mainDisplay},
                                            {"Spaces", std::move(spaces)},
                                            {"Current Space", spaceDictionary(current)}}};
        }));
    // The windows of the Spaces asked for, front to back; a window on every desktop is on each,
    // and one that names no desktop is on the current one.
    add("CGSCopyWindowsWithOptionsAndTags",
        pf::CGSCopyWindowsWithOptionsAndTags(
            [x](std::int32_t cid, std::uint32_t, const cf::Value& spaces, std::uint32_t,
                std::uint64_t*, std::uint64_t*) -> std::optional<cf::Value> {
                // No value means a foreign connection id or a lost display; an empty array means
                // that no window matched.
                if (cid != connectionID || x->connection().isLost())
                    return std::nullopt;
                // Entries that are not integers are skipped. If nothing remains, only windows on
                // every desktop are listed.
                std::vector<std::int64_t> wanted;
                if (auto list = cf::arrayValue(spaces))
                    for (const auto& entry : *list)
                        if (auto id = cf::integerValue(entry))
                            wanted.push_back(*id);
                const auto current = x->currentDesktop();
                cf::Array numbers;
                for (const auto& facts : x->facts(x->stackingFrontFirst())) {
                    if (!facts.exists)
                        continue;
                    const auto desktop = facts.desktop.value_or(current);
                    // Compared as Space ids: a window on desktop 2 is listed when 3 is wanted.
                    const bool listed =
                        desktop == kAllDesktops ||
                        std::ranges::find(wanted, static_cast<std::int64_t>(desktop) + 1) !=
                            wanted.end();
                    if (listed)
                        numbers.emplace_back(static_cast<std::int64_t>(facts.window));
                }
                return numbers;
            }));
    add("_AXUIElementGetWindow",
        pf::AXUIElementGetWindow([](const ax::AXUIElement& element, std::uint32_t* number) {
            if (!number || !element.isValid())
                return ax::AXError::illegalArgument;
            const auto identifier = element.identifier();
            // X window ids have 32 bits and 0 names no window, so other values fail here and
            // `number` stays unwritten.
            if (identifier == 0 || identifier > 0xFFFFFFFFu)
                return ax::AXError::failure;
            *number = static_cast<std::uint32_t>(identifier);
            return ax::AXError::success;
        }));
}

// An unknown name gives an empty std::any. The result is a copy, so a later add() does not change
// a function already fetched.
std::any X11Symbols::lookup(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto found = functions_.find(name);
    return found == functions_.end() ? std::any{} : found->second;
}

void X11Symbols::add(std::string name, std::any function) {
    std::lock_guard lock(mutex_);
    functions_[std::move(name)] = std::move(function);
}

} // namespace ferrow::platform::x11
