/*
 * Keeps window elements and their owners in one map under one mutex. Lookups return copies, so a
 * result stays usable after another thread replaces or removes the entry, though it may then be
 * out of date.
 */
#include "Helpers/System/AXElementStore.h"

namespace ferrow {

void AXElementStore::setOnNewWindow(OnNewWindow handler) {
    std::lock_guard lock(mutex_);
    onNewWindow_ = std::move(handler);
}

std::optional<platform::ax::AXUIElement> AXElementStore::element(WindowNumber window) const {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(window);
    if (found == entries_.end())
        return std::nullopt;
    return found->second.element;
}

void AXElementStore::store(const platform::ax::AXUIElement& element, WindowNumber window,
                           ProcessID pid) {
    OnNewWindow handler;
    {
        std::lock_guard lock(mutex_);
        // A known number gets its element and owner replaced without a call to the handler; only a
        // new key counts as a new window.
        auto [entry, inserted] = entries_.insert_or_assign(window, Entry{element, pid});
        if (inserted)
            handler = onNewWindow_;
    }
    // Runs on a copy taken under the lock, so the handler may call back into the store without a
    // deadlock.
    if (handler)
        handler(window, pid, element);
}

void AXElementStore::remove(WindowNumber window) {
    std::lock_guard lock(mutex_);
    entries_.erase(window);
}

std::vector<AXElementStore::OwnedWindow> AXElementStore::windows(ProcessID pid) const {
    std::lock_guard lock(mutex_);
    std::vector<OwnedWindow> owned;
    // The map is keyed by window, so finding by owner walks all of it; results come in ascending
    // window number.
    for (const auto& [window, entry] : entries_)
        if (entry.pid == pid)
            owned.push_back({window, entry.element});
    return owned;
}

std::optional<WindowNumber>
AXElementStore::window(const platform::ax::AXUIElement& matching) const {
    std::lock_guard lock(mutex_);
    // Elements are compared by equality, and the lowest window number wins if several match.
    for (const auto& [window, entry] : entries_)
        if (entry.element == matching)
            return window;
    return std::nullopt;
}

} // namespace ferrow
