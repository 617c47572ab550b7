#pragma once

#include "Protocols/HabitStoring.h"

#include <filesystem>

namespace ferrow {

// The habits as one JSON file in the data folder; a file that does not decode is moved aside
// for inspection and counts as nothing stored. A newer version's file that does not decode
// stays where it is and loads as data holding only its version, which its loader protects.
class JSONHabitStore final : public HabitStoring {
public:
    static constexpr const char* fileName = "habits.json";
    static constexpr const char* unreadableFileName = "habits.unreadable.json";

    explicit JSONHabitStore(std::filesystem::path directory) : directory_(std::move(directory)) {}

    const std::filesystem::path& directory() const { return directory_; }

    StoredHabits load() override;
    std::error_code save(const HabitData& data) override;
    void erase() override;

private:
    std::filesystem::path directory_;
};

} // namespace ferrow
