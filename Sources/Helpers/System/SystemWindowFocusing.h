#pragma once

#include "Accessibility/Accessibility.h"
#include "Foundation/Bytes.h"
#include "Foundation/DispatchQueue.h"
#include "Helpers/System/AXElementStore.h"
#include "Helpers/System/PrivateAPI.h"
#include "Protocols/WindowFocusing.h"
#include "Workspace/Workspace.h"

#include <cstdint>

namespace ferrow {

// Focuses through the workspace and Accessibility, on the focus queue so that the main thread
// never waits for another app. With onlyThisWindow it brings the one window forward through the
// private process functions, falling back to activating the app with all its windows.
// Everything given must outlive the instance and the jobs it queued.
class SystemWindowFocusing final : public WindowFocusing {
public:
    static constexpr const char* queueLabel = "com.ferrow.app.focus";
    static constexpr platform::QualityOfService queueQuality =
        platform::QualityOfService::userInteractive;
    // The process-wide focus queue, made on first use.
    static platform::SerialDispatchQueue& sharedQueue();

    SystemWindowFocusing(const AXElementStore& store, platform::workspace::Workspace& workspace,
                         const platform::ax::Accessibility& accessibility, const PrivateAPI& api,
                         platform::SerialDispatchQueue& queue = sharedQueue());
    // Waits for the jobs queued so far: they reach what was given, which goes with the owner.
    ~SystemWindowFocusing() override;
    SystemWindowFocusing(const SystemWindowFocusing&) = delete;
    SystemWindowFocusing& operator=(const SystemWindowFocusing&) = delete;

    void focus(WindowNumber window, ProcessID pid, bool onlyThisWindow) override;
    void activate(ProcessID pid) override;

    // The record posted twice to bring one window forward; `sequence` is 1, then 2.
    static constexpr std::size_t eventRecordSize = 0xF8;
    static platform::Bytes eventRecord(WindowNumber window, std::uint8_t sequence);
    // The mode of _SLPSSetFrontProcessWithOptions that brings only the given window forward.
    static constexpr std::uint32_t userGeneratedMode = 0x200;

private:
    void focusNow(WindowNumber window, ProcessID pid, bool onlyThisWindow) const;
    bool bringForwardAlone(WindowNumber window, ProcessID pid,
                           const platform::ax::AXUIElement& element) const;
    std::optional<platform::workspace::RunningApplication> application(ProcessID pid) const;

    const AXElementStore& store_;
    platform::workspace::Workspace& workspace_;
    const platform::ax::Accessibility& accessibility_;
    const PrivateAPI& api_;
    platform::SerialDispatchQueue& queue_;
};

} // namespace ferrow
