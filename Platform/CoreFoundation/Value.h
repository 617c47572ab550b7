#pragma once

#include "Accessibility/AXUIElement.h"
#include "CoreFoundation/Geometry.h"
#include "Foundation/Bytes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ferrow::platform::cf {

struct Value;
using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value, std::less<>>;

// A property-list value as the platform hands it out: dictionaries of the window list and of
// Spaces, accessibility attribute values. Readers check the kind at run time ("when it is a
// number"), so a test can hand in the wrong kind. Integer and Real are both numbers; Point and
// Size are the two accessibility value types (point 1, size 2).
struct Value {
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, Point,
                                 Size, Array, Dictionary, Bytes, ax::AXUIElement>;
    Storage storage;

    Value() = default;
    Value(bool v) : storage(v) {}
    Value(int v) : storage(std::int64_t{v}) {}
    Value(std::int64_t v) : storage(v) {}
    Value(std::uint32_t v) : storage(std::int64_t{v}) {}
    Value(double v) : storage(v) {}
    Value(const char* v) : storage(std::string(v)) {}
    Value(std::string v) : storage(std::move(v)) {}
    Value(Point v) : storage(v) {}
    Value(Size v) : storage(v) {}
    Value(Array v) : storage(std::move(v)) {}
    Value(Dictionary v) : storage(std::move(v)) {}
    Value(Bytes v) : storage(std::move(v)) {}
    Value(ax::AXUIElement v) : storage(std::move(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(storage); }
    template <typename T> const T* as() const { return std::get_if<T>(&storage); }

    friend bool operator==(const Value&, const Value&) = default;
};

// CFNumber's integer reading: an integer, or a real without a fraction inside 64 bits.
std::optional<std::int64_t> integerValue(const Value& value);
// A number of either kind as a double.
std::optional<double> doubleValue(const Value& value);
// CFBoolean, and a number read as a boolean (non-zero is true), as CFNumber answers it.
std::optional<bool> booleanValue(const Value& value);
const std::string* stringValue(const Value& value);
const Dictionary* dictionaryValue(const Value& value);
const Array* arrayValue(const Value& value);
// The entry under `key` when `value` is a dictionary that has one.
const Value* lookup(const Value& value, std::string_view key);
const Value* lookup(const Dictionary& dictionary, std::string_view key);

} // namespace ferrow::platform::cf
