#pragma once

#include "Pointer/Pointer.h"
#include "Protocols/SystemStateReading.h"
#include "Screens/Screens.h"
#include "WindowServer/WindowServer.h"

namespace ferrow {

// The display under the mouse pointer: the first screen, in the platform's order, whose frame
// contains it.
class SystemPointer final : public PointerLocating {
public:
    SystemPointer(const platform::pointer::Pointer& pointer,
                  const platform::screens::Screens& screens,
                  const platform::cg::WindowServer& windowServer)
        : pointer_(pointer), screens_(screens), windowServer_(windowServer) {}

    std::optional<DisplayID> pointerDisplayID() const override;

private:
    std::optional<DisplayID> displayUUID(const platform::screens::Screen& screen) const;

    const platform::pointer::Pointer& pointer_;
    const platform::screens::Screens& screens_;
    const platform::cg::WindowServer& windowServer_;
};

} // namespace ferrow
