/*
 * Each step changes the one scene the builder holds and returns the builder, so that calls chain.
 * Their order matters: Spaces go to the display added last, and faults and windows without a pid
 * to the app added last.
 */
#include "SimulatedDesktop/SceneBuilder.h"

#include <stdexcept>

namespace ferrow::platform::simulated {

Display& SceneBuilder::lastDisplay() {
    if (scene_.displays.empty())
        throw std::logic_error("SceneBuilder: Spaces need a display first");
    return scene_.displays.back();
}

SceneBuilder& SceneBuilder::display(std::string name, cf::Rect frame, std::string uuid) {
    Display display{.name = std::move(name), .uuid = std::move(uuid), .frame = frame};
    // The id counter runs on over all displays: after a first display with three Spaces, ids 1 to
    // 3, the next one begins at 4.
    display.spaces.push_back({nextSpace_++, false});
    display.currentSpace = display.spaces.front().id;
    scene_.displays.push_back(std::move(display));
    return *this;
}

SceneBuilder& SceneBuilder::spaces(int count) {
    auto& display = lastDisplay();
    int desktops = 0;
    // Full-screen Spaces do not count towards the total: one desktop and one full-screen Space
    // with a count of 3 gain two desktops. A count below the present number removes nothing.
    for (const auto& space : display.spaces)
        desktops += space.isFullScreen ? 0 : 1;
    for (; desktops < count; ++desktops)
        display.spaces.push_back({nextSpace_++, false});
    return *this;
}

SceneBuilder& SceneBuilder::fullScreenSpace() {
    lastDisplay().spaces.push_back({nextSpace_++, true});
    return *this;
}

SceneBuilder& SceneBuilder::currentSpace(SpaceID space) {
    // Only the display that owns the Space changes; the others keep their current one.
    for (auto& display : scene_.displays)
        for (const auto& candidate : display.spaces)
            if (candidate.id == space) {
                display.currentSpace = space;
                return *this;
            }
    throw std::logic_error("SceneBuilder: no such Space");
}

SceneBuilder& SceneBuilder::app(ProcessID pid, std::string bundleIdentifier, std::string name) {
    return app(
        App{.pid = pid, .bundleIdentifier = std::move(bundleIdentifier), .name = std::move(name)});
}

SceneBuilder& SceneBuilder::app(App app) {
    scene_.apps.push_back(std::move(app));
    return *this;
}

SceneBuilder& SceneBuilder::faults(AppFaults faults) {
    if (scene_.apps.empty())
        throw std::logic_error("SceneBuilder: faults need an app first");
    scene_.apps.back().faults = std::move(faults);
    return *this;
}

SceneBuilder& SceneBuilder::window(Window window) {
    // Pid 0 means unset. A pid that is given is stored without a check that such an app was added.
    if (window.pid == 0) {
        if (scene_.apps.empty())
            throw std::logic_error("SceneBuilder: a window needs an app first");
        window.pid = scene_.apps.back().pid;
    }
    scene_.windows.push_back(std::move(window));
    return *this;
}

SceneBuilder& SceneBuilder::window(std::string title, cf::Rect frame) {
    return window(Window{.title = std::move(title), .frame = frame});
}

SceneBuilder& SceneBuilder::frontmost(ProcessID pid) {
    scene_.frontmost = pid;
    return *this;
}

} // namespace ferrow::platform::simulated
