#pragma once

#include "SimulatedDesktop/Scene.h"

#include <string>

namespace ferrow::platform::simulated {

// Builds a scene step by step. Space ids are handed out from 1 in the order the Spaces are made,
// over all displays; apps are launched in the order given; windows are stacked front to back in
// the order given and belong to the last app unless they name their pid. What is left open (a
// window's number and Space, focus, the front app) the desktop fills in when it loads the scene.
//
//     SceneBuilder().display("Main", {0, 0, 1440, 900}).spaces(3)
//         .app(501, "com.apple.Safari", "Safari").window("Start", {0, 25, 800, 600})
//         .window({.title = "Elsewhere", .spaces = {2}})
//         .build();
class SceneBuilder {
public:
    // A display with one desktop Space, current.
    SceneBuilder& display(std::string name, cf::Rect frame, std::string uuid = {});
    // Gives the last display `count` desktop Spaces in all.
    SceneBuilder& spaces(int count);
    SceneBuilder& fullScreenSpace();
    SceneBuilder& currentSpace(SpaceID space);

    SceneBuilder& app(ProcessID pid, std::string bundleIdentifier, std::string name);
    SceneBuilder& app(App app);
    // The faults of the last app.
    SceneBuilder& faults(AppFaults faults);

    SceneBuilder& window(Window window);
    SceneBuilder& window(std::string title, cf::Rect frame);
    SceneBuilder& frontmost(ProcessID pid);

    Scene build() const { return scene_; }

private:
    Display& lastDisplay();
    Scene scene_;
    SpaceID nextSpace_ = 1;
};

} // namespace ferrow::platform::simulated
