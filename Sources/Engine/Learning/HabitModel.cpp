/*
 * Turns counted app switches into probabilities, ranked pairs and rule proposals, and works out
 * the record that follows a switch, a block, a forget or the passing of time. Ranking goes row by
 * row: a row must first pass the evidence check, then its pairs pass the threshold and the blocked
 * list, and the survivors are sorted. Until then a pair is a pair of pointers into the record, so
 * the record must stay unchanged during a ranking. Changes take the record by value and hand it
 * back; a new switch first decays the old counts, so that old and new weights refer to one moment.
 */
#include "Engine/Learning/HabitModel.h"

#include "Engine/Learning/HabitEvidence.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_set>

namespace ferrow::HabitModel {

namespace {

// Lets a probability that rounding left just under a threshold pass: with 0.3, a value of
// 0.2999999995 is still accepted.
constexpr double tolerance = 1e-9;
constexpr double learnedHabitThreshold = 0.3;
constexpr double suggestedRuleThreshold = 0.6;
constexpr double secondsPerDay = 86400;
constexpr double halfLifeDays = 14;
// A lone count of 1 sinks below this after about 93 days, since 14 x log2(100) is 93.
constexpr double smallestCount = 0.01;
constexpr std::size_t slotsPerApp = 8;
constexpr int hoursPerSlot = 3;

double sum(const std::map<std::string, double>& row) {
    return std::accumulate(row.begin(), row.end(), 0.0,
                           [](double total, const auto& entry) { return total + entry.second; });
}

// The entry and its time stay even when the list becomes empty, so nothing takes the removed app's
// place until the sitting runs out.
void removeFromSitting(HabitData& data, const AppPair& pair) {
    auto found = data.sitting.find(pair.from);
    if (found == data.sitting.end())
        return;
    std::erase(found->second.bundleIDs, pair.to);
}

bool listsAsNext(const std::vector<AppRule>& rules, const AppPair& pair) {
    return std::any_of(rules.begin(), rules.end(), [&](const AppRule& rule) {
        return rule.app.bundleID == pair.from &&
               std::any_of(rule.alwaysNext.begin(), rule.alwaysNext.end(),
                           [&](const AppRef& next) { return next.bundleID == pair.to; });
    });
}

// std::erase_if hands its predicate const entries; decay changes each value on the way.
template <typename Map, typename Update> void updateOrErase(Map& map, Update update) {
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
    for (auto it = map.begin(); it != map.end();) {
        it = update(it->second) ? std::next(it) : map.erase(it);
    }
}

void decayWeights(std::map<std::string, double>& weights, double factor) {
    updateOrErase(weights, [factor](double& weight) {
        weight *= factor;
        return weight >= smallestCount;
    });
}

std::optional<Evidence> evidenceOf(const std::map<std::string, double>& row) {
    // The row is kept by pointer in the result, so it must outlive the Evidence and stay
    // unchanged. The negated comparison below also turns away a total that is not a number.
    double total = sum(row);
    // An edited file can hold weights whose sum overflows; no ranking may work on that.
    if (!(total >= minimumEvidence) || !std::isfinite(total))
        return std::nullopt;
    return Evidence{&row, total};
}

// A strong pair still named by the record's own strings: the weak and the ranked-out pairs of a
// long history are never copied.
struct Candidate {
    const std::string* from;
    const std::string* to;
    double probability;
};

// Compares probabilities exactly, without the tolerance: "nearly equal" is not transitive and
// would break the ordering std::sort relies on. The two names settle ties, so the result does not
// depend on the input order.
bool ranksBefore(const Candidate& a, const Candidate& b) {
    if (a.probability != b.probability)
        return a.probability > b.probability;
    if (*a.from != *b.from)
        return *a.from < *b.from;
    return *a.to < *b.to;
}

// The unblocked pairs of one app's row at or above the threshold, unranked.
void addCandidates(const std::string& from, const std::map<std::string, double>& row,
                   const std::unordered_set<AppPair>& blocked, double threshold,
                   std::vector<Candidate>& candidates) {
    auto found = evidenceOf(row);
    if (!found)
        return;
    for (const auto& [to, count] : row) {
        double p = found->probabilityOfCount(count);
        if (p < threshold - tolerance)
            continue;
        // The check for an empty set saves building an AppPair, with its two string copies, for
        // each pair when nothing is blocked.
        if (!blocked.empty() && blocked.contains(AppPair{from, to}))
            continue;
        candidates.push_back({&from, &to, p});
    }
}

// The strongest `limit` of the unblocked pairs at or above the threshold, in rank order.
std::vector<LearnedHabit> rankedPairs(const HabitData& data, double threshold, std::size_t limit) {
    std::unordered_set<AppPair> blocked(data.blocked.begin(), data.blocked.end());
    std::vector<Candidate> candidates;
    for (const auto& [from, row] : data.transitions)
        addCandidates(from, row, blocked, threshold, candidates);
    // With a limit below the number of candidates only the front part is put in order; the rest is
    // left unsorted and then dropped.
    const auto kept = std::min(limit, candidates.size());
    if (kept == candidates.size())
        std::sort(candidates.begin(), candidates.end(), ranksBefore);
    else
        std::partial_sort(candidates.begin(), candidates.begin() + std::ptrdiff_t(kept),
                          candidates.end(), ranksBefore);
    std::vector<LearnedHabit> pairs;
    pairs.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i)
        pairs.push_back({{*candidates[i].from, *candidates[i].to}, candidates[i].probability});
    return pairs;
}

} // namespace

double Evidence::probability(const std::string& to) const {
    auto found = row->find(to);
    return probabilityOfCount(found == row->end() ? 0 : found->second);
}

// A row of 6 and 2 has total 8 and two targets, so they get 6.5 / 9 = 0.72 and 2.5 / 9 = 0.28, and
// a target not in the row gets 0.5 / 9 = 0.06. Blocked targets still count in both the total and
// the number of targets. The floor of one target keeps the divisor above zero for an empty row.
double Evidence::probabilityOfCount(double count) const {
    auto targets = static_cast<double>(std::max<std::size_t>(row->size(), 1));
    return (count + 0.5) / (total + 0.5 * targets);
}

std::optional<Evidence> evidence(const std::string& from, const HabitData& data) {
    auto found = data.transitions.find(from);
    if (found == data.transitions.end())
        return std::nullopt;
    return evidenceOf(found->second);
}

// Hours outside the day are clamped to the first or last slot, so the result can index a full
// list: 14 gives 4, -1 gives 0 and 24 gives 7.
int hourSlot(int hour) {
    if (hour < hoursPerSlot)
        return 0;
    return std::min(hour / hoursPerSlot, int(slotsPerApp) - 1);
}

double total(const std::string& from, const HabitData& data) {
    auto found = data.transitions.find(from);
    return found == data.transitions.end() ? 0 : sum(found->second);
}

std::optional<double> probability(const std::string& from, const std::string& to,
                                  const HabitData& data) {
    auto found = evidence(from, data);
    if (!found)
        return std::nullopt;
    return found->probability(to);
}

std::vector<LearnedHabit> strongPairs(const HabitData& data, double threshold) {
    return rankedPairs(data, threshold, std::numeric_limits<std::size_t>::max());
}

std::vector<LearnedHabit> learnedHabits(const HabitData& data, std::int64_t limit) {
    // Must come before the conversion below, where a negative limit would turn into a huge
    // unsigned one.
    if (limit <= 0)
        return {};
    return rankedPairs(data, learnedHabitThreshold, std::size_t(limit));
}

std::vector<LearnedHabit> reranked(std::vector<LearnedHabit> ranked, const std::string& from,
                                   const HabitData& data) {
    // The old pairs of `from` go first, whatever became of the row. `ranked` has to be the
    // complete list in rank order: pairs cut off by a limit could not come back, and the binary
    // search below needs the order.
    std::erase_if(ranked, [&](const LearnedHabit& habit) { return habit.pair.from == from; });
    const auto row = data.transitions.find(from);
    if (row == data.transitions.end())
        return ranked;
    std::unordered_set<AppPair> blocked(data.blocked.begin(), data.blocked.end());
    std::vector<Candidate> candidates;
    addCandidates(row->first, row->second, blocked, learnedHabitThreshold, candidates);
    const auto above = [](const LearnedHabit& a, const LearnedHabit& b) {
        return ranksBefore({&a.pair.from, &a.pair.to, a.probability},
                           {&b.pair.from, &b.pair.to, b.probability});
    };
    for (const auto& candidate : candidates) {
        LearnedHabit habit{{*candidate.from, *candidate.to}, candidate.probability};
        const auto at = std::upper_bound(ranked.begin(), ranked.end(), habit, above);
        ranked.insert(at, std::move(habit));
    }
    return ranked;
}

std::vector<SuggestedRule> suggestedRules(const HabitData& data,
                                          const std::vector<AppRule>& existing) {
    std::vector<SuggestedRule> rules;
    // The list belongs to this loop, so its pairs can be moved out instead of copied.
    for (auto& habit : strongPairs(data, suggestedRuleThreshold)) {
        if (listsAsNext(existing, habit.pair))
            continue;
        // The probability in tenths, rounded: 0.72 becomes 7.
        rules.push_back({std::move(habit.pair), std::llround(habit.probability * 10)});
    }
    return rules;
}

HabitData decayed(HabitData data, Date now) {
    double elapsed = now.secondsSince(data.asOf);
    // Covers a clock that went back as well: counts and `asOf` stay as they are, and decay resumes
    // once time has passed `asOf` again.
    if (!(elapsed > 0))
        return data;
    // After 7 days the factor is 0.71, after 14 days 0.5 and after 28 days 0.25.
    double factor = std::pow(2.0, elapsed / secondsPerDay / -halfLifeDays);
    data.asOf = now;
    updateOrErase(data.transitions, [factor](std::map<std::string, double>& row) {
        decayWeights(row, factor);
        return !row.empty();
    });
    decayWeights(data.appUse, factor);
    // A slot's position is its time of day, so a faded slot is set to zero rather than removed;
    // the app's list goes once no slot is left above zero.
    updateOrErase(data.hourUse, [factor](std::vector<double>& hours) {
        bool anyLeft = false;
        for (double& slot : hours) {
            slot *= factor;
            if (slot < smallestCount)
                slot = 0;
            anyLeft = anyLeft || slot > 0;
        }
        return anyLeft;
    });
    // A kept pick makes no sense for an app whose row has just faded away.
    std::erase_if(data.sitting,
                  [&](const auto& entry) { return !data.transitions.contains(entry.first); });
    return data;
}

HabitData recording(const SwitchEvent& event, HabitData data, const platform::Calendar& calendar) {
    if (event.from.empty() || event.to.empty() || event.from == event.to)
        return data;
    // Decay comes before the count, so the new switch enters with its full weight of 1 and the
    // older ones are brought down to the event's time.
    data = decayed(std::move(data), event.at);
    data.transitions[event.from][event.to] += 1;
    data.appUse[event.to] += 1;
    auto& hours = data.hourUse[event.to];
    // A list from an older or edited file may be short; widen it so that every slot exists.
    if (hours.size() < slotsPerApp)
        hours.resize(slotsPerApp, 0.0);
    hours[std::size_t(hourSlot(calendar.hour(event.at)))] += 1;
    return data;
}

// The counts are left alone: the pair disappears from rankings but still weighs in the
// probabilities of the app's other targets.
HabitData blocking(const AppPair& pair, HabitData data) {
    if (std::find(data.blocked.begin(), data.blocked.end(), pair) == data.blocked.end()) {
        data.blocked.push_back(pair);
    }
    removeFromSitting(data, pair);
    return data;
}

HabitData forgetting(const AppPair& pair, HabitData data) {
    if (auto row = data.transitions.find(pair.from); row != data.transitions.end()) {
        row->second.erase(pair.to);
        // Without its last target the row goes too, so the app is again one without a history. Its
        // use counts and blocked pairs are not touched.
        if (row->second.empty())
            data.transitions.erase(row);
    }
    removeFromSitting(data, pair);
    return data;
}

} // namespace ferrow::HabitModel
