#pragma once

#include "Engine/Session/SwitchSession.h"
#include "Engine/Switcher/SwitcherPositioner.h"
#include "Foundation/Subject.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class QWidget;

namespace ferrow::platform {
class MainQueue;
}

namespace ferrow {

class SwitcherPanel;
class SwitcherViewModel;

// Shows the switcher panel while the session shows and hides it otherwise; in the sticky state
// the panel takes focus and hands its keys to the session. While visible it is measured and
// placed again after every change of the session, on the displays the settings ask for, with
// one mirror panel per further display. Main thread only.
class SwitcherController {
public:
    using ContentFactory = std::function<std::unique_ptr<QWidget>(SwitcherViewModel&)>;
    using PointerLocation = std::function<SwitcherPositioner::Point()>;
    // The displays, the main one (with the menu bar) first.
    using ScreenList = std::function<std::vector<SwitcherPositioner::Screen>()>;

    struct Dependencies {
        // The model, its session and its settings store must outlive the controller.
        SwitcherViewModel& model;
        // Where the controller handles each change, one turn after its announcement.
        platform::MainQueue& mainQueue;
        // Makes the content of one panel: the main one and each mirror.
        ContentFactory makeContent;
        // Whether showing records where the pointer is, for the hover rule.
        bool tracksPointer = true;
        PointerLocation mouseLocation = cursorLocation;
        ScreenList screens = systemScreens;
    };

    explicit SwitcherController(Dependencies dependencies);
    SwitcherController(const SwitcherController&) = delete;
    SwitcherController& operator=(const SwitcherController&) = delete;
    ~SwitcherController();

    SwitcherPanel& panel() const { return *panel_; }
    const std::vector<std::unique_ptr<SwitcherPanel>>& mirrors() const { return mirrors_; }

    static SwitcherPositioner::Point cursorLocation();
    static std::vector<SwitcherPositioner::Screen> systemScreens();

private:
    using State = SwitchSession::State;

    void scheduleRefresh();
    void refresh();
    void apply(State state);
    void show();
    void hide();
    void place();
    void matchMirrors(std::size_t count);
    std::unique_ptr<SwitcherPanel> makePanel();
    void watchScreens();
    void installKeyMonitor();
    void removeKeyMonitor();

    SwitcherViewModel& model_;
    SwitchSession& session_;
    platform::MainQueue& mainQueue_;
    ContentFactory makeContent_;
    bool tracksPointer_;
    PointerLocation mouseLocation_;
    ScreenList screens_;
    std::unique_ptr<SwitcherPanel> panel_;
    std::vector<std::unique_ptr<SwitcherPanel>> mirrors_;
    // The state last handled: the session announces before it changes, so each announcement is
    // compared with this one turn later, when the change is in.
    std::optional<State> handled_;
    bool refreshPending_ = false;
    // Queued work holds this weakly and does nothing once the controller is gone.
    std::shared_ptr<SwitcherController*> token_ = std::make_shared<SwitcherController*>(this);
    // Ends the watches on displays coming, going and changing.
    std::unique_ptr<QObject> screenWatch_;
    platform::AnyCancellable sessionWatch_;
};

} // namespace ferrow
