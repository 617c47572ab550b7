/*
 * Defaults held in memory that count each setObject call before passing it on, so a test can tell
 * whether anything was written.
 */
#pragma once

#include "Foundation/UserDefaults.h"

#include <string>
#include <utility>

namespace ferrow::testing {

// Counts what reaches the stored defaults.
class CountingUserDefaults final : public platform::InMemoryUserDefaults {
public:
    int writes = 0;
    void setObject(const std::string& key, platform::DefaultsValue value) override {
        ++writes;
        InMemoryUserDefaults::setObject(key, std::move(value));
    }
};

} // namespace ferrow::testing
