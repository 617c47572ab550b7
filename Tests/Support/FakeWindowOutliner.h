#pragma once

#include "Protocols/WindowOutlining.h"

#include <optional>
#include <variant>
#include <vector>

namespace ferrow::testing {

// Records every call in order; `onScreen` is what a real overlay would show now.
class FakeWindowOutliner final : public WindowOutlining {
public:
    struct Hide {
        friend bool operator==(Hide, Hide) = default;
    };
    using Call = std::variant<WindowOutline, Hide>;

    std::vector<Call> calls;
    std::optional<WindowOutline> onScreen;

    void show(const WindowOutline& outline) override {
        calls.emplace_back(outline);
        onScreen = outline;
    }
    void hide() override {
        calls.emplace_back(Hide{});
        onScreen.reset();
    }
};

} // namespace ferrow::testing
