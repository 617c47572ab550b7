#pragma once

namespace ferrow {

// A guard process that turns the system switcher back on when this process ends.
class SwitcherGuarding {
public:
    virtual ~SwitcherGuarding() = default;
    // True when a guard runs afterwards.
    virtual bool start() = 0;
    virtual bool isRunning() const = 0;
    virtual void stop() = 0;
};

} // namespace ferrow
