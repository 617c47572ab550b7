#pragma once

#include "EventTap/EventTap.h"

namespace ferrow::platform::simulated {

class SimulatedKeyboard;

// The event taps of the simulated keyboard; each call is logged under the platform function's
// name. Every location is the same one keyboard. A tap cannot be made while the process is not
// trusted for Accessibility, nor while creation is made to fail. Taps are ordered by placement:
// one inserted at the head goes before the taps made earlier, one appended after them.
class SimulatedEventTap final : public eventtap::EventTap {
public:
    explicit SimulatedEventTap(SimulatedKeyboard& keyboard) : keyboard_(keyboard) {}

    std::optional<eventtap::CFMachPortRef>
    tapCreate(eventtap::CGEventTapLocation location, eventtap::CGEventTapPlacement placement,
              eventtap::CGEventTapOptions options, eventtap::CGEventMask eventsOfInterest,
              eventtap::CGEventTapCallBack callback, void* userInfo) override;
    std::shared_ptr<RunLoopSource> machPortCreateRunLoopSource(eventtap::CFMachPortRef port,
                                                               std::int64_t order) override;
    void tapEnable(eventtap::CFMachPortRef tap, bool enable) override;
    bool tapIsEnabled(eventtap::CFMachPortRef tap) const override;
    void machPortInvalidate(eventtap::CFMachPortRef port) override;
    eventtap::CGEventFlags
    eventSourceFlagsState(eventtap::CGEventSourceStateID state) const override;

private:
    SimulatedKeyboard& keyboard_;
};

} // namespace ferrow::platform::simulated
