#pragma once

#include "EventTap/EventTap.h"
#include "Foundation/Log.h"
#include "Foundation/MainQueue.h"
#include "Protocols/SessionKeySource.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <thread>

namespace ferrow {

// The keyboard of a switch session through an event tap at the head of the session's events:
// every key press and modifier change goes to the handler, and a press it consumes is kept from
// the app in front together with its release. Modifier changes always pass, so that no app
// misses a release. Main thread only; the tap goes when the source does.
class EventTapSessionKeySource final : public SessionKeySource {
public:
    // The tap's run-loop source is added to `mainQueue`, which must outlive the source.
    EventTapSessionKeySource(platform::eventtap::EventTap& eventTap,
                             platform::MainQueue& mainQueue);
    EventTapSessionKeySource(const EventTapSessionKeySource&) = delete;
    EventTapSessionKeySource& operator=(const EventTapSessionKeySource&) = delete;
    ~EventTapSessionKeySource() override;

    const Handler& onInput() const override { return onInput_; }
    void setOnInput(Handler handler) override { onInput_ = std::move(handler); }
    bool start() override;
    void stop() override;
    ModifierSet currentModifiers() const override;

    bool isRunning() const { return tap_.has_value(); }

    // command, option, control and shift; Caps Lock, Fn, the numeric pad and the rest are
    // ignored.
    static ModifierSet modifiers(platform::eventtap::CGEventFlags flags);

    static constexpr platform::eventtap::CGEventMask eventMask =
        platform::eventtap::CGEventMaskBit(platform::eventtap::CGEventType::keyDown) |
        platform::eventtap::CGEventMaskBit(platform::eventtap::CGEventType::keyUp) |
        platform::eventtap::CGEventMaskBit(platform::eventtap::CGEventType::flagsChanged);

private:
    static platform::eventtap::CGEvent* callback(platform::eventtap::CGEventTapProxy proxy,
                                                 platform::eventtap::CGEventType type,
                                                 platform::eventtap::CGEvent* event,
                                                 void* userInfo);
    platform::eventtap::CGEvent* handle(platform::eventtap::CGEventType type,
                                        platform::eventtap::CGEvent* event);
    void checkThread() const;

    platform::eventtap::EventTap& eventTap_;
    platform::MainQueue& mainQueue_;
    Handler onInput_;
    std::optional<platform::eventtap::CFMachPortRef> tap_;
    std::shared_ptr<platform::RunLoopSource> source_;
    std::set<std::uint16_t> swallowedKeys_;
    platform::Log log_{"com.ferrow.app", "Session"};
    std::thread::id thread_ = std::this_thread::get_id();
};

} // namespace ferrow
