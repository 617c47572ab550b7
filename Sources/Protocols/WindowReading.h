#pragma once

#include "Models/Identifiers.h"
#include "Models/ReadWindow.h"

#include <optional>
#include <string>
#include <vector>

namespace ferrow {

// Per-application reading of windows through Accessibility.
class WindowReading {
public:
    virtual ~WindowReading() = default;
    // Absent: the application cannot be read now and is to be tried again later; empty: it was
    // read and has no windows.
    virtual std::optional<std::vector<ReadWindow>> windows(ProcessID pid) = 0;
    // Safe to call off the main thread.
    virtual std::vector<ReadWindow> windowsOnOtherSpaces(ProcessID pid) = 0;
    virtual std::optional<std::string> title(WindowNumber window) = 0;
    virtual std::optional<WindowNumber> focusedWindow(ProcessID pid) = 0;
    virtual void forget(WindowNumber window) = 0;
};

} // namespace ferrow
