#pragma once

#include "Accessibility/Accessibility.h"
#include "Foundation/Bytes.h"
#include "Helpers/System/AXElementStore.h"
#include "Helpers/System/PrivateAPI.h"
#include "Helpers/System/UnresponsiveApps.h"
#include "Models/Rect.h"
#include "Protocols/WindowReading.h"
#include "WindowServer/WindowServer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace ferrow {

// Reads applications' windows through Accessibility and numbers them with the window server's
// window numbers. Every question is bounded by a 0.25 s messaging time-out; an application that
// does not answer rests for a while (UnresponsiveApps). windowsOnOtherSpaces may run on another
// thread than the other operations.
class AccessibilityWindowReading final : public WindowReading {
public:
    static constexpr float messagingTimeout = 0.25f;
    // Element numbers probed through remote tokens, from 0.
    static constexpr std::uint64_t remoteElementCount = 1000;

    // `ownPID` is this process: it never reads its own windows.
    AccessibilityWindowReading(platform::ax::Accessibility& accessibility,
                               platform::cg::WindowServer& windowServer,
                               const PrivateAPI& privateAPI, std::shared_ptr<AXElementStore> store,
                               std::shared_ptr<UnresponsiveApps> unresponsive, ProcessID ownPID);

    std::optional<std::vector<ReadWindow>> windows(ProcessID pid) override;
    std::vector<ReadWindow> windowsOnOtherSpaces(ProcessID pid) override;
    std::optional<std::string> title(WindowNumber window) override;
    std::optional<WindowNumber> focusedWindow(ProcessID pid) override;
    void forget(WindowNumber window) override;

    // The 20-byte token that names element `elementNumber` of process `pid`.
    static platform::Bytes remoteToken(ProcessID pid, std::uint64_t elementNumber);
    // "AXPosition" and "AXSize"; a part that cannot be read stays zero.
    static Rect frame(const platform::ax::Accessibility& accessibility,
                      const platform::ax::AXUIElement& element);

private:
    struct Answer {
        bool answered = false;
        std::optional<platform::cf::Value> value;
    };
    using Taken = std::unordered_set<WindowNumber>;

    const platform::ax::Accessibility& accessibility();
    Answer answer(const char* attribute, ProcessID pid);
    bool isWindow(const platform::ax::AXUIElement& element);
    std::optional<WindowNumber> numberFromWindowID(const platform::ax::AXUIElement& element) const;
    std::optional<WindowNumber> matchInWindowList(const platform::ax::AXUIElement& element,
                                                  ProcessID pid, const Taken& taken,
                                                  const platform::cf::Value& windowList);
    ReadWindow read(const platform::ax::AXUIElement& element, WindowNumber window, ProcessID pid);

    platform::ax::Accessibility& accessibility_;
    platform::cg::WindowServer& windowServer_;
    const PrivateAPI& privateAPI_;
    const std::shared_ptr<AXElementStore> store_;
    const std::shared_ptr<UnresponsiveApps> unresponsive_;
    const ProcessID ownPID_;
    std::once_flag shortTimeout_;
};

} // namespace ferrow
