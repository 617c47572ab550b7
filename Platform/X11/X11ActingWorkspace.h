#pragma once

#include "X11/X11WindowControl.h"
#include "X11/X11Workspace.h"

namespace ferrow::platform::x11 {

// The workspace with the app requests carried out by the window manager: hiding minimises every
// window of the app, quitting closes each of them, activating brings the front one forward (with
// all the others first when asked).
class X11ActingWorkspace final : public X11Workspace {
public:
    // The control must outlive the workspace.
    X11ActingWorkspace(X11Clients& clients, MainQueue& queue, X11WindowControl& control)
        : X11Workspace(clients, queue), control_(control) {}

    bool hide(ProcessID pid) override { return control_.hideApp(pid); }
    bool unhide(ProcessID pid) override { return control_.unhideApp(pid); }
    bool terminate(ProcessID pid) override { return control_.quitApp(pid); }
    bool activate(ProcessID pid, ActivationOptions options) override {
        return control_.activateApp(pid, (options & activateAllWindows) != 0);
    }

private:
    X11WindowControl& control_;
};

} // namespace ferrow::platform::x11
