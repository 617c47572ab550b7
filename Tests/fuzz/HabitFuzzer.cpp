// Feeds arbitrary bytes to the habit file reader and checks what must hold for every input: no
// crash; whatever decodes writes back and reads back equal; and the learning arithmetic on it
// never produces a number that is not finite.
#include "Engine/Learning/AccuracyMonitor.h"
#include "Engine/Learning/HabitModel.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace ferrow;

namespace {

void requireFinite(const std::vector<Suggestion>& suggestions) {
    for (const auto& suggestion : suggestions)
        if (!std::isfinite(suggestion.score) || !std::isfinite(suggestion.probability))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    auto data = decodeHabitData(std::string_view(reinterpret_cast<const char*>(bytes), size));
    if (!data)
        return 0;
    if (decodeHabitData(encodeHabitData(*data)) != *data)
        std::abort();

    static const auto calendar = platform::Calendar("UTC");
    Date now = data->asOf.addingSeconds(3601);
    for (const auto& [from, row] : data->transitions) {
        requireFinite(HabitModel::suggestions(from, now, *data, true, calendar, 3));
        for (const auto& entry : row) {
            auto recorded = HabitModel::recording({from, entry.first, now}, *data, calendar);
            requireFinite(HabitModel::ranked(from, now, recorded, true, calendar));
            encodeHabitData(recorded);
            break;
        }
    }
    auto counted = AccuracyMonitor::recording(true, false, now, *data, calendar);
    AccuracyMonitor::updatingRest(counted, now, true, calendar);
    encodeHabitData(counted);
    return 0;
}
