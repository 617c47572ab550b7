#include "Helpers/Palem/PalemShortcutProblem.h"
#include "Foundation/Overloaded.h"

namespace palem {

std::string PalemShortcutProblem::message() const {
    return std::visit(
        ferrow::platform::Overloaded{
            [](const Reserved& reserved) { return reserved.message; },
            [](const Taken& taken) { return "Already used by " + taken.owner + ". Try another."; },
            // The modifiers a shortcut may lead with, in the order every list of them keeps.
            [](const NeedsModifier&) { return std::string("Add Ctrl, Alt or Super"); },
        },
        kind);
}

} // namespace palem
