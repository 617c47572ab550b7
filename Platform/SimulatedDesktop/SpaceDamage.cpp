/*
 * Builds functions that spoil a display-space answer in one chosen way, so that a reader of such
 * answers can be tried against malformed input. Two of them replace the answer as a whole; the
 * other two go through eachDisplay, which edits a copy display by display and leaves parts of an
 * unexpected shape as they are.
 */
#include "SimulatedDesktop/SpaceDamage.h"

#include <string>

namespace ferrow::platform::simulated::damage {

namespace {

// Turns an id of 5 into the text "5". A space that is no dictionary, a key that is absent and a
// value without an integer reading stay untouched.
void idsAsText(cf::Value& space) {
    auto dictionary = std::get_if<cf::Dictionary>(&space.storage);
    if (!dictionary)
        return;
    for (const char* key : {"id64", "ManagedSpaceID"})
        if (auto found = dictionary->find(key); found != dictionary->end())
            if (auto number = cf::integerValue(found->second))
                found->second = std::to_string(*number);
}

// Captures `change` by value, since the returned function outlives this call. An answer that is
// not a list comes back as an unchanged copy.
template <typename Change> SpaceDamage eachDisplay(Change change) {
    return [change](const cf::Value& answer) {
        std::optional<cf::Value> damaged(answer);
        if (auto displays = std::get_if<cf::Array>(&damaged->storage))
            for (auto& display : *displays)
                if (auto dictionary = std::get_if<cf::Dictionary>(&display.storage))
                    change(*dictionary);
        return damaged;
    };
}

} // namespace

SpaceDamage answerNothing() {
    return [](const cf::Value&) -> std::optional<cf::Value> { return std::nullopt; };
}

SpaceDamage notAList() {
    return [](cf::Value answer) {
        std::optional<cf::Value> damaged(cf::Dictionary{});
        // The original list stays whole, one level deeper under "Displays".
        std::get<cf::Dictionary>(damaged->storage).emplace("Displays", std::move(answer));
        return damaged;
    };
}

SpaceDamage withoutDisplayIdentifier() {
    return eachDisplay([](cf::Dictionary& display) { display.erase("Display Identifier"); });
}

SpaceDamage spaceIDsAsText() {
    return eachDisplay([](cf::Dictionary& display) {
        if (auto current = display.find("Current Space"); current != display.end())
            idsAsText(current->second);
        if (auto spaces = display.find("Spaces"); spaces != display.end())
            if (auto list = std::get_if<cf::Array>(&spaces->second.storage))
                for (auto& space : *list)
                    idsAsText(space);
    });
}

} // namespace ferrow::platform::simulated::damage
