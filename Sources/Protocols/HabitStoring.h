#pragma once

#include "Models/HabitData.h"

#include <optional>
#include <system_error>

namespace ferrow {

// What `HabitStoring::load` found.
struct StoredHabits {
    // Nothing when nothing usable is stored.
    std::optional<HabitData> data;
    // Something is stored but could not be read (permissions, an I/O error, a folder in the
    // file's place): whoever loaded must never overwrite it.
    bool unreadable = false;
    friend bool operator==(const StoredHabits&, const StoredHabits&) = default;
};

// Keeps the learned habits between runs.
class HabitStoring {
public:
    virtual ~HabitStoring() = default;
    // Never fails.
    virtual StoredHabits load() = 0;
    virtual std::error_code save(const HabitData& data) = 0;
    // Never fails.
    virtual void erase() = 0;
};

} // namespace ferrow
