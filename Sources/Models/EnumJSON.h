#pragma once

#include <nlohmann/json_fwd.hpp>

// Declares the JSON functions of an enumeration next to it, where lookup finds them; they are
// defined in Models/EnumJSON.cpp. Written as the case's stored string; reading is strict: a
// value that is no string, or a string that names no case, throws.
#define FERROW_ENUM_JSON(E)                                                                        \
    void to_json(nlohmann::json& json, E value);                                                   \
    void from_json(const nlohmann::json& json, E& value);
