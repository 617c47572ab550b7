#pragma once

#include "Foundation/Calendar.h"
#include "Models/AppRule.h"
#include "Models/HabitData.h"
#include "Models/Suggestion.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The arithmetic of learning: pure functions over a habit record. Each returns a new value and
// the caller replaces its copy; none reads a clock, keeps state or does input and output.
// Records are taken by value so that a caller can move its copy in and avoid a second one.
namespace ferrow::HabitModel {

// The total decayed count from an app needed before anything is said about it.
inline constexpr double minimumEvidence = 4.499999999;

// The three-hour slot of an hour of the day: 0 for 00:00-02:59 ... 7 for 21:00-23:59.
int hourSlot(int hour);

double total(const std::string& from, const HabitData& data);

// Smoothed: (count + 0.5) / (total + 0.5 x targets seen); nothing below the minimum evidence.
std::optional<double> probability(const std::string& from, const std::string& to,
                                  const HabitData& data);

// Every unblocked pair at or above the threshold: highest probability first, then by from-app
// and to-app in ascending order.
std::vector<LearnedHabit> strongPairs(const HabitData& data, double threshold);

std::vector<LearnedHabit> learnedHabits(const HabitData& data, std::int64_t limit);
// Every learned habit of `data`, ranked as learnedHabits ranks them, from `ranked`, every one
// of them worked out before only the row of `from` changed: the other apps' pairs keep their
// places, so only that row is read.
std::vector<LearnedHabit> reranked(std::vector<LearnedHabit> ranked, const std::string& from,
                                   const HabitData& data);

// Pairs of 0.6 or more that no existing rule (enabled or not) already lists as next.
std::vector<SuggestedRule> suggestedRules(const HabitData& data,
                                          const std::vector<AppRule>& existing);

// Every count halves in 14 days; counts that fall below 0.01 are dropped.
HabitData decayed(HabitData data, Date now);

HabitData recording(const SwitchEvent& event, HabitData data, const platform::Calendar& calendar);

HabitData blocking(const AppPair& pair, HabitData data);

HabitData forgetting(const AppPair& pair, HabitData data);

// Every unblocked app seen after `from`, best first, with the reason it is suggested.
std::vector<Suggestion> ranked(const std::string& from, Date at, const HabitData& data,
                               bool useTimeOfDay, const platform::Calendar& calendar);

// At most `limit` suggestions, kept stable for an hour per from-app in `data.sitting`.
std::vector<Suggestion> suggestions(const std::string& from, Date at, HabitData& data,
                                    bool useTimeOfDay, const platform::Calendar& calendar,
                                    std::int64_t limit);

} // namespace ferrow::HabitModel
