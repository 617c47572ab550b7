#pragma once

#include <cstdint>
#include <string>

namespace ferrow {

// How the system names windows, processes, Spaces and displays everywhere.
using WindowNumber = std::uint32_t;
using ProcessID = std::int32_t;
using SpaceID = std::uint64_t;
// The text form of the display's UUID.
using DisplayID = std::string;

} // namespace ferrow
