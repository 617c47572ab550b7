/*
 * Brings a window or an app to the front from jobs on a serial queue. focus enqueues focusNow,
 * which unhides the app and restores the window, then tries bringForwardAlone if only that window
 * is wanted. When that returns false, or was not wanted, it activates the app with its windows and
 * raises the chosen one. The app and the element are looked up inside the job, so they reflect the
 * moment it runs.
 */
#include "Helpers/System/SystemWindowFocusing.h"

namespace ferrow {

namespace ax = platform::ax;
namespace cf = platform::cf;
namespace pf = platform::privatefunctions;
using platform::workspace::RunningApplication;
using platform::workspace::Workspace;

platform::SerialDispatchQueue& SystemWindowFocusing::sharedQueue() {
    static platform::SerialDispatchQueue queue(queueLabel, queueQuality);
    return queue;
}

SystemWindowFocusing::SystemWindowFocusing(const AXElementStore& store, Workspace& workspace,
                                           const ax::Accessibility& accessibility,
                                           const PrivateAPI& api,
                                           platform::SerialDispatchQueue& queue)
    : store_(store), workspace_(workspace), accessibility_(accessibility), api_(api),
      queue_(queue) {}

SystemWindowFocusing::~SystemWindowFocusing() {
    queue_.sync([] {});
}

void SystemWindowFocusing::focus(WindowNumber window, ProcessID pid, bool onlyThisWindow) {
    queue_.async([this, window, pid, onlyThisWindow] { focusNow(window, pid, onlyThisWindow); });
}

void SystemWindowFocusing::activate(ProcessID pid) {
    queue_.async([this, pid] {
        // The app may have quit while the job waited; then nothing is done.
        auto app = application(pid);
        if (!app)
            return;
        if (app->isHidden)
            workspace_.unhide(pid);
        workspace_.activate(pid, Workspace::activateNoOptions);
    });
}

platform::Bytes SystemWindowFocusing::eventRecord(WindowNumber window, std::uint8_t sequence) {
    platform::Bytes record(eventRecordSize, 0);
    // The size must fit this single byte: 0xF8 is 248, below the limit of 255.
    record[0x04] = static_cast<std::uint8_t>(eventRecordSize);
    record[0x08] = sequence;
    for (std::size_t offset = 0x20; offset < 0x30; ++offset)
        record[offset] = 0xFF;
    record[0x3A] = 0x10;
    // The low 32 bits go in lowest byte first: window 0x1234 is stored as 34 12 00 00 from 0x3C
    // on.
    for (std::size_t index = 0; index < 4; ++index)
        record[0x3C + index] = static_cast<std::uint8_t>(window >> (8 * index));
    return record;
}

std::optional<RunningApplication> SystemWindowFocusing::application(ProcessID pid) const {
    for (auto& app : workspace_.runningApplications())
        if (app.processIdentifier == pid && !app.isTerminated)
            return app;
    return std::nullopt;
}

void SystemWindowFocusing::focusNow(WindowNumber window, ProcessID pid, bool onlyThisWindow) const {
    // Either may be missing without the other, so each step below tests the one it needs.
    const auto app = application(pid);
    const auto element = store_.element(window);
    if (app && app->isHidden)
        workspace_.unhide(pid);
    if (element) {
        // A minimized window is restored before it is raised; a failed read counts as not
        // minimized.
        cf::Value minimized;
        if (accessibility_.copyAttributeValue(*element, ax::names::minimized, minimized) ==
                ax::AXError::success &&
            cf::booleanValue(minimized) == true)
            accessibility_.setAttributeValue(*element, ax::names::minimized, cf::Value(false));
        // Success must return here, since the activation below would bring the app's other windows
        // along.
        if (onlyThisWindow && bringForwardAlone(window, pid, *element))
            return;
    }
    if (app)
        workspace_.activate(pid, Workspace::activateAllWindows);
    // Done after the activation, so that this window ends above the others it brought forward.
    if (element) {
        accessibility_.performAction(*element, ax::names::raise);
        accessibility_.setAttributeValue(*element, ax::names::main, cf::Value(true));
    }
}

bool SystemWindowFocusing::bringForwardAlone(WindowNumber window, ProcessID pid,
                                             const ax::AXUIElement& element) const {
    const auto& processForPID = api_.processForPID();
    const auto& setFrontProcess = api_.setFrontProcess();
    const auto& postEventRecord = api_.postEventRecord();
    // Each false return comes before the first call that changes anything, so the caller's
    // fallback starts from an untouched state.
    if (!processForPID || !setFrontProcess || !postEventRecord)
        return false;
    pf::ProcessSerialNumber psn;
    if ((*processForPID)(pid, &psn) != 0)
        return false;
    // The statuses of these are not reliable, so they are not looked at.
    (*setFrontProcess)(&psn, window, userGeneratedMode);
    (*postEventRecord)(&psn, eventRecord(window, 1));
    (*postEventRecord)(&psn, eventRecord(window, 2));
    accessibility_.performAction(element, ax::names::raise);
    return true;
}

} // namespace ferrow
