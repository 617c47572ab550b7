/*
 * Accepts show and hide calls in any order, ignores them and keeps no state.
 */
#pragma once

#include "Protocols/WindowOutlining.h"

namespace ferrow {

// Draws nothing.
class NoOpWindowOutliner final : public WindowOutlining {
public:
    void show(const WindowOutline&) override {}
    void hide() override {}
};

} // namespace ferrow
