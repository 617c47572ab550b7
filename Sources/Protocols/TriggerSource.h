#pragma once

#include "Foundation/UUID.h"
#include "Models/SwitcherConfig.h"

#include <functional>
#include <set>
#include <vector>

namespace ferrow {

// System-wide hot keys for the switchers' shortcuts; a press is reported by the switcher's id.
class TriggerSource {
public:
    using Handler = std::function<void(const platform::UUID&)>;

    virtual ~TriggerSource() = default;
    virtual const Handler& onTrigger() const = 0;
    // Absent: presses are ignored.
    virtual void setOnTrigger(Handler handler) = 0;
    // Replaces every earlier registration; answers the ids whose shortcut could not be
    // registered.
    virtual std::set<platform::UUID> registerSwitchers(
        const std::vector<SwitcherConfig>& switchers) = 0;
};

} // namespace ferrow
