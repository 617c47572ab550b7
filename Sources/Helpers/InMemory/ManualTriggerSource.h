#pragma once

#include "Protocols/TriggerSource.h"

namespace ferrow {

// Every shortcut counts as registered; a press is simulated by calling onTrigger() with a
// switcher's id. Main thread only.
class ManualTriggerSource final : public TriggerSource {
public:
    const Handler& onTrigger() const override { return onTrigger_; }
    void setOnTrigger(Handler handler) override { onTrigger_ = std::move(handler); }
    std::set<platform::UUID> registerSwitchers(const std::vector<SwitcherConfig>&) override {
        return {};
    }

private:
    Handler onTrigger_;
};

} // namespace ferrow
