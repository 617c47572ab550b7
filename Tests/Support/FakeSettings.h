#pragma once

#include "Models/FerrowSettings.h"
#include "Protocols/SettingsReading.h"

#include <functional>
#include <mutex>

namespace ferrow::testing {

// Settings a test changes while services read them, possibly from other threads.
class FakeSettings final : public SettingsReading {
public:
    FerrowSettings current() const override {
        std::lock_guard lock(mutex_);
        return settings_;
    }
    void change(const std::function<void(FerrowSettings&)>& edit) {
        std::lock_guard lock(mutex_);
        edit(settings_);
    }

private:
    mutable std::mutex mutex_;
    FerrowSettings settings_;
};

// Settings a single-threaded test sets directly.
class StaticSettings final : public SettingsReading {
public:
    FerrowSettings value;
    FerrowSettings current() const override { return value; }
};

} // namespace ferrow::testing
