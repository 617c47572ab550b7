#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace ferrow::platform::ax {

using ProcessID = std::int32_t;

// A reference to one accessibility element of one process. Copies refer to the same element
// and share its messaging time-out, as references to one object do; equality compares the
// element referred to (the platform's CFEqual), not the reference. What `identifier` means is
// the backend's own (a window, an application, a button ...); a default-made element refers to
// nothing and equals only another such element.
class AXUIElement {
public:
    AXUIElement() = default;
    AXUIElement(ProcessID pid, std::uint64_t identifier)
        : state_(std::make_shared<State>(pid, identifier)) {}

    bool isValid() const { return state_ != nullptr; }
    ProcessID pid() const { return state_ ? state_->pid : 0; }
    std::uint64_t identifier() const { return state_ ? state_->identifier : 0; }

    // Seconds; 0 means the process-wide default. Set through Accessibility::setMessagingTimeout.
    float messagingTimeout() const { return state_ ? state_->timeout.load() : 0.0f; }
    void storeMessagingTimeout(float seconds) const {
        if (state_)
            state_->timeout.store(seconds);
    }

    friend bool operator==(const AXUIElement& a, const AXUIElement& b) {
        if (!a.state_ || !b.state_)
            return a.state_ == b.state_;
        return a.state_->pid == b.state_->pid && a.state_->identifier == b.state_->identifier;
    }

private:
    struct State {
        State(ProcessID p, std::uint64_t i) : pid(p), identifier(i) {}
        ProcessID pid;
        std::uint64_t identifier;
        std::atomic<float> timeout{0.0f};
    };
    std::shared_ptr<State> state_;
};

} // namespace ferrow::platform::ax
