// Which outline, if any, goes around a window while choosing and right after switching.

#include "Engine/Highlight/HighlightPlanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

using namespace ferrow;
using HighlightPlanner::DisplayOptions;
using HighlightPlanner::Moment;

namespace {

// Rows plan with `here` as the sole current Space, so a window in `elsewhere` is outside it.
constexpr SpaceID here = 5, elsewhere = 6;

// What a row may change before planning.
struct Input {
    WindowInfo window;
    DisplayOptions display;
    // 15 lies below 26, where the corner radius goes from 10 to 20, so an unedited row expects 10.
    int systemMajorVersion = 15;
    FerrowSettings settings;
};

// A window well above the smallest outlined size, in the current Space, with the other options at
// their defaults. Every row starts from a new copy, so whatever differs in its result comes from
// its own edit.
Input baseInput() {
    Input input;
    input.window.id = 10;
    input.window.spaceID = here;
    input.window.frame = {100, 50, 800, 600};
    return input;
}

// What an unedited input gives while choosing. The frame is the window's own, 10 is the corner
// radius that the version rows replace by 20, and 0.08 is the timing that reduced motion sets to
// 0.
WindowOutline choosingOutline() {
    return {Rect{100, 50, 800, 600},    10, HighlightColor::accent, 1.5, 12,
            WindowOutline::Appear{0.08}};
}

// After switching, the plain outline differs from the choosing one in its timing alone; a change
// to the shared look belongs in choosingOutline().
WindowOutline flashOutline() {
    auto outline = choosingOutline();
    outline.timing = WindowOutline::Flash{0.12, 0.15, 0.45};
    return outline;
}

using Edit = std::function<void(Input&)>;
using Expect = std::function<void(WindowOutline&)>;

struct Row {
    const char* name;
    Moment moment;
    Edit edit;
    // Applied to the plain outline of the moment; none when no outline is expected.
    std::optional<Expect> expect;
};

// An expectation that changes nothing: the plain outline must appear. It is the opposite of
// std::nullopt, which demands no outline.
const Expect same = [](WindowOutline&) {};

// The sizes are captured by value because the returned lambda runs after this call has ended.
Edit frame(double width, double height) {
    return [=](Input& in) { in.window.frame.width = width, in.window.frame.height = height; };
}

std::optional<WindowOutline> plan(const Input& in, Moment moment) {
    return HighlightPlanner::outline(in.window, moment, {here}, in.display, in.systemMajorVersion,
                                     in.settings);
}

} // namespace

TEST(HighlightPlanning, Rows) {
    // NaN makes every ordered comparison false, so a check of the form width < 40 would let it
    // through, and infinity passes such a check too; both need rows of their own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto noEdit = [](Input&) {};
    const auto reduceMotion = [](Input& in) { in.display.reduceMotion = true; };
    const auto increaseContrast = [](Input& in) { in.display.increaseContrast = true; };
    const auto both = [](Input& in) { in.display = {true, true}; };
    const auto version = [](int v) { return [v](Input& in) { in.systemMajorVersion = v; }; };
    // Takes the version as well, because square corners must win over both radii, 10 on version 14
    // and 20 on version 26.
    const auto fullScreenOn = [](int v) {
        return [v](Input& in) { in.window.isFullScreen = true, in.systemMajorVersion = v; };
    };
    const auto square = [](WindowOutline& o) { o.cornerRadius = 0; };
    // Leaves the timing alone, so the rows that use it by itself also check that more contrast
    // does not alter how the outline appears or flashes.
    const auto contrast = [](WindowOutline& o) { o.lineWidth = 2.0, o.glowRadius = 0; };

    for (const auto& row : std::vector<Row>{
             {"plain while choosing", Moment::choosing, noEdit, same},
             {"plain after switching", Moment::afterSwitching, noEdit, same},

             {"39 wide is too small", Moment::choosing, frame(39, 300), std::nullopt},
             {"39 high is too small", Moment::afterSwitching, frame(300, 39), std::nullopt},
             {"39.99 high is too small", Moment::choosing, frame(300, 39.99), std::nullopt},
             {"40 by 40 is outlined", Moment::choosing, frame(40, 40),
              [](WindowOutline& o) { o.frame.width = 40, o.frame.height = 40; }},
             {"a negative size is too small", Moment::choosing, frame(-800, 600), std::nullopt},
             {"a NaN size is nothing to outline", Moment::choosing, frame(nan, 600), std::nullopt},
             {"an infinite size is nothing to outline", Moment::afterSwitching, frame(inf, 600),
              std::nullopt},

             {"another Space while choosing", Moment::choosing,
              [](Input& in) { in.window.spaceID = elsewhere; }, std::nullopt},
             {"another Space after switching", Moment::afterSwitching,
              [](Input& in) { in.window.spaceID = elsewhere; }, same},
             {"no Space known while choosing", Moment::choosing,
              [](Input& in) { in.window.spaceID.reset(); }, same},
             {"minimised while choosing", Moment::choosing,
              [](Input& in) { in.window.isMinimized = true; }, std::nullopt},
             {"minimised after switching", Moment::afterSwitching,
              [](Input& in) { in.window.isMinimized = true; }, same},
             {"hidden app while choosing", Moment::choosing,
              [](Input& in) { in.window.isAppHidden = true; }, std::nullopt},
             {"hidden app after switching", Moment::afterSwitching,
              [](Input& in) { in.window.isAppHidden = true; }, same},

             {"version 14 rounds by 10", Moment::choosing, version(14), same},
             {"version 25 rounds by 10", Moment::choosing, version(25), same},
             {"version 26 rounds by 20", Moment::choosing, version(26),
              [](WindowOutline& o) { o.cornerRadius = 20; }},
             {"version 27 rounds by 20", Moment::afterSwitching, version(27),
              [](WindowOutline& o) { o.cornerRadius = 20; }},
             {"full screen on 14 is square", Moment::choosing, fullScreenOn(14), square},
             {"full screen on 26 is square", Moment::afterSwitching, fullScreenOn(26), square},

             {"contrast while choosing", Moment::choosing, increaseContrast, contrast},
             {"contrast after switching keeps the timing", Moment::afterSwitching, increaseContrast,
              contrast},
             {"reduced motion while choosing keeps the glow", Moment::choosing, reduceMotion,
              [](WindowOutline& o) { o.timing = WindowOutline::Appear{0}; }},
             {"reduced motion after switching drops the glow", Moment::afterSwitching, reduceMotion,
              [](WindowOutline& o) {
                  // After switching, reduced motion replaces the whole flash and removes the glow;
                  // while choosing it just sets the appear time to 0.
                  o.glowRadius = 0, o.timing = HighlightPlanner::reducedPulse;
              }},
             {"both while choosing", Moment::choosing, both,
              [&](WindowOutline& o) { contrast(o), o.timing = WindowOutline::Appear{0}; }},
             {"both after switching", Moment::afterSwitching, both,
              [&](WindowOutline& o) { contrast(o), o.timing = HighlightPlanner::reducedPulse; }},

             {"off while choosing", Moment::choosing,
              [](Input& in) { in.settings.highlightWhileChoosing = false; }, std::nullopt},
             {"off while choosing still flashes", Moment::afterSwitching,
              [](Input& in) { in.settings.highlightWhileChoosing = false; }, same},
             {"off after switching", Moment::afterSwitching,
              [](Input& in) { in.settings.highlightAfterSwitching = false; }, std::nullopt},
             {"off after switching still shows while choosing", Moment::choosing,
              [](Input& in) { in.settings.highlightAfterSwitching = false; }, same},
             {"the colour is the setting's", Moment::choosing,
              [](Input& in) { in.settings.highlightColor = HighlightColor::white; },
              [](WindowOutline& o) { o.color = HighlightColor::white; }},
         }) {
        auto input = baseInput();
        row.edit(input);
        std::optional<WindowOutline> expected;
        if (row.expect) {
            // The moment picks the starting outline, then the row's expectation edits it. Without
            // an expectation the optional stays empty, and the comparison below passes only if the
            // plan is empty too.
            expected = row.moment == Moment::choosing ? choosingOutline() : flashOutline();
            (*row.expect)(*expected);
        }
        EXPECT_EQ(plan(input, row.moment), expected) << row.name;
    }
}

// The rows compare against the constant itself and would follow any change to it, so its values
// are pinned here.
TEST(HighlightPlanning, ReducedPulseHoldsAQuarterSecondWithoutFadingIn) {
    EXPECT_EQ(HighlightPlanner::reducedPulse,
              (WindowOutline::Timing{WindowOutline::Flash{0, 0.25, 0.15}}));
}

TEST(HighlightPlanning, TheSnapshotsCurrentSpacesDecideWhileChoosing) {
    WindowServerSnapshot snapshot;
    // The last flag marks the Space that is current on its display: false for 5, true for 6.
    snapshot.spaces = {{here, "D1", 1, false, false}, {elsewhere, "D2", 1, false, true}};
    auto input = baseInput();
    // Captures by reference, so the later change of the window's Space is seen by the next call.
    const auto choose = [&] {
        return HighlightPlanner::outline(input.window, Moment::choosing, snapshot, input.display,
                                         input.systemMajorVersion, input.settings);
    };
    EXPECT_EQ(choose(), std::nullopt) << "Space 5 is not current on its display";
    input.window.spaceID = elsewhere;
    EXPECT_EQ(choose(), choosingOutline());
    // The window still names Space 6, yet nothing lists it as current, so it gets no outline. A
    // window whose own Space is unknown does get one while choosing.
    EXPECT_EQ(HighlightPlanner::outline(input.window, Moment::choosing,
                                        WindowServerSnapshot::empty(), input.display,
                                        input.systemMajorVersion, input.settings),
              std::nullopt)
        << "a listing without Spaces has no current one";
}
