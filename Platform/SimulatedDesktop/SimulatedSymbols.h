#pragma once

#include "PrivateFunctions/PrivateFunctions.h"

#include <mutex>
#include <set>
#include <string>

namespace ferrow::platform::simulated {

class SimulatedDesktop;

// Answers the desktop's own implementations of the private functions, by name; each look-up is
// logged as "dlsym". The functions refer to the desktop and must not outlive it.
class SimulatedSymbols final : public privatefunctions::SymbolResolver {
public:
    explicit SimulatedSymbols(SimulatedDesktop& desktop) : desktop_(desktop) {}

    std::any lookup(std::string_view name) const override;

    // A system on which no loaded image exports the name.
    void makeMissing(std::string name);
    void makeAllMissing();

private:
    std::any function(std::string_view name) const;

    SimulatedDesktop& desktop_;
    mutable std::mutex mutex_;
    std::set<std::string, std::less<>> missing_;
    bool allMissing_ = false;
};

} // namespace ferrow::platform::simulated
