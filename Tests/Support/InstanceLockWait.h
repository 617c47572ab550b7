#pragma once

#include <chrono>
#include <filesystem>

namespace ferrow::testing {

// Waits until another process (the application under test) holds the instance lock in the data
// folder, which it takes once it has started; answers whether it did within the time.
bool waitForInstanceLock(const std::filesystem::path& dataFolder,
                         std::chrono::milliseconds timeLimit = std::chrono::seconds(10));

} // namespace ferrow::testing
