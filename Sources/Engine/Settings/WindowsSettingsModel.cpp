/*
 * Supplies the fixed choices and the value-dependent texts of a settings pane, while the base
 * class does the writing of fields. Lists that do not vary are function-local statics handed out
 * by reference; captions and notes that follow a setting are chosen on each call from the store's
 * current snapshot. A settings change therefore needs no handling here: the base announces it, and
 * the redrawn views ask for the texts again.
 */
#include "Engine/Settings/WindowsSettingsModel.h"

namespace ferrow {

// The pane has no refresh signal of its own: it follows the store alone.
WindowsSettingsModel::WindowsSettingsModel(Dependencies dependencies)
    : SettingsPaneModel(dependencies.settings), neverShow_(dependencies.neverShow) {}

// A Space is a desktop here; the word stays, as in the General pane's scopes.
const std::vector<SettingsChoice<SpacesScope>>& WindowsSettingsModel::spacesChoices() {
    // Built on the first call and kept until the program ends, so a caller may hold on to the
    // returned reference.
    static const std::vector<SettingsChoice<SpacesScope>> choices{
        {SpacesScope::allSpaces, "All Spaces"},
        {SpacesScope::currentSpace, "This Space"},
    };
    return choices;
}

const std::vector<SettingsChoice<DisplaysScope>>& WindowsSettingsModel::displaysChoices() {
    static const std::vector<SettingsChoice<DisplaysScope>> choices{
        {DisplaysScope::allDisplays, "All displays"},
        {DisplaysScope::pointerDisplay, "Display with the pointer"},
    };
    return choices;
}

const std::vector<SettingsChoice<PanelDisplay>>& WindowsSettingsModel::panelDisplayChoices() {
    static const std::vector<SettingsChoice<PanelDisplay>> choices{
        {PanelDisplay::pointerDisplay, "Display with the pointer"},
        {PanelDisplay::mainDisplay, "Main display"},
        {PanelDisplay::allDisplays, "Every display"},
    };
    return choices;
}

// Minimised windows sit in the taskbar here, and no key hides an app: a hidden app is one whose
// windows are all minimised.
const std::vector<WindowsSettingsModel::Toggle>& WindowsSettingsModel::showToggles() {
    // Each switch carries a pointer to the settings member it controls, which a view can hand to
    // binding() without a case per switch. Keep the pointer matched to the texts beside it: these
    // fields are all bool, so a mix-up would still compile.
    static const std::vector<Toggle> toggles{
        {"settings.windows.minimised", "Minimised windows",
         "Windows minimised to the taskbar are listed, and come back when chosen.",
         &FerrowSettings::showMinimized},
        {"settings.windows.hiddenApps", "Windows of hidden apps",
         "Windows of hidden apps are listed. Choosing one shows the app again.",
         &FerrowSettings::showHiddenApps},
        {"settings.windows.windowlessApps", "Apps with no open windows",
         "Running apps with no window are listed last. Choosing one brings the app forward.",
         &FerrowSettings::showWindowlessApps},
    };
    return toggles;
}

// Returned by value, unlike the fixed switches, because the caption depends on the setting: true
// gives the text about the other windows staying, false the one about all of them coming forward.
// The id and the field are the same either way.
WindowsSettingsModel::Toggle WindowsSettingsModel::focusOnlyChosenToggle() const {
    const bool only = store().snapshot()->focusOnlyChosenWindow;
    return {"settings.windows.focusOnlyChosen", "Bring forward only the window you chose",
            only ? "The app\u2019s other windows stay where they are."
                 : "All of the app\u2019s windows come forward, as with the desktop\u2019s own "
                   "switcher.",
            &FerrowSettings::focusOnlyChosenWindow};
}

std::string WindowsSettingsModel::spacesNote() const {
    // With currentSpace stored the function returns here; allSpaces breaks out to the last line,
    // which also covers a value outside the named cases. There is no default label, so a compiler
    // that checks enum switches can point out a case added later.
    switch (store().snapshot()->spaces) {
    case SpacesScope::currentSpace:
        return "Only windows on the desktop you are on.";
    case SpacesScope::allSpaces:
        break;
    }
    return "Windows on every desktop, and those in full screen.";
}

std::string WindowsSettingsModel::displaysNote() const {
    switch (store().snapshot()->displays) {
    case DisplaysScope::pointerDisplay:
        return "Only windows on the display the pointer is on.";
    case DisplaysScope::allDisplays:
        break;
    }
    return "Windows on every display.";
}

std::string WindowsSettingsModel::panelDisplayNote() const {
    // Follows the same pattern as the other notes, with pointerDisplay as the case that falls to
    // the final return.
    switch (store().snapshot()->panelDisplay) {
    case PanelDisplay::mainDisplay:
        return "The switcher always opens on the main display.";
    case PanelDisplay::allDisplays:
        return "The switcher opens on every display at once.";
    case PanelDisplay::pointerDisplay:
        break;
    }
    return "The switcher opens on the display the pointer is on.";
}

std::string WindowsSettingsModel::neverShowFooter() {
    return "These apps and their windows never appear in the switcher.";
}

} // namespace ferrow
