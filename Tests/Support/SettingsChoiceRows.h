#pragma once

#include "Engine/Settings/SettingsChoice.h"
#include "Models/EnumStrings.h"

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ferrow::testing {

// One choice list of a pane model as a table row: its titles, and whether its values are the
// enumeration's cases in declaration order.
struct ChoicesRow {
    const char* name;
    std::function<std::vector<std::string>()> titles;
    std::function<bool()> inDeclarationOrder;
    std::vector<std::string> expected;
};

inline void PrintTo(const ChoicesRow& row, std::ostream* out) {
    *out << row.name;
}

template <typename E>
ChoicesRow choicesRow(const char* name, const std::vector<SettingsChoice<E>>& (*list)(),
                      std::vector<std::string> expected) {
    return {name,
            [list] {
                std::vector<std::string> titles;
                for (const auto& choice : list())
                    titles.push_back(choice.title);
                return titles;
            },
            [list] {
                std::vector<E> values;
                for (const auto& choice : list())
                    values.push_back(choice.value);
                return values == allCases<E>();
            },
            std::move(expected)};
}

} // namespace ferrow::testing
