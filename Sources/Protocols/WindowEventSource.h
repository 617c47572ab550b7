#pragma once

#include "Models/Identifiers.h"
#include "Models/RunningApp.h"
#include "Models/WindowEvent.h"

#include <functional>
#include <optional>
#include <vector>

namespace ferrow {

// Where the window registry learns of apps and windows changing; events arrive on the main
// thread.
class WindowEventSource {
public:
    using Handler = std::function<void(const WindowEvent&)>;

    virtual ~WindowEventSource() = default;
    virtual const Handler& onEvent() const = 0;
    virtual void setOnEvent(Handler handler) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual std::vector<RunningApp> runningApps() const = 0;
    virtual std::optional<ProcessID> frontmostPID() const = 0;
    virtual void watch(ProcessID pid) = 0;
};

} // namespace ferrow
