#pragma once

#include "Protocols/TriggerSource.h"

#include <functional>
#include <string>
#include <vector>

namespace ferrow::testing {

// Records every registration as the list of ids handed over; the ids in `refused` fail, and
// those `refuses` answers true for at the moment of the registration.
class FakeTriggerSource final : public TriggerSource {
public:
    std::set<platform::UUID> refused;
    std::function<bool(const platform::UUID&)> refuses;
    std::vector<std::vector<platform::UUID>> registrations;
    std::vector<std::string>* journal = nullptr;

    const Handler& onTrigger() const override { return handler_; }
    void setOnTrigger(Handler handler) override { handler_ = std::move(handler); }

    std::set<platform::UUID>
    registerSwitchers(const std::vector<SwitcherConfig>& switchers) override {
        std::vector<platform::UUID> ids;
        std::set<platform::UUID> failed;
        for (const auto& switcher : switchers) {
            ids.push_back(switcher.id);
            if (switcher.shortcut &&
                (refused.contains(switcher.id) || (refuses && refuses(switcher.id))))
                failed.insert(switcher.id);
        }
        registrations.push_back(ids);
        if (journal)
            journal->push_back("register");
        return failed;
    }

    // The ids registered now; none before the first registration.
    std::vector<platform::UUID> registered() const {
        return registrations.empty() ? std::vector<platform::UUID>{} : registrations.back();
    }

private:
    Handler handler_;
};

} // namespace ferrow::testing
