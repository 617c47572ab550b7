#pragma once

#include <string>
#include <vector>

namespace palem {

// One hint of a key-hint bar: the keycaps, in order, and what they do.
struct KeyHint {
    std::vector<std::string> keys;
    std::string label;
    friend bool operator==(const KeyHint&, const KeyHint&) = default;
};

} // namespace palem
