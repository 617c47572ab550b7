/*
 * Scores the apps that have followed a given one and picks a few to show, keeping that pick steady
 * for a while. Each target in the app's row gets a score from its probability, its overall use
 * and, if wanted, its share at this time of day. `suggestions` ranks afresh at each call, then
 * either looks up the stored pick in that ranking or makes a new one in which earlier picks have
 * an advantage. The stored pick in `data.sitting` is the one part of the record changed here.
 */
#include "Engine/Learning/HabitEvidence.h"
#include "Engine/Learning/HabitModel.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

namespace ferrow::HabitModel {

namespace {

constexpr double probabilityWeight = 4;
// With ordinary counts, probability adds up to 4 to a score, use up to 1 and the hour up to 0.5,
// so the time of day settles close calls rather than overturning a clear habit.
constexpr double hourShareWeight = 0.5;
constexpr double usuallyNextProbability = 0.599999999;
constexpr double sittingSeconds = 3600;
// The same bound as for learned habits: 0.3 less a tolerance of 1e-9.
constexpr double minimumPickedProbability = 0.29999999899999996;
// A newcomer must beat the weakest pick by more than 15 percent, so small changes in score do not
// reshuffle the list.
constexpr double replacementFactor = 1.15;

// One candidate of the ranking; the identifier lives in the record's row.
struct Part {
    // Valid while the row is unchanged; `ranked` copies the string before `suggestions` edits the
    // record.
    const std::string* bundleID;
    double probability;
    // The score without the hour's part, kept to tell whether the time of day moved the app up.
    double base;
    double score;
};

std::set<std::string> blockedTargets(const std::string& from, const HabitData& data) {
    std::set<std::string> targets;
    for (const auto& pair : data.blocked)
        if (pair.from == from)
            targets.insert(pair.to);
    return targets;
}

// Taken over the whole record and not just the row's targets, so a use share means the same for
// each from-app.
double largestUse(const HabitData& data) {
    double largest = 0;
    for (const auto& entry : data.appUse)
        largest = std::max(largest, entry.second);
    return largest;
}

// Looks keys up in ascending order, each search going on from where the last one stopped: a row
// and the use tables are sorted alike, so one pass serves the whole row.
template <typename Map> class SortedCursor {
public:
    explicit SortedCursor(const Map& map) : next_(map.begin()), end_(map.end()) {}

    // Keys must come in ascending order, as an earlier key asked for after a later one is no
    // longer found. A match is not stepped over, and keys may be left out.
    const typename Map::mapped_type* find(const std::string& key) {
        while (next_ != end_ && next_->first < key)
            ++next_;
        return next_ != end_ && next_->first == key ? &next_->second : nullptr;
    }

private:
    typename Map::const_iterator next_;
    typename Map::const_iterator end_;
};

// With 6 of 10 counts in the slot, the share is 0.5 x 6 / 10 = 0.3. No slot, no list, a list too
// short or one without counts adds nothing.
double hourShare(const std::vector<double>* hours, std::optional<int> slot) {
    if (!slot || !hours || std::size_t(*slot) >= hours->size())
        return 0;
    double sum = std::accumulate(hours->begin(), hours->end(), 0.0);
    if (!(sum > 0))
        return 0;
    return hourShareWeight * (*hours)[std::size_t(*slot)] / sum;
}

std::vector<Part> candidates(const std::string& from, Date at, const HabitData& data,
                             bool useTimeOfDay, const platform::Calendar& calendar) {
    auto found = evidence(from, data);
    if (!found)
        return {};
    auto blocked = blockedTargets(from, data);
    double maxUse = largestUse(data);
    std::optional<int> slot;
    if (useTimeOfDay)
        slot = hourSlot(calendar.hour(at));
    SortedCursor useOf(data.appUse);
    SortedCursor hoursOf(data.hourUse);
    std::vector<Part> parts;
    // The map yields its targets in ascending order, which both cursors depend on.
    for (const auto& [to, count] : *found->row) {
        if (blocked.contains(to))
            continue;
        double p = found->probabilityOfCount(count);
        const double* use = useOf.find(to);
        double useShare = maxUse > 0 && use ? *use / maxUse : 0;
        // A probability of 0.72 and half the largest use give 4 x 0.72 + 0.5 = 3.38; an hour share
        // of 0.3 lifts the score to 3.68.
        double base = probabilityWeight * p + useShare;
        double score = base + hourShare(hoursOf.find(to), slot);
        // Weights from an edited file may overflow; such a candidate cannot be ordered.
        if (!std::isfinite(score))
            continue;
        parts.push_back({&to, p, base, score});
    }
    return parts;
}

// Returns positions in `parts`, best first, with ties settled by identifier. The keys must be
// numbers, or the comparison would not be a valid ordering; `candidates` has dropped the others.
template <typename Key> std::vector<std::size_t> order(const std::vector<Part>& parts, Key key) {
    std::vector<std::size_t> indices(parts.size());
    std::iota(indices.begin(), indices.end(), 0);
    std::sort(indices.begin(), indices.end(), [&](std::size_t a, std::size_t b) {
        double keyA = key(parts[a]);
        double keyB = key(parts[b]);
        if (keyA != keyB)
            return keyA > keyB;
        return *parts[a].bundleID < *parts[b].bundleID;
    });
    return indices;
}

// Positions count from 0 for the best. An app third by base but first by score owes its rise to
// the hour. Without the time of day both orders are the same, so that reason does not occur.
SuggestionReason reason(const Part& part, std::size_t byScore, std::size_t byBase) {
    if (part.probability >= usuallyNextProbability)
        return SuggestionReason::usuallyNext;
    if (byScore < byBase)
        return SuggestionReason::oftenAtThisHour;
    return SuggestionReason::oftenNext;
}

const Suggestion* findByID(const std::vector<Suggestion>& list, const std::string& bundleID) {
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const Suggestion& s) { return s.bundleID == bundleID; });
    return found == list.end() ? nullptr : &*found;
}

// Keeps the order of the stored pick but takes the figures from the new ranking. An app no longer
// in the ranking, such as one blocked since, is left out, and its place is not filled.
std::vector<Suggestion> reused(const SittingSuggestions& sitting,
                               const std::vector<Suggestion>& ranking) {
    std::vector<Suggestion> result;
    for (const auto& id : sitting.bundleIDs) {
        // An edited file may repeat an id; an app is suggested once.
        if (findByID(result, id))
            continue;
        if (const auto* entry = findByID(ranking, id))
            result.push_back(*entry);
    }
    return result;
}

std::vector<Suggestion> picked(const std::vector<Suggestion>& ranking,
                               const std::vector<std::string>& previous, std::size_t limit) {
    std::vector<Suggestion> candidates;
    std::copy_if(ranking.begin(), ranking.end(), std::back_inserter(candidates),
                 [](const Suggestion& s) { return s.probability >= minimumPickedProbability; });
    std::vector<Suggestion> kept;
    // Earlier picks that are still good enough keep their places with today's figures.
    for (std::size_t i = 0; i < std::min(limit, previous.size()); ++i) {
        const auto* candidate = findByID(candidates, previous[i]);
        if (candidate && !findByID(kept, candidate->bundleID))
            kept.push_back(*candidate);
    }
    // With no places, `kept` is empty and the search for the weakest below would have nothing to
    // point at.
    if (limit == 0)
        return kept;
    for (const auto& candidate : candidates) {
        if (findByID(kept, candidate.bundleID))
            continue;
        if (kept.size() < limit) {
            kept.push_back(candidate);
            continue;
        }
        // Looked up anew each time: earlier picks come first whatever their score, so the last
        // place need not be the weakest.
        auto weakest = std::min_element(
            kept.begin(), kept.end(),
            [](const Suggestion& a, const Suggestion& b) { return a.score < b.score; });
        // With the weakest at 2.0 a newcomer needs more than 2.3. Candidates come in falling order
        // of score, so once one fails the later ones would too. A winner takes over the weakest
        // one's place in the list.
        if (!(candidate.score > weakest->score * replacementFactor))
            break;
        *weakest = candidate;
    }
    return kept;
}

} // namespace

std::vector<Suggestion> ranked(const std::string& from, Date at, const HabitData& data,
                               bool useTimeOfDay, const platform::Calendar& calendar) {
    auto parts = candidates(from, at, data, useTimeOfDay, calendar);
    auto byScore = order(parts, [](const Part& part) { return part.score; });
    auto byBase = order(parts, [](const Part& part) { return part.base; });
    // The inverse of `byBase`: if that is {2, 0, 1}, this becomes {1, 2, 0}, the base rank of each
    // part.
    std::vector<std::size_t> basePosition(parts.size());
    for (std::size_t j = 0; j < byBase.size(); ++j)
        basePosition[byBase[j]] = j;
    std::vector<Suggestion> result;
    result.reserve(parts.size());
    for (std::size_t i = 0; i < byScore.size(); ++i) {
        const Part& part = parts[byScore[i]];
        result.push_back({*part.bundleID, part.probability, part.score,
                          reason(part, i, basePosition[byScore[i]])});
    }
    return result;
}

std::vector<Suggestion> suggestions(const std::string& from, Date at, HabitData& data,
                                    bool useTimeOfDay, const platform::Calendar& calendar,
                                    std::int64_t limit) {
    auto ranking = ranked(from, at, data, useTimeOfDay, calendar);
    auto sitting = data.sitting.find(from);
    // A pick computed "in the future" (the clock went back) still counts as recent.
    if (sitting != data.sitting.end() &&
        at.secondsSince(sitting->second.computedAt) < sittingSeconds) {
        // The stored time is not renewed, so the hour runs from the pick itself and not from the
        // last question.
        return reused(sitting->second, ranking);
    }
    std::vector<std::string> previous;
    if (sitting != data.sitting.end())
        previous = sitting->second.bundleIDs;
    // Once the hour is over the old picks still go in as favourites. A negative limit counts as
    // zero.
    auto kept = picked(ranking, previous, std::size_t(std::max<std::int64_t>(limit, 0)));
    if (kept.empty()) {
        // An empty pick is not stored, so the next call tries again instead of giving nothing for
        // an hour.
        if (sitting != data.sitting.end())
            data.sitting.erase(sitting);
        return kept;
    }
    SittingSuggestions entry{at, {}};
    for (const auto& suggestion : kept)
        entry.bundleIDs.push_back(suggestion.bundleID);
    data.sitting[from] = std::move(entry);
    return kept;
}

} // namespace ferrow::HabitModel
