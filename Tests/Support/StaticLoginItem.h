#pragma once

#include "Helpers/Palem/LoginItemManaging.h"

namespace ferrow::testing {

// Launch at login that stays off and accepts every change without keeping it.
class StaticLoginItem final : public palem::LoginItemManaging {
public:
    bool isEnabled() const override { return false; }
    std::optional<palem::LoginItemError> setEnabled(bool) override { return std::nullopt; }
};

} // namespace ferrow::testing
