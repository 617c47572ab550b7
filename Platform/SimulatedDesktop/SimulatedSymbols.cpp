/*
 * Resolves a private function's name to a callable that acts on the simulated desktop. A look-up
 * is logged, checked against the names made missing, and then answered by function, which builds a
 * new callable each time. The callables read and change the scene under the desktop's mutex, while
 * the missing names, the hot-key file and the posted records are guarded by this object's mutex.
 * Code that needs both takes them in turn and releases the first before the second.
 */
#include "SimulatedDesktop/SimulatedSymbols.h"

#include "SimulatedDesktop/SimulatedDesktop.h"

#include <algorithm>

namespace ferrow::platform::simulated {

namespace pf = privatefunctions;

namespace {

constexpr std::int32_t procNotFound = -600;
constexpr std::int32_t paramErr = -50;
constexpr std::int32_t cgErrorFailure = 1000;
constexpr std::uint32_t remoteTokenMarker = 0x636F636F;

// The same id goes under both keys as a signed 64-bit integer.
cf::Value spaceDictionary(const Space& space) {
    // Type 4 is a full-screen Space; both id keys are present, as the window server gives them.
    const auto id = static_cast<std::int64_t>(space.id);
    return cf::Dictionary{
        {"id64", id}, {"ManagedSpaceID", id}, {"type", space.isFullScreen ? 4 : 0}};
}

cf::Value spaceDictionaries(const Scene& scene) {
    cf::Array displays;
    for (const auto& display : scene.displays) {
        cf::Array spaces;
        std::optional<cf::Value> current;
        for (const auto& space : display.spaces) {
            spaces.push_back(spaceDictionary(space));
            // The matching Space is copied into current, so moving the list into the entry below
            // does not disturb it.
            if (space.id == display.currentSpace)
                current = spaces.back();
        }
        cf::Dictionary entry{{"Display Identifier", display.uuid}, {"Spaces", std::move(spaces)}};
        // The key is left out when no Space of the display has the current id.
        if (current)
            entry.emplace("Current Space", std::move(*current));
        displays.emplace_back(std::move(entry));
    }
    return displays;
}

// The lowest byte comes first: bytes 0x34, 0x12 with size 2 give 0x1234. The caller must make sure
// that offset + size lies within the bytes and that size is at most 8.
std::uint64_t littleEndian(const std::vector<std::uint8_t>& bytes, std::size_t offset,
                           std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t index = 0; index < size; ++index)
        value |= std::uint64_t{bytes[offset + index]} << (8 * index);
    return value;
}

} // namespace

SimulatedSymbols::SimulatedSymbols(SimulatedDesktop& desktop) : desktop_(desktop) {
    // The environment is looked at once, here; keepSymbolicHotKeysIn can replace the file later.
    if (auto file = SymbolicHotKeyState::fileFromEnvironment())
        hotKeyState_.emplace(std::move(*file));
}

// A missing name is logged too and gives an empty std::any, just as an unknown name does.
// Callables handed out earlier go on working, since they do not look at the missing names.
std::any SimulatedSymbols::lookup(std::string_view name) const {
    desktop_.log_.record("dlsym", 0, name);
    {
        std::lock_guard lock(mutex_);
        // The set's transparent comparison lets the string_view be searched for without building a
        // string.
        if (allMissing_ || missing_.contains(name))
            return {};
    }
    return function(name);
}

void SimulatedSymbols::makeMissing(std::string name) {
    std::lock_guard lock(mutex_);
    missing_.insert(std::move(name));
}

void SimulatedSymbols::makeAllMissing() {
    std::lock_guard lock(mutex_);
    allMissing_ = true;
}

std::vector<std::vector<std::uint8_t>> SimulatedSymbols::postedEventRecords() const {
    std::lock_guard lock(mutex_);
    return postedEventRecords_;
}

void SimulatedSymbols::keepSymbolicHotKeysIn(std::filesystem::path file) {
    std::lock_guard lock(mutex_);
    hotKeyState_.emplace(std::move(file));
}

// Answers 0 on success. With a state file the desktop's own table is neither read nor changed; a
// write that fails becomes cgErrorFailure.
std::int32_t SimulatedSymbols::setSymbolicHotKeyEnabled(std::int32_t hotKey, bool enabled) const {
    desktop_.log_.record("CGSSetSymbolicHotKeyEnabled", 0, std::to_string(hotKey));
    {
        // Held across the file's read and replacement, so that two threads lose no change.
        std::lock_guard lock(mutex_);
        if (hotKeyState_)
            return hotKeyState_->setEnabled(hotKey, enabled) ? cgErrorFailure : 0;
    }
    std::lock_guard lock(desktop_.mutex_);
    desktop_.symbolicHotKeys_[hotKey] = enabled;
    return 0;
}

bool SimulatedSymbols::isSymbolicHotKeyEnabled(std::int32_t hotKey) const {
    desktop_.log_.record("CGSIsSymbolicHotKeyEnabled", 0, std::to_string(hotKey));
    {
        std::lock_guard lock(mutex_);
        if (hotKeyState_)
            return hotKeyState_->isEnabled(hotKey);
    }
    std::lock_guard lock(desktop_.mutex_);
    auto found = desktop_.symbolicHotKeys_.find(hotKey);
    // A hot key that was not set before counts as enabled, so an empty table answers true for
    // every number.
    return found == desktop_.symbolicHotKeys_.end() || found->second;
}

// The std::any holds exactly the pf type named in the branch, and std::any_cast needs that same
// type to get it out. Names are compared whole, including a leading underscore. The callables that
// capture this need this object alive as well as the desktop.
std::any SimulatedSymbols::function(std::string_view name) const {
    SimulatedDesktop* desktop = &desktop_;
    if (name == "CGSMainConnectionID")
        return pf::CGSMainConnectionID([desktop] {
            desktop->log_.record("CGSMainConnectionID");
            return SimulatedDesktop::connectionID;
        });
    if (name == "CGSCopyManagedDisplaySpaces")
        return pf::CGSCopyManagedDisplaySpaces(
            [desktop](std::int32_t cid) -> std::optional<cf::Value> {
                desktop->log_.record("CGSCopyManagedDisplaySpaces");
                if (cid != SimulatedDesktop::connectionID)
                    return std::nullopt;
                cf::Value answer;
                SpaceDamage damage;
                {
                    std::lock_guard lock(desktop->mutex_);
                    answer = spaceDictionaries(desktop->scene_);
                    // The damage function is copied out under the lock and run after its release.
                    // It gets the complete answer, and whatever it returns is passed on in its
                    // place.
                    damage = desktop->spaceDamage_;
                }
                return damage ? damage(std::move(answer)) : std::optional(std::move(answer));
            });
    if (name == "CGSCopyWindowsWithOptionsAndTags")
        // The one query the desktop models: all windows of the given Spaces, minimised ones
        // included, front to back; owner, options and tags are not looked at.
        return pf::CGSCopyWindowsWithOptionsAndTags(
            [desktop](std::int32_t cid, std::uint32_t, const cf::Value& spaces, std::uint32_t,
                      std::uint64_t*, std::uint64_t*) -> std::optional<cf::Value> {
                desktop->log_.record("CGSCopyWindowsWithOptionsAndTags");
                if (cid != SimulatedDesktop::connectionID)
                    return std::nullopt;
                std::vector<SpaceID> wanted;
                // Entries that are not integers are skipped. A value that is not an array leaves
                // no wanted Spaces, which gives an empty list rather than nullopt.
                if (auto list = cf::arrayValue(spaces))
                    for (const auto& entry : *list)
                        if (auto id = cf::integerValue(entry))
                            wanted.push_back(static_cast<SpaceID>(*id));
                cf::Array numbers;
                std::lock_guard lock(desktop->mutex_);
                // Going window by window lists each window once even when it is on several wanted
                // Spaces: one on Spaces 3 and 5 appears once for a query of both. The order is the
                // scene's, not that of the query.
                for (const auto& window : desktop->scene_.windows)
                    if (std::ranges::find_first_of(window.spaces, wanted) != window.spaces.end())
                        numbers.emplace_back(window.number);
                return numbers;
            });
    if (name == "CGSSetSymbolicHotKeyEnabled")
        return pf::CGSSetSymbolicHotKeyEnabled([this](std::int32_t hotKey, bool enabled) {
            return setSymbolicHotKeyEnabled(hotKey, enabled);
        });
    if (name == "CGSIsSymbolicHotKeyEnabled")
        return pf::CGSIsSymbolicHotKeyEnabled(
            [this](std::int32_t hotKey) { return isSymbolicHotKeyEnabled(hotKey); });
    if (name == "_AXUIElementGetWindow")
        return pf::AXUIElementGetWindow(
            [desktop](const ax::AXUIElement& element, std::uint32_t* number) {
                desktop->log_.record("_AXUIElementGetWindow", element.pid());
                std::lock_guard lock(desktop->mutex_);
                // Trust is tested first, so an untrusted process gets apiDisabled even for a null
                // pointer or an invalid element. The number is written only on success.
                if (!desktop->trusted_)
                    return ax::AXError::apiDisabled;
                if (!number || !element.isValid())
                    return ax::AXError::illegalArgument;
                auto app = desktop->findApp(element.pid());
                if (!app)
                    return ax::AXError::invalidUIElement;
                // The application element and close buttons have no window number to give. They
                // answer failure here, before the window search could answer invalidUIElement.
                if (element.identifier() == applicationIdentifier ||
                    (element.identifier() & closeButtonBit))
                    return ax::AXError::failure;
                auto window = desktop->windowWithElement(element.pid(), element.identifier());
                if (!window)
                    return ax::AXError::invalidUIElement;
                // Simulates a look-up that fails although the window exists; the fault is kept
                // with the app, by window number.
                if (app->faults.windowNumberLookupFails.contains(window->number))
                    return ax::AXError::failure;
                *number = window->number;
                return ax::AXError::success;
            });
    if (name == "_AXUIElementCreateWithRemoteToken")
        return pf::AXUIElementCreateWithRemoteToken(
            [desktop](const std::vector<std::uint8_t>& token) -> std::optional<ax::AXUIElement> {
                desktop->log_.record("_AXUIElementCreateWithRemoteToken");
                // The token is 20 bytes, read as little-endian: pid in bytes 0 to 3, zero in 4 to
                // 7, the marker in 8 to 11 and the element number in 12 to 19. The size is tested
                // first, which keeps the reads within the token. Bytes 2A 00 00 00 at the start
                // mean pid 42.
                if (token.size() != 20 || littleEndian(token, 4, 4) != 0 ||
                    littleEndian(token, 8, 4) != remoteTokenMarker)
                    return std::nullopt;
                const auto pid = static_cast<ProcessID>(littleEndian(token, 0, 4));
                const auto elementNumber = littleEndian(token, 12, 8);
                std::lock_guard lock(desktop->mutex_);
                if (!desktop->findApp(pid))
                    return std::nullopt;
                // Any element of the app, on whichever Space its window is.
                if (elementNumber != applicationIdentifier &&
                    !desktop->windowWithElement(pid, elementNumber))
                    return std::nullopt;
                return ax::AXUIElement(pid, elementNumber);
            });
    if (name == "GetProcessForPID")
        return pf::GetProcessForPID([desktop](std::int32_t pid, pf::ProcessSerialNumber* psn) {
            desktop->log_.record("GetProcessForPID", pid);
            // The serial number is written only when the app is found. It carries the pid in its
            // low half, so pid 512 becomes {0, 512}; the two SLPS functions below read the pid
            // back from there.
            if (!psn)
                return paramErr;
            std::lock_guard lock(desktop->mutex_);
            if (!desktop->findApp(pid))
                return procNotFound;
            *psn = {0, static_cast<std::uint32_t>(pid)};
            return std::int32_t{0};
        });
    if (name == "_SLPSSetFrontProcessWithOptions")
        // Brings the one window forward when it is the process's, else the whole app.
        return pf::SLPSSetFrontProcessWithOptions(
            [desktop](const pf::ProcessSerialNumber* psn, std::uint32_t window, std::uint32_t) {
                // A null serial number is logged with pid 0 before it is refused.
                const auto pid = psn ? static_cast<ProcessID>(psn->lowLongOfPSN) : 0;
                desktop->log_.record("_SLPSSetFrontProcessWithOptions", pid);
                if (!psn)
                    return paramErr;
                {
                    std::lock_guard lock(desktop->mutex_);
                    if (!desktop->findApp(pid))
                        return procNotFound;
                    auto target = desktop->findWindow(window);
                    if (target && target->pid == pid)
                        desktop->focusLocked(window);
                    else
                        desktop->activateLocked(pid);
                }
                // Called once the block above has released the desktop's lock.
                desktop->flush();
                return std::int32_t{0};
            });
    if (name == "SLPSPostEventRecordTo")
        return pf::SLPSPostEventRecordTo([this, desktop](const pf::ProcessSerialNumber* psn,
                                                         const std::vector<std::uint8_t>& record) {
            const auto pid = psn ? static_cast<ProcessID>(psn->lowLongOfPSN) : 0;
            desktop->log_.record("SLPSPostEventRecordTo", pid);
            {
                // Stored before the checks, so postedEventRecords also holds records that were
                // answered with an error.
                std::lock_guard lock(mutex_);
                postedEventRecords_.push_back(record);
            }
            if (!psn)
                return paramErr;
            std::lock_guard lock(desktop->mutex_);
            return desktop->findApp(pid) ? std::int32_t{0} : procNotFound;
        });
    return {};
}

} // namespace ferrow::platform::simulated
