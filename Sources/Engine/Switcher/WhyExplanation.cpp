#include "Engine/Switcher/WhyExplanation.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ferrow {

std::optional<WhyExplanation> WhyExplanation::make(AppRef from, AppRef suggested,
                                                   double probability) {
    if (std::isnan(probability))
        return std::nullopt;
    return WhyExplanation{std::move(from), std::move(suggested), std::clamp(probability, 0.0, 1.0)};
}

int WhyExplanation::timesOutOfTen() const {
    // std::round rounds halves away from zero; the clamp also keeps a stray value in range.
    const double tenths = std::round(probability * 10);
    if (!(tenths >= 1))
        return 1;
    return tenths > 10 ? 10 : static_cast<int>(tenths);
}

std::string WhyExplanation::sentence() const {
    return "From " + from.name + ", you went to " + suggested.name + " about " +
           std::to_string(timesOutOfTen()) + " times out of 10.";
}

} // namespace ferrow
