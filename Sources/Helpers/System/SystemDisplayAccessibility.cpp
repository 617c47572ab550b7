/*
 * Answers each query by asking the platform's display options directly, keeping no copy that could
 * go stale.
 */
#include "Helpers/System/SystemDisplayAccessibility.h"

namespace ferrow {

bool SystemDisplayAccessibility::reduceMotion() const {
    return options_.accessibilityDisplayShouldReduceMotion();
}

bool SystemDisplayAccessibility::increaseContrast() const {
    return options_.accessibilityDisplayShouldIncreaseContrast();
}

} // namespace ferrow
