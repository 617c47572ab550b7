/*
 * Reads a Value as one wanted kind and answers nothing when it holds another, so callers need only
 * test the result. The numeric readers try the exact kind first and then convert. The pointer
 * readers and lookup copy nothing: what they return points into the argument and lasts only as
 * long as that content does.
 */
#include "CoreFoundation/Value.h"

#include <cmath>

namespace ferrow::platform::cf {

std::optional<std::int64_t> integerValue(const Value& value) {
    if (auto integer = value.as<std::int64_t>())
        return *integer;
    if (auto real = value.as<double>()) {
        // Outside [-2^63, 2^63) the conversion would be undefined.
        if (std::isfinite(*real) && std::trunc(*real) == *real && *real >= -0x1p63 &&
            *real < 0x1p63)
            return static_cast<std::int64_t>(*real);
    }
    return std::nullopt;
}

std::optional<double> doubleValue(const Value& value) {
    if (auto real = value.as<double>())
        return *real;
    if (auto integer = value.as<std::int64_t>())
        return static_cast<double>(*integer);
    return std::nullopt;
}

std::optional<bool> booleanValue(const Value& value) {
    // The pointer is tested here, not the bool, so a stored false returns at once as a present
    // false.
    if (auto boolean = value.as<bool>())
        return *boolean;
    if (auto number = doubleValue(value))
        return *number != 0;
    return std::nullopt;
}

const std::string* stringValue(const Value& value) { return value.as<std::string>(); }
const Dictionary* dictionaryValue(const Value& value) { return value.as<Dictionary>(); }
const Array* arrayValue(const Value& value) { return value.as<Array>(); }

const Value* lookup(const Dictionary& dictionary, std::string_view key) {
    auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : &found->second;
}

const Value* lookup(const Value& value, std::string_view key) {
    // A value of another kind gives null, just as a missing key does.
    auto dictionary = value.as<Dictionary>();
    return dictionary ? lookup(*dictionary, key) : nullptr;
}

} // namespace ferrow::platform::cf
