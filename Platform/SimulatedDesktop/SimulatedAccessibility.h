#pragma once

#include "Accessibility/Accessibility.h"

#include <cstdint>
#include <optional>

namespace ferrow::platform::simulated {

class SimulatedDesktop;

// Element identifiers within one process: the application is 0, a window its element number, a
// window's close button the element number with bit 32 set. The system-wide element is pid 0.
inline constexpr std::uint64_t applicationIdentifier = 0;
inline constexpr std::uint64_t closeButtonBit = std::uint64_t{1} << 32;

// Accessibility of the simulated desktop. A message to an app (reading, setting, acting,
// registering) is logged under the platform function's name and passes the app's faults first.
class SimulatedAccessibility final : public ax::Accessibility {
public:
    explicit SimulatedAccessibility(SimulatedDesktop& desktop) : desktop_(desktop) {}

    bool isProcessTrusted() const override;
    ax::AXUIElement createApplication(ax::ProcessID pid) const override;
    ax::AXUIElement createSystemWide() const override;
    ax::AXError setMessagingTimeout(const ax::AXUIElement& element, float seconds) const override;
    ax::AXError copyAttributeValue(const ax::AXUIElement& element, const std::string& attribute,
                                   cf::Value& value) const override;
    ax::AXError setAttributeValue(const ax::AXUIElement& element, const std::string& attribute,
                                  const cf::Value& value) const override;
    ax::AXError performAction(const ax::AXUIElement& element,
                              const std::string& action) const override;
    ax::AXError observerCreate(ax::ProcessID pid, ax::AXObserverCallback callback,
                               ax::AXObserver& observer) override;
    ax::AXError observerAddNotification(const ax::AXObserver& observer,
                                        const ax::AXUIElement& element,
                                        const std::string& notification,
                                        std::uint64_t refcon) override;
    ax::AXError observerRemoveNotification(const ax::AXObserver& observer,
                                           const ax::AXUIElement& element,
                                           const std::string& notification) override;

private:
    // The outcome of a message before it is answered.
    struct Admission {
        std::optional<ax::AXError> refusal;
        float timeout = 0; // seconds the caller waited in vain
        bool quitsAfter = false;
    };
    // Call with the desktop's mutex held.
    Admission admit(const ax::AXUIElement& element) const;
    // Waits out a time-out and lets an app quit that was to quit after this message.
    ax::AXError conclude(const Admission& admission, ax::ProcessID pid, ax::AXError result) const;
    // Admits a message to the element, has `answer` answer it with the mutex held, delivers
    // what it changed when `flushes`, and concludes.
    template <typename Answer>
    ax::AXError message(const ax::AXUIElement& element, bool flushes, Answer answer) const;

    ax::AXError read(const ax::AXUIElement& element, const std::string& attribute,
                     cf::Value& value) const;
    ax::AXError write(const ax::AXUIElement& element, const std::string& attribute,
                      const cf::Value& value) const;
    ax::AXError act(const ax::AXUIElement& element, const std::string& action) const;

    SimulatedDesktop& desktop_;
};

} // namespace ferrow::platform::simulated
