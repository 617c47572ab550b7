#include "DesktopBackend.h"

#include "Bundles/DesktopFileBundles.h"
#include "Foundation/Log.h"
#include "Foundation/UserDefaults.h"
#include "Helpers/DataDirectory.h"
#include "Process/SystemProcesses.h"
#include "TextInputSources/TextInputSources.h"
#include "X11/X11Desktop.h"
#include "X11/X11KeyboardLayout.h"
#include "X11/X11SystemSwitcher.h"
#include "X11/X11WindowIcons.h"

#include <map>
#include <mutex>
#include <unistd.h>

namespace ferrow {

struct DesktopBackend::Parts {
    platform::bundles::DesktopFileBundles bundles;
    platform::process::SystemProcesses processes;
    platform::FileUserDefaults defaults{platform::FileUserDefaults::standardFile()};
    // One scan of the application folders answers every window class; a class met for the
    // first time after a folder changed (an app installed since) scans again. An app's
    // identity does not change while it runs, so each class is looked up once.
    std::mutex mutex;
    std::optional<platform::bundles::DesktopFileBundles::WindowClassIndex> classIndex;
    std::map<std::string, std::optional<platform::x11::AppIdentity>> identities;
    // Kept from one lookup to the next: what it learnt spares the server round trips. Main thread.
    std::optional<platform::x11::X11WindowIcons> windowIcons;
    // The window manager's own switching bindings behind the symbolic hot keys.
    std::unique_ptr<platform::x11::X11SystemSwitcher> systemSwitcher;

    // Under the mutex.
    std::optional<platform::x11::AppIdentity> identityOf(const std::string& windowClass) {
        if (auto known = identities.find(windowClass); known != identities.end())
            return known->second;
        if (!classIndex)
            classIndex = bundles.windowClassIndex();
        auto app = classIndex->find(windowClass);
        if (!app && classIndex->isStale()) {
            classIndex = bundles.windowClassIndex();
            app = classIndex->find(windowClass);
        }
        std::optional<platform::x11::AppIdentity> identity;
        if (app)
            identity =
                platform::x11::AppIdentity{app->desktopFileID, app->name.value_or(windowClass)};
        return identities.try_emplace(windowClass, identity).first->second;
    }
};

DesktopBackend::Opened DesktopBackend::open(platform::MainQueue& queue, const char* displayName) {
    auto opened = platform::x11::X11Desktop::open(queue, displayName);
    if (!opened.desktop)
        return {nullptr, opened.reason};
    return {std::unique_ptr<DesktopBackend>(
                new DesktopBackend(queue, std::move(opened.desktop), displayName)),
            {}};
}

DesktopBackend::DesktopBackend(platform::MainQueue& queue,
                               std::unique_ptr<platform::x11::X11Desktop> desktop,
                               const char* displayName)
    : queue_(queue), desktop_(std::move(desktop)), parts_(std::make_unique<Parts>()) {
    // The takeover switches the manager's bindings through the private hot-key functions,
    // which exist only where the running manager's bindings can be changed.
    parts_->systemSwitcher =
        platform::x11::X11SystemSwitcher::open(displayName, makeDataDirectory());
    for (const char* name : {"CGSSetSymbolicHotKeyEnabled", "CGSIsSymbolicHotKeyEnabled"})
        if (auto function = parts_->systemSwitcher->lookup(name); function.has_value())
            desktop_->symbols().add(name, std::move(function));
    if (!parts_->systemSwitcher->canControl())
        platform::Log("com.ferrow.app", "Takeover")
            .error("The system switcher cannot be replaced: " +
                   parts_->systemSwitcher->unbindByHand());
    desktop_->workspace().setAppLookup([parts = parts_.get()](const std::string& windowClass) {
        std::lock_guard lock(parts->mutex);
        return parts->identityOf(windowClass);
    });
    // Shortcut labels name the keys of the layout the server uses.
    platform::textinput::setCurrentKeyboardLayout(
        std::make_shared<platform::x11::X11KeyboardLayout>(desktop_->connection()));
    desktop_->connection().addLostHandler([this] {
        if (auto handler = std::exchange(onConnectionLost_, {}))
            handler();
    });
}

DesktopBackend::~DesktopBackend() {
    platform::textinput::setCurrentKeyboardLayout(nullptr);
    // The workspace may still ask on another thread while it is torn down with the desktop.
    desktop_.reset();
}

CompositionRoot::Environment DesktopBackend::environment(WindowOutlining* outliner) {
    return CompositionRoot::Environment{
        .desktop = desktop_->services(),
        .bundles = parts_->bundles,
        .processes = parts_->processes,
        .defaults = parts_->defaults,
        .mainQueue = queue_,
        .dataDirectory = makeDataDirectory(),
        .outliner = outliner,
        .ownPID = static_cast<ProcessID>(::getpid()),
        .systemSwitcherByHand = unbindByHand(),
    };
}

std::optional<platform::cg::CGImage> DesktopBackend::windowIcon(const std::string& bundleID,
                                                                int wantedSide) const {
    if (!parts_->windowIcons)
        parts_->windowIcons.emplace(desktop_->connection(), desktop_->clients(),
                                    desktop_->workspace(),
                                    static_cast<platform::x11::ProcessID>(::getpid()));
    return parts_->windowIcons->appIcon(bundleID, wantedSide);
}

const std::string& DesktopBackend::unbindByHand() const {
    return parts_->systemSwitcher->unbindByHand();
}

void DesktopBackend::flush() {
    parts_->defaults.flush();
}

bool DesktopBackend::isDisplayLost() {
    auto& connection = desktop_->connection();
    if (!connection.isLost())
        connection.reply(xcb_get_input_focus_reply, xcb_get_input_focus(connection.connection()));
    return connection.isLost();
}

void DesktopBackend::setOnConnectionLost(std::function<void()> handler) {
    onConnectionLost_ = std::move(handler);
}

} // namespace ferrow
