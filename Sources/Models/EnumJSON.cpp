/*
 * Stores the settings enumerations in JSON as their raw-value strings. Two templates do the work
 * through rawValue and fromRawValue, and a macro wraps them in a plain to_json and from_json for
 * each type. The JSON library finds those by argument-dependent lookup, so they must stay in the
 * enumerations' namespace.
 */
#include "Models/EnumJSON.h"

#include "Models/EnumStrings.h"
#include "Models/SettingsEnums.h"
#include "Models/SwitcherScope.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace ferrow {

namespace {

template <typename E> void write(nlohmann::json& json, E value) {
    json = std::string(rawValue(value));
}

template <typename E> void read(const nlohmann::json& json, E& value) {
    // Checked before get_ref, so a wrong type throws the same invalid_argument as an unknown name.
    if (!json.is_string())
        throw std::invalid_argument("enumeration value is not a string");
    auto found = fromRawValue<E>(json.get_ref<const std::string&>());
    if (!found)
        throw std::invalid_argument("enumeration value names no case");
    // Assigned last: when reading throws, the caller's value is unchanged.
    value = *found;
}

} // namespace

#define FERROW_ENUM_JSON_DEFINITIONS(E)                                                            \
    void to_json(nlohmann::json& json, E value) {                                                  \
        write(json, value);                                                                        \
    }                                                                                              \
    void from_json(const nlohmann::json& json, E& value) {                                         \
        read(json, value);                                                                         \
    }

// An enumeration added here needs both rawValue and fromRawValue, or the expansion does not
// compile.
FERROW_ENUM_JSON_DEFINITIONS(ShowDelay)
FERROW_ENUM_JSON_DEFINITIONS(ArrangeMode)
FERROW_ENUM_JSON_DEFINITIONS(FirstStop)
FERROW_ENUM_JSON_DEFINITIONS(SpacesScope)
FERROW_ENUM_JSON_DEFINITIONS(DisplaysScope)
FERROW_ENUM_JSON_DEFINITIONS(PanelDisplay)
FERROW_ENUM_JSON_DEFINITIONS(SwitcherStyle)
FERROW_ENUM_JSON_DEFINITIONS(SwitcherSize)
FERROW_ENUM_JSON_DEFINITIONS(AppearanceMode)
FERROW_ENUM_JSON_DEFINITIONS(HighlightColor)
FERROW_ENUM_JSON_DEFINITIONS(TabPlacement)
FERROW_ENUM_JSON_DEFINITIONS(SwitcherScope)

} // namespace ferrow
