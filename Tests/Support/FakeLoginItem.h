#pragma once

#include "Helpers/Palem/LoginItemManaging.h"

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace ferrow::testing {

// A login item that keeps its state in memory and fails each call while `failure` is set,
// leaving the state as it was.
class FakeLoginItem final : public palem::LoginItemManaging {
public:
    bool enabled = false;
    std::optional<std::string> failure;
    std::vector<bool> calls;

    bool isEnabled() const override { return enabled; }
    std::optional<palem::LoginItemError> setEnabled(bool value) override {
        calls.push_back(value);
        if (failure)
            return palem::LoginItemError{std::make_error_code(std::errc::permission_denied),
                                         *failure};
        enabled = value;
        return std::nullopt;
    }
};

} // namespace ferrow::testing
