#pragma once

#include "Protocols/HabitStoring.h"
#include "Protocols/SettingsReading.h"
#include "Tests/Support/FakeSettings.h"

#include <functional>
#include <mutex>
#include <vector>

namespace ferrow::testing {

// Keeps what was saved; can be told to fail. The learning service calls it under its lock.
class FakeHabitStore final : public HabitStoring {
public:
    StoredHabits stored;
    bool failing = false;
    int saveAttempts = 0;
    int erases = 0;
    std::vector<HabitData> saves;

    StoredHabits load() override { return stored; }
    std::error_code save(const HabitData& data) override {
        ++saveAttempts;
        if (failing)
            return std::make_error_code(std::errc::io_error);
        saves.push_back(data);
        return {};
    }
    void erase() override { ++erases; }
};

} // namespace ferrow::testing
