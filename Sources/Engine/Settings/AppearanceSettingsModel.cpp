/*
 * Supplies the choices, the Screen Recording answer and the actions behind a settings pane. The
 * four choice lists are built on first use and shared from then on, two from the enums' raw values
 * and two with titles written out. The grant is cached by the constructor and compared with a
 * fresh reading in paneShown, so allowPreviews only opens the request and leaves the cached answer
 * alone.
 */
#include "Engine/Settings/AppearanceSettingsModel.h"

#include "Protocols/AppRouting.h"
#include "Protocols/SystemStateReading.h"

#include <cassert>
#include <cctype>

namespace ferrow {

namespace {

// The raw value with its first letter capitalised.
template <typename E> std::vector<SettingsChoice<E>> capitalisedChoices() {
    std::vector<SettingsChoice<E>> choices;
    for (E value : allCases<E>()) {
        std::string title(rawValue(value));
        // std::toupper is undefined for negative values other than EOF, and a plain char may be
        // signed, hence the cast on the way in.
        title[0] = char(std::toupper(static_cast<unsigned char>(title[0])));
        choices.push_back({value, std::move(title)});
    }
    return choices;
}

} // namespace

// The pane has no refresh signal of its own: it redraws for settings changes and for its grant.
AppearanceSettingsModel::AppearanceSettingsModel(Dependencies dependencies)
    : SettingsPaneModel(dependencies.settings), permissions_(dependencies.permissions),
      router_(dependencies.router),
      previewsAllowed_(dependencies.permissions.current().screenRecording) {}

const std::vector<SettingsChoice<SwitcherStyle>>& AppearanceSettingsModel::styleChoices() {
    static const auto choices = capitalisedChoices<SwitcherStyle>();
    return choices;
}

const std::vector<SettingsChoice<SwitcherSize>>& AppearanceSettingsModel::sizeChoices() {
    static const auto choices = capitalisedChoices<SwitcherSize>();
    return choices;
}

const std::vector<SettingsChoice<AppearanceMode>>& AppearanceSettingsModel::appearanceChoices() {
    static const std::vector<SettingsChoice<AppearanceMode>> choices{
        {AppearanceMode::system, "Match System"},
        {AppearanceMode::light, "Light"},
        {AppearanceMode::dark, "Dark"},
    };
    return choices;
}

const std::vector<SettingsChoice<HighlightColor>>& AppearanceSettingsModel::colourChoices() {
    static const std::vector<SettingsChoice<HighlightColor>> choices{
        {HighlightColor::accent, "Accent"},
        {HighlightColor::system, "System colour"},
        {HighlightColor::white, "White"},
    };
    return choices;
}

void AppearanceSettingsModel::paneShown() {
    checkThread();
    store().reload();
    const bool allowed = permissions_.current().screenRecording;
    if (allowed == previewsAllowed_)
        return;
    // Sent while the field still holds the old answer, since the signal says that a change is
    // coming. With the grant unchanged, the return above skips both lines.
    objectWillChange.send();
    previewsAllowed_ = allowed;
}

void AppearanceSettingsModel::allowPreviews() {
    checkThread();
    router_.openScreenRecordingSettings();
}

// thread_ is the thread that constructed the model. The assert vanishes under NDEBUG, so it
// catches mistakes only in builds that keep asserts.
void AppearanceSettingsModel::checkThread() const {
    assert(std::this_thread::get_id() == thread_ && "AppearanceSettingsModel is main-thread only");
}

} // namespace ferrow
