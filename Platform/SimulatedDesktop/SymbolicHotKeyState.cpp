/*
 * Keeps hot key switches in a JSON object whose keys are the numbers as text. Both isEnabled and
 * setEnabled start from read(), which reduces the file to its usable entries, so no state is
 * cached between calls. A change rewrites the whole file from that map.
 */
#include "SimulatedDesktop/SymbolicHotKeyState.h"

#include "Foundation/FileSystem.h"
#include "Foundation/JSONParsing.h"

#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

namespace ferrow::platform::simulated {

namespace {

// The whole key must be a number that fits: "12" gives 12, while "12a", an empty key and an
// overflowing one give nothing.
std::optional<std::int32_t> hotKeyNumber(const std::string& key) {
    std::int32_t number = 0;
    auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
    if (error != std::errc{} || end != key.data() + key.size())
        return std::nullopt;
    return number;
}

} // namespace

std::optional<std::filesystem::path> SymbolicHotKeyState::fileFromEnvironment() {
    const char* value = std::getenv(environmentVariable);
    // A variable set to empty text counts as unset.
    if (!value || !*value)
        return std::nullopt;
    return std::filesystem::path(value);
}

bool SymbolicHotKeyState::isEnabled(std::int32_t hotKey) const {
    auto state = read();
    auto found = state.find(hotKey);
    // With {"1": false}, hot key 1 reads as off and hot key 2, not being there, as on.
    return found == state.end() || found->second;
}

std::error_code SymbolicHotKeyState::setEnabled(std::int32_t hotKey, bool enabled) const {
    // Entries that read() skips are not in this map, so the write below drops them from the file.
    // Nothing locks the file between the read and the write, so two processes changing it at once
    // could lose a change.
    auto state = read();
    state[hotKey] = enabled;
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [number, on] : state)
        document[std::to_string(number)] = on;
    const std::string text = document.dump() + "\n";
    return fs::writeAtomically(file_, Bytes(text.begin(), text.end()), 0600);
}

std::map<std::int32_t, bool> SymbolicHotKeyState::read() const {
    std::error_code error;
    auto bytes = fs::readFile(file_, error);
    if (!bytes)
        return {};
    const auto document = json_parsing::parse(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    std::map<std::int32_t, bool> state;
    if (!document.is_object())
        return state;
    for (const auto& [key, value] : document.items()) {
        auto number = hotKeyNumber(key);
        // An entry with an unusable key or a value other than true or false is skipped alone; the
        // rest still count.
        if (number && value.is_boolean())
            state[*number] = value.get<bool>();
    }
    return state;
}

} // namespace ferrow::platform::simulated
