#pragma once

#include "Models/SwitcherLayout.h"

#include <cstddef>
#include <vector>

namespace ferrow {

// A stretch of text in UTF-16 code units, end exclusive: the units Qt's text layout formats.
struct TextRange {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

struct SearchMatch {
    SwitcherItem item;
    // Where the query hit the title: sorted by start and without overlaps.
    std::vector<TextRange> titleRanges;
    friend bool operator==(const SearchMatch&, const SearchMatch&) = default;
};

} // namespace ferrow
