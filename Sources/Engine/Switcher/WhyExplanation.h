#pragma once

#include "Models/AppRef.h"

#include <optional>
#include <string>

namespace ferrow {

// Why a suggested item stands in the likely-next lane: how often the user went from `from` to
// `suggested`. A plain value; two are equal when both apps and the probability are equal.
struct WhyExplanation {
    AppRef from;
    AppRef suggested;
    // 0 to 1.
    double probability = 0;

    // Clamps the probability into 0 to 1; none for a probability that is not a number, which
    // would show a meaningless card.
    static std::optional<WhyExplanation> make(AppRef from, AppRef suggested, double probability);

    // The probability in tenths, rounded half away from zero, never below 1 nor above 10.
    int timesOutOfTen() const;
    // "From Mail, you went to Safari about 7 times out of 10." Names are used as they are.
    std::string sentence() const;

    friend bool operator==(const WhyExplanation&, const WhyExplanation&) = default;
};

} // namespace ferrow
