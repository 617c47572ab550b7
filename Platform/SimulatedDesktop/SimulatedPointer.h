#pragma once

#include "Pointer/Pointer.h"

#include <mutex>
#include <optional>

namespace ferrow::platform::simulated {

class SimulatedDesktop;

// The pointer rests at the centre of the main display until a test moves it.
class SimulatedPointer final : public pointer::Pointer {
public:
    explicit SimulatedPointer(const SimulatedDesktop& desktop) : desktop_(desktop) {}

    cf::Point mouseLocation() const override;
    void moveTo(cf::Point location);

private:
    const SimulatedDesktop& desktop_;
    mutable std::mutex mutex_;
    std::optional<cf::Point> location_;
};

} // namespace ferrow::platform::simulated
