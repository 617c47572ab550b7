#pragma once

#include "Models/SwitcherLayout.h"

namespace ferrow {

// The report of one switch.
struct SwitchOutcome {
    SwitcherItem item;
    // The panel was visible and offered at least one likely-next suggestion.
    bool shownSuggestions = false;
    // The item came from the likely-next lane.
    bool choseSuggestion = false;

    friend bool operator==(const SwitchOutcome&, const SwitchOutcome&) = default;
};

} // namespace ferrow
