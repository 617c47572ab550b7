#pragma once

#include "Models/AppPair.h"
#include "Models/EnumStrings.h"

#include <cstdint>
#include <string>

namespace ferrow {

enum class SuggestionReason { usuallyNext, oftenNext, oftenAtThisHour };

template <> struct EnumStrings<SuggestionReason> {
    static constexpr std::array<std::pair<SuggestionReason, std::string_view>, 3> table{{
        {SuggestionReason::usuallyNext, "usuallyNext"},
        {SuggestionReason::oftenNext, "oftenNext"},
        {SuggestionReason::oftenAtThisHour, "oftenAtThisHour"},
    }};
};

// The explanation shown beside a suggested item, given the name of the app being left.
std::string longReason(SuggestionReason reason, const std::string& afterAppName);

// One next-app suggestion of the habit model.
struct Suggestion {
    std::string bundleID;
    double probability = 0;
    double score = 0;
    SuggestionReason reason = SuggestionReason::usuallyNext;
    friend bool operator==(const Suggestion&, const Suggestion&) = default;
};

// A learned app-to-app habit shown in the learning pane; identified by its pair.
struct LearnedHabit {
    AppPair pair;
    double probability = 0;
    const AppPair& id() const { return pair; }
    friend bool operator==(const LearnedHabit&, const LearnedHabit&) = default;
};

// A rule that learning proposes; identified by its pair.
struct SuggestedRule {
    AppPair pair;
    std::int64_t timesOutOfTen = 0;
    const AppPair& id() const { return pair; }
    friend bool operator==(const SuggestedRule&, const SuggestedRule&) = default;
};

} // namespace ferrow
