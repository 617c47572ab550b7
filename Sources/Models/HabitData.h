#pragma once

#include "Foundation/Date.h"
#include "Models/AppPair.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferrow {

using platform::Date;

// The suggestion accuracy of one day.
struct AccuracySample {
    std::int64_t day = 0; // whole calendar days since 1 January 1970
    std::int64_t shown = 0;
    std::int64_t hits = 0;
    std::int64_t switches = 0;
    friend bool operator==(const AccuracySample&, const AccuracySample&) = default;
};

// The suggestion order kept for one from-app during the current sitting.
struct SittingSuggestions {
    Date computedAt;
    std::vector<std::string> bundleIDs;
    friend bool operator==(const SittingSuggestions&, const SittingSuggestions&) = default;
};

// One observed switch: `to` came to the front at `at`, leaving `from`. Never stored.
struct SwitchEvent {
    std::string from;
    std::string to;
    Date at;
    friend bool operator==(const SwitchEvent&, const SwitchEvent&) = default;
};

// Everything learned from the user's switching; bundle identifiers, numbers and dates only.
struct HabitData {
    std::int64_t version = 1;
    Date asOf;
    std::map<std::string, std::map<std::string, double>> transitions;
    std::map<std::string, double> appUse;
    std::map<std::string, std::vector<double>> hourUse;
    std::vector<AppPair> blocked;
    std::vector<AccuracySample> samples;
    std::optional<Date> restingSince;
    std::map<std::string, SittingSuggestions> sitting;

    static HabitData fresh(Date now);

    friend bool operator==(const HabitData&, const HabitData&) = default;
};

// The file form: one compact JSON object with every object's keys in ascending order and dates
// in UTC to whole seconds. Throws std::invalid_argument for a weight that is not finite or a
// date that cannot be written.
std::string encodeHabitData(const HabitData& data);

// Strict: nothing unless every required key is present with a value of the right type.
std::optional<HabitData> decodeHabitData(std::string_view bytes);

// The "version" of the file form when it is an integral number, whatever else the bytes hold: a
// newer version's file is known as such even where the strict reading above fails.
std::optional<std::int64_t> decodeHabitDataVersion(std::string_view bytes);

} // namespace ferrow
