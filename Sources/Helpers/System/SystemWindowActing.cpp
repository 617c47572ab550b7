/*
 * Runs window and app actions one after another on a serial queue. perform only enqueues a job;
 * performNow does the work there and looks the window's element up when the job runs, not when the
 * action was asked for. Closing and minimizing need that element and do nothing without it, while
 * hiding and quitting go by pid alone.
 */
#include "Helpers/System/SystemWindowActing.h"

namespace ferrow {

namespace ax = platform::ax;
namespace cf = platform::cf;

platform::SerialDispatchQueue& SystemWindowActing::sharedQueue() {
    static platform::SerialDispatchQueue queue(queueLabel, queueQuality);
    return queue;
}

SystemWindowActing::SystemWindowActing(const AXElementStore& store,
                                       platform::workspace::Workspace& workspace,
                                       const ax::Accessibility& accessibility,
                                       platform::SerialDispatchQueue& queue)
    : store_(store), workspace_(workspace), accessibility_(accessibility), queue_(queue) {}

SystemWindowActing::~SystemWindowActing() {
    // The jobs hold a bare this. The queue is serial, so once this empty job has run, the earlier
    // ones have too.
    queue_.sync([] {});
}

void SystemWindowActing::perform(WindowAction action, WindowNumber window, ProcessID pid) {
    queue_.async([this, action, window, pid] { performNow(action, window, pid); });
}

void SystemWindowActing::performNow(WindowAction action, WindowNumber window, ProcessID pid) const {
    const auto element = store_.element(window);
    switch (action) {
    case WindowAction::close: {
        if (!element)
            return;
        // Closing presses the window's own close button; a window that offers none is left open.
        cf::Value button;
        if (accessibility_.copyAttributeValue(*element, ax::names::closeButton, button) !=
            ax::AXError::success)
            return;
        if (auto pressable = button.as<ax::AXUIElement>())
            accessibility_.performAction(*pressable, ax::names::press);
        return;
    }
    case WindowAction::minimize:
        if (element)
            accessibility_.setAttributeValue(*element, ax::names::minimized, cf::Value(true));
        return;
    case WindowAction::hideApp:
        // The workspace does nothing for a pid that no longer runs.
        workspace_.hide(pid);
        return;
    case WindowAction::quitApp:
        workspace_.terminate(pid);
        return;
    }
}

} // namespace ferrow
