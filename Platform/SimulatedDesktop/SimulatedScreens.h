#pragma once

#include "Screens/Screens.h"

namespace ferrow::platform::simulated {

class SimulatedDesktop;

// One screen per display, main first.
class SimulatedScreens final : public screens::Screens {
public:
    explicit SimulatedScreens(SimulatedDesktop& desktop) : desktop_(desktop) {}
    std::vector<screens::Screen> screens() const override;

private:
    SimulatedDesktop& desktop_;
};

} // namespace ferrow::platform::simulated
