#pragma once

#include "PrivateFunctions/PrivateFunctions.h"
#include "SimulatedDesktop/SymbolicHotKeyState.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ferrow::platform::simulated {

class SimulatedDesktop;

// Answers the desktop's own implementations of the private functions, by name; each look-up is
// logged as "dlsym". The functions refer to the desktop and must not outlive it.
//
// The symbolic hot keys live in the desktop, or, when the environment names a state file
// (SymbolicHotKeyState::environmentVariable) or a test gives one, in that file, where another
// process sees them.
class SimulatedSymbols final : public privatefunctions::SymbolResolver {
public:
    explicit SimulatedSymbols(SimulatedDesktop& desktop);

    std::any lookup(std::string_view name) const override;

    // A system on which no loaded image exports the name.
    void makeMissing(std::string name);
    void makeAllMissing();
    void keepSymbolicHotKeysIn(std::filesystem::path file);
    // The records given to SLPSPostEventRecordTo, in the order they were posted.
    std::vector<std::vector<std::uint8_t>> postedEventRecords() const;

private:
    std::any function(std::string_view name) const;
    std::int32_t setSymbolicHotKeyEnabled(std::int32_t hotKey, bool enabled) const;
    bool isSymbolicHotKeyEnabled(std::int32_t hotKey) const;

    SimulatedDesktop& desktop_;
    mutable std::mutex mutex_;
    std::set<std::string, std::less<>> missing_;
    bool allMissing_ = false;
    std::optional<SymbolicHotKeyState> hotKeyState_;
    mutable std::vector<std::vector<std::uint8_t>> postedEventRecords_;
};

} // namespace ferrow::platform::simulated
