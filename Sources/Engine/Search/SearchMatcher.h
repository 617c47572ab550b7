#pragma once

#include "Engine/Search/SearchMatch.h"
#include "Models/SwitcherLayout.h"

#include <optional>
#include <string_view>
#include <vector>

namespace ferrow {

// Type-to-search. Every term of the query must occur in an item's title, app name or host,
// ignoring case and diacritics; hits at a word start and hits in the title cost less, and the
// cheapest items come first, equal costs in candidate order.
namespace SearchMatcher {

std::vector<SearchMatch> matches(std::string_view query, const std::vector<SwitcherItem>& in);
// The same, moving the items out of candidates that are not needed afterwards.
std::vector<SearchMatch> matches(std::string_view query, std::vector<SwitcherItem>&& in);

// One item's summed cost and merged title ranges, as matches() ranks it; none when a term misses.
struct Evaluation {
    int rank = 0;
    std::vector<TextRange> titleRanges;
    friend bool operator==(const Evaluation&, const Evaluation&) = default;
};
std::optional<Evaluation> evaluate(std::string_view query, const SwitcherItem& item);

// One "Results" lane holding the matches' items, best first.
SwitcherLayout layout(const std::vector<SearchMatch>& matches);

} // namespace SearchMatcher

} // namespace ferrow
