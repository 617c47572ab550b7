#pragma once

#include "Protocols/HabitStoring.h"

#include <mutex>
#include <optional>

namespace ferrow {

// Keeps the last saved habits in memory; saving never fails. Any thread.
class InMemoryHabitStore final : public HabitStoring {
public:
    explicit InMemoryHabitStore(std::optional<HabitData> data = std::nullopt)
        : data_(std::move(data)) {}

    // What was saved last; nothing after erase().
    StoredHabits load() override {
        std::lock_guard guard(lock_);
        return {data_, false};
    }
    std::error_code save(const HabitData& data) override {
        std::lock_guard guard(lock_);
        data_ = data;
        return {};
    }
    void erase() override {
        std::lock_guard guard(lock_);
        data_.reset();
    }

private:
    mutable std::mutex lock_;
    std::optional<HabitData> data_;
};

} // namespace ferrow
