#include "Models/JSONReading.h"

#include <cmath>

namespace ferrow::json_reading {

std::optional<std::int64_t> integer(const nlohmann::json& json) {
    switch (json.type()) {
    case nlohmann::json::value_t::number_integer:
        return json.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
        auto value = json.get<std::uint64_t>();
        if (value > std::uint64_t(INT64_MAX))
            return std::nullopt;
        return static_cast<std::int64_t>(value);
    }
    case nlohmann::json::value_t::number_float: {
        auto value = json.get<double>();
        // From 2^53 on a double may already be rounded (an integer too long for 64 bits is
        // parsed as one), so only the range below it, where every integer is exact, is taken.
        constexpr double exact = 9007199254740992.0;
        if (!(std::fabs(value) < exact) || std::trunc(value) != value)
            return std::nullopt;
        return static_cast<std::int64_t>(value);
    }
    default:
        return std::nullopt;
    }
}

std::optional<platform::UUID> uuid(const nlohmann::json& json) {
    if (!json.is_string())
        return std::nullopt;
    return platform::UUID::fromString(json.get_ref<const std::string&>());
}

const nlohmann::json* member(const nlohmann::json& json, const char* key) {
    if (!json.is_object())
        return nullptr;
    auto found = json.find(key);
    return found == json.end() ? nullptr : &*found;
}

} // namespace ferrow::json_reading
