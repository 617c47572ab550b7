#pragma once

#include "Foundation/Calendar.h"
#include "Models/HabitData.h"
#include "Models/WeekAccuracy.h"

#include <cstdint>

// How often suggestions were right, one sample per day, and the week of rest that follows
// when they were often wrong. Pure functions over a habit record.
namespace ferrow::AccuracyMonitor {

// Whole calendar days from 1 January 1970 to the date's day, in the calendar's time zone.
std::int64_t day(Date date, const platform::Calendar& calendar);

// Today and the six days before it.
WeekAccuracy week(const HabitData& data, Date now, const platform::Calendar& calendar);

bool isResting(const HabitData& data);

// A hit counts only together with shown suggestions. Keeps the last 30 days, sorted by day.
HabitData recording(bool shown, bool hit, Date at, HabitData data,
                    const platform::Calendar& calendar);

// Starts a rest after 20 or more shown switches in the week that were right less than half the
// time; ends it after seven days (emptying the samples), or at once when `enabled` is off.
HabitData updatingRest(HabitData data, Date now, bool enabled, const platform::Calendar& calendar);

} // namespace ferrow::AccuracyMonitor
