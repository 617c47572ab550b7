#pragma once

#include "Models/HabitData.h"

#include <map>
#include <optional>
#include <string>

namespace ferrow::HabitModel {

// One from-app's row with its total, computed once for every target's probability.
struct Evidence {
    const std::map<std::string, double>* row;
    double total;

    double probability(const std::string& to) const;
    // For a target's count already at hand.
    double probabilityOfCount(double count) const;
};

// Nothing when the app's total is below the minimum evidence (or is no finite number).
std::optional<Evidence> evidence(const std::string& from, const HabitData& data);

} // namespace ferrow::HabitModel
