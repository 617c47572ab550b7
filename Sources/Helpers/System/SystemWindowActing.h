#pragma once

#include "Accessibility/Accessibility.h"
#include "Foundation/DispatchQueue.h"
#include "Helpers/System/AXElementStore.h"
#include "Protocols/WindowActing.h"
#include "Workspace/Workspace.h"

namespace ferrow {

// Window and app actions through Accessibility and the workspace, on the actions queue so that
// the main thread never waits for another app. Everything given must outlive the instance and the
// jobs it queued.
class SystemWindowActing final : public WindowActing {
public:
    static constexpr const char* queueLabel = "com.ferrow.app.actions";
    static constexpr platform::QualityOfService queueQuality =
        platform::QualityOfService::userInitiated;
    // The process-wide actions queue, made on first use.
    static platform::SerialDispatchQueue& sharedQueue();

    SystemWindowActing(const AXElementStore& store, platform::workspace::Workspace& workspace,
                       const platform::ax::Accessibility& accessibility,
                       platform::SerialDispatchQueue& queue = sharedQueue());
    // Waits for the jobs queued so far: they reach what was given, which goes with the owner.
    ~SystemWindowActing() override;
    SystemWindowActing(const SystemWindowActing&) = delete;
    SystemWindowActing& operator=(const SystemWindowActing&) = delete;

    void perform(WindowAction action, WindowNumber window, ProcessID pid) override;

private:
    void performNow(WindowAction action, WindowNumber window, ProcessID pid) const;

    const AXElementStore& store_;
    platform::workspace::Workspace& workspace_;
    const platform::ax::Accessibility& accessibility_;
    platform::SerialDispatchQueue& queue_;
};

} // namespace ferrow
