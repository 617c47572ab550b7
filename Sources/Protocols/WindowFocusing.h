#pragma once

#include "Models/Identifiers.h"

namespace ferrow {

// Brings a chosen window, or an app, to the front. Both return at once; the outcome shows in the
// window events that follow.
class WindowFocusing {
public:
    virtual ~WindowFocusing() = default;
    virtual void focus(WindowNumber window, ProcessID pid, bool onlyThisWindow) = 0;
    virtual void activate(ProcessID pid) = 0;
};

} // namespace ferrow
