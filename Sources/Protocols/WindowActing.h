#pragma once

#include "Models/Identifiers.h"
#include "Models/WindowAction.h"

namespace ferrow {

// Closes or minimises a window, hides or quits its app; returns at once. The window number is
// not needed for the two app actions (callers may pass 0).
class WindowActing {
public:
    virtual ~WindowActing() = default;
    virtual void perform(WindowAction action, WindowNumber window, ProcessID pid) = 0;
};

} // namespace ferrow
