#include "Engine/Search/SearchMatcher.h"

#include "Engine/Search/FoldedText.h"

#include <algorithm>
#include <optional>
#include <type_traits>

namespace ferrow::SearchMatcher {

namespace {

constexpr int titleWordStart = 0;
constexpr int otherWordStart = 1;
constexpr int titleInsideWord = 2;
constexpr int otherInsideWord = 3;

// Sorted without the item, which is taken over only once the order is known.
struct Scored {
    int rank = 0;
    std::size_t index = 0;
    std::vector<TextRange> titleRanges;
};

// The candidate's three texts, each folded at most once and only when a term needs it. The
// buffers outlive the candidate, so folding thousands of items does not allocate each time.
struct Buffers {
    FoldedText title, appName, host;
};

class Candidate {
public:
    Candidate(const SwitcherItem& item, Buffers& buffers) : item_(item), buffers_(buffers) {
        buffers_.title.assign(item.title);
    }

    const FoldedText& title() const { return buffers_.title; }
    const FoldedText& appName() {
        if (!appNameFolded_)
            buffers_.appName.assign(item_.app.name);
        appNameFolded_ = true;
        return buffers_.appName;
    }
    const FoldedText& host() {
        if (!hostFolded_)
            buffers_.host.assign(item_.host.value_or(""));
        hostFolded_ = true;
        return buffers_.host;
    }

private:
    const SwitcherItem& item_;
    Buffers& buffers_;
    bool appNameFolded_ = false;
    bool hostFolded_ = false;
};

// Overlapping or touching ranges become one. There is one range per term, so a stable
// insertion sort in place beats a sort that allocates.
std::vector<TextRange> merged(std::vector<TextRange> ranges) {
    for (std::size_t i = 1; i < ranges.size(); ++i)
        for (std::size_t j = i; j > 0 && ranges[j].start < ranges[j - 1].start; --j)
            std::swap(ranges[j], ranges[j - 1]);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (kept > 0 && ranges[i].start <= ranges[kept - 1].end)
            ranges[kept - 1].end = std::max(ranges[kept - 1].end, ranges[i].end);
        else
            ranges[kept++] = ranges[i];
    }
    ranges.resize(kept);
    return ranges;
}

std::optional<Evaluation> evaluateTerms(const std::vector<std::u32string>& terms, Candidate& item) {
    Evaluation result;
    for (const auto& term : terms) {
        std::optional<int> cost;
        if (auto hit = item.title().find(term)) {
            cost = hit->startsWord ? titleWordStart : titleInsideWord;
            result.titleRanges.push_back(item.title().originalRange(*hit));
        }
        // Only a word start in the app name or host can beat a title hit inside a word.
        auto beatable = [&] { return !cost || *cost > otherWordStart; };
        auto consider = [&](const FoldedText& other) {
            auto hit = other.find(term);
            if (!hit)
                return;
            const int found = hit->startsWord ? otherWordStart : otherInsideWord;
            cost = std::min(cost.value_or(found), found);
        };
        if (beatable())
            consider(item.appName());
        if (beatable())
            consider(item.host());
        if (!cost)
            return std::nullopt;
        result.rank += *cost;
    }
    result.titleRanges = merged(std::move(result.titleRanges));
    return result;
}

// The surviving candidates best first; a query without terms keeps every candidate in order.
std::vector<Scored> ranked(std::string_view query, const std::vector<SwitcherItem>& in) {
    const auto terms = FoldedText::terms(query);
    std::vector<Scored> scored;
    if (terms.empty()) {
        for (std::size_t index = 0; index < in.size(); ++index)
            scored.push_back({0, index, {}});
        return scored;
    }
    Buffers buffers;
    for (std::size_t index = 0; index < in.size(); ++index) {
        Candidate candidate(in[index], buffers);
        auto evaluation = evaluateTerms(terms, candidate);
        if (!evaluation)
            continue;
        scored.push_back({evaluation->rank, index, std::move(evaluation->titleRanges)});
    }
    std::sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.index < b.index;
    });
    return scored;
}

// Copies the items out of candidates that stay, moves them out of candidates that go.
template <typename Items> std::vector<SearchMatch> collect(std::vector<Scored> scored, Items&& in) {
    std::vector<SearchMatch> result;
    result.reserve(scored.size());
    for (auto& entry : scored) {
        auto& item = in[entry.index];
        if constexpr (std::is_rvalue_reference_v<Items&&>)
            result.push_back({std::move(item), std::move(entry.titleRanges)});
        else
            result.push_back({item, std::move(entry.titleRanges)});
    }
    return result;
}

} // namespace

std::vector<SearchMatch> matches(std::string_view query, const std::vector<SwitcherItem>& in) {
    return collect(ranked(query, in), in);
}

std::vector<SearchMatch> matches(std::string_view query, std::vector<SwitcherItem>&& in) {
    return collect(ranked(query, in), std::move(in));
}

std::optional<Evaluation> evaluate(std::string_view query, const SwitcherItem& item) {
    Buffers buffers;
    Candidate candidate(item, buffers);
    return evaluateTerms(FoldedText::terms(query), candidate);
}

SwitcherLayout layout(const std::vector<SearchMatch>& matches) {
    LaneSection results{Lane::results, "Results", {}};
    results.items.reserve(matches.size());
    for (const auto& match : matches)
        results.items.push_back(match.item);
    SwitcherLayout layout;
    layout.sections.push_back(std::move(results));
    layout.mode = ArrangeMode::adaptive;
    return layout;
}

} // namespace ferrow::SearchMatcher
