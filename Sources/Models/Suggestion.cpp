/*
 * Builds the text for a suggestion reason; the reason about the hour ignores the app name.
 */
#include "Models/Suggestion.h"

namespace ferrow {

std::string longReason(SuggestionReason reason, const std::string& afterAppName) {
    switch (reason) {
    case SuggestionReason::usuallyNext:
        return "Usually after " + afterAppName;
    case SuggestionReason::oftenNext:
        return "Often after " + afterAppName;
    case SuggestionReason::oftenAtThisHour:
        return "Often at this hour";
    }
    // Reached only by a value outside the enumerators.
    return {};
}

} // namespace ferrow
