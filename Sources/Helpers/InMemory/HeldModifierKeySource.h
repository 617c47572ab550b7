#pragma once

#include "Protocols/SessionKeySource.h"

namespace ferrow {

// Keys are simulated by calling onInput(), a release by setting the held modifiers, which the
// session's release poll reads. Main thread only.
class HeldModifierKeySource final : public SessionKeySource {
public:
    explicit HeldModifierKeySource(ModifierSet held = {}) : currentModifiers_(held) {}

    const Handler& onInput() const override { return onInput_; }
    void setOnInput(Handler handler) override { onInput_ = std::move(handler); }
    bool start() override { return true; }
    void stop() override {}
    ModifierSet currentModifiers() const override { return currentModifiers_; }
    void setCurrentModifiers(ModifierSet held) { currentModifiers_ = held; }

private:
    Handler onInput_;
    ModifierSet currentModifiers_;
};

} // namespace ferrow
