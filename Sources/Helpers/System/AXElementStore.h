#pragma once

#include "Accessibility/AXUIElement.h"
#include "Models/Identifiers.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace ferrow {

// The process-wide table from window number to the window's accessibility element and owner
// process, shared by window reading, the window event source, focusing and window actions.
// Safe to use from any thread.
class AXElementStore {
public:
    using OnNewWindow =
        std::function<void(WindowNumber, ProcessID, const platform::ax::AXUIElement&)>;

    struct OwnedWindow {
        WindowNumber window = 0;
        platform::ax::AXUIElement element;
        friend bool operator==(const OwnedWindow&, const OwnedWindow&) = default;
    };

    // Called, on the storing thread and with no lock held, when a number is stored for the first
    // time (again after it was removed).
    void setOnNewWindow(OnNewWindow handler);

    std::optional<platform::ax::AXUIElement> element(WindowNumber window) const;
    void store(const platform::ax::AXUIElement& element, WindowNumber window, ProcessID pid);
    void remove(WindowNumber window);
    std::vector<OwnedWindow> windows(ProcessID pid) const;
    // The number of the first stored element equal to `element`.
    std::optional<WindowNumber> window(const platform::ax::AXUIElement& matching) const;

private:
    // One map for both element and owner, so they always have the same keys.
    struct Entry {
        platform::ax::AXUIElement element;
        ProcessID pid = 0;
    };

    mutable std::mutex mutex_;
    std::map<WindowNumber, Entry> entries_;
    OnNewWindow onNewWindow_;
};

} // namespace ferrow
