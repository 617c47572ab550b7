/*
 * Defines the enums behind the settings and pairs their values with strings. Each enum gets an
 * EnumStrings table, and all but SettingsSection are then passed to FERROW_ENUM_JSON as well.
 * Adding a value takes an enumerator, a table row and a higher row count together.
 */
#pragma once

#include "Models/EnumJSON.h"
#include "Models/EnumStrings.h"

namespace ferrow {

enum class ShowDelay { immediately, shortHold, longerHold };
// A SwitcherLayout starts out as adaptive. An order that comes from a rule is held there as
// RuleOrder, not as a value here.
enum class ArrangeMode { adaptive, recent, mostUsed };
enum class FirstStop { previousWindow, mostLikelyWindow };
enum class SpacesScope { allSpaces, currentSpace };
enum class DisplaysScope { allDisplays, pointerDisplay };
enum class PanelDisplay { pointerDisplay, mainDisplay, allDisplays };
// SwitcherMetrics::tileWidth singles out icons; previews and list share the preview tile's width
// there.
enum class SwitcherStyle { previews, list, icons };
// The order matters: SwitcherMetrics::forSize casts the value to an index into its size table, so
// medium (1) picks the second row. Reordering or inserting a size means changing that table in
// step.
enum class SwitcherSize { small, medium, large };
enum class AppearanceMode { system, light, dark };
enum class HighlightColor { accent, system, white };
enum class TabPlacement { afterPrevious, searchOnly };

// The settings window's panes in sidebar order; never stored in the settings.
enum class SettingsSection {
    // Unlike the other tables here, the one for these values holds capitalised strings, so general
    // maps to "General".
    general,
    order,
    windows,
    appearance,
    rules,
    tabs,
    learning,
    updates,
    about
};

// The variadic part is needed because the preprocessor splits the braced pairs at their inner
// commas; __VA_ARGS__ puts them back together. N must equal the number of pairs: too small does
// not compile, while too large compiles and fills the rest with the first enumerator and an empty
// string.
#define FERROW_ENUM_TABLE(E, N, ...)                                                               \
    template <> struct EnumStrings<E> {                                                            \
        static constexpr std::array<std::pair<E, std::string_view>, N> table{{__VA_ARGS__}};       \
    };

FERROW_ENUM_TABLE(ShowDelay, 3, {ShowDelay::immediately, "immediately"},
                  {ShowDelay::shortHold, "shortHold"}, {ShowDelay::longerHold, "longerHold"})
FERROW_ENUM_TABLE(ArrangeMode, 3, {ArrangeMode::adaptive, "adaptive"},
                  {ArrangeMode::recent, "recent"}, {ArrangeMode::mostUsed, "mostUsed"})
FERROW_ENUM_TABLE(FirstStop, 2, {FirstStop::previousWindow, "previousWindow"},
                  {FirstStop::mostLikelyWindow, "mostLikelyWindow"})
FERROW_ENUM_TABLE(SpacesScope, 2, {SpacesScope::allSpaces, "allSpaces"},
                  {SpacesScope::currentSpace, "currentSpace"})
FERROW_ENUM_TABLE(DisplaysScope, 2, {DisplaysScope::allDisplays, "allDisplays"},
                  {DisplaysScope::pointerDisplay, "pointerDisplay"})
FERROW_ENUM_TABLE(PanelDisplay, 3, {PanelDisplay::pointerDisplay, "pointerDisplay"},
                  {PanelDisplay::mainDisplay, "mainDisplay"},
                  {PanelDisplay::allDisplays, "allDisplays"})
FERROW_ENUM_TABLE(SwitcherStyle, 3, {SwitcherStyle::previews, "previews"},
                  {SwitcherStyle::list, "list"}, {SwitcherStyle::icons, "icons"})
FERROW_ENUM_TABLE(SwitcherSize, 3, {SwitcherSize::small, "small"}, {SwitcherSize::medium, "medium"},
                  {SwitcherSize::large, "large"})
FERROW_ENUM_TABLE(AppearanceMode, 3, {AppearanceMode::system, "system"},
                  {AppearanceMode::light, "light"}, {AppearanceMode::dark, "dark"})
FERROW_ENUM_TABLE(HighlightColor, 3, {HighlightColor::accent, "accent"},
                  {HighlightColor::system, "system"}, {HighlightColor::white, "white"})
FERROW_ENUM_TABLE(TabPlacement, 2, {TabPlacement::afterPrevious, "afterPrevious"},
                  {TabPlacement::searchOnly, "searchOnly"})
FERROW_ENUM_TABLE(SettingsSection, 9, {SettingsSection::general, "General"},
                  {SettingsSection::order, "Order"}, {SettingsSection::windows, "Windows"},
                  {SettingsSection::appearance, "Appearance"}, {SettingsSection::rules, "Rules"},
                  {SettingsSection::tabs, "Tabs"}, {SettingsSection::learning, "Learning"},
                  {SettingsSection::updates, "Updates"}, {SettingsSection::about, "About"})

FERROW_ENUM_JSON(ShowDelay)
FERROW_ENUM_JSON(ArrangeMode)
FERROW_ENUM_JSON(FirstStop)
FERROW_ENUM_JSON(SpacesScope)
FERROW_ENUM_JSON(DisplaysScope)
FERROW_ENUM_JSON(PanelDisplay)
FERROW_ENUM_JSON(SwitcherStyle)
FERROW_ENUM_JSON(SwitcherSize)
FERROW_ENUM_JSON(AppearanceMode)
FERROW_ENUM_JSON(HighlightColor)
FERROW_ENUM_JSON(TabPlacement)

} // namespace ferrow
