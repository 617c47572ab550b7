/*
 * Supplies the wording of the consent question and keeps its answer in the user defaults. Whether
 * to ask is read from there on each call, so shouldShow turns false as soon as acceptOrDecline has
 * written.
 */
#include "Helpers/Updater/FirstRunConsentViewModel.h"

#include "Helpers/Updater/UpdaterDefaultsKeys.h"

#include <utility>

namespace palem {

FirstRunConsentViewModel::FirstRunConsentViewModel(ferrow::platform::UserDefaults& defaults,
                                                   std::string appName)
    : appName_(std::move(appName)), defaults_(defaults) {}

std::string FirstRunConsentViewModel::title() const {
    return "Keep " + appName_ + " up to date automatically?";
}

std::string FirstRunConsentViewModel::body() const {
    return appName_ + " can check for updates in the background and install them the next time "
                      "you quit the app. You can change this later in Settings.";
}

bool FirstRunConsentViewModel::shouldShow() const {
    // A missing key counts as not yet answered.
    return !defaults_.boolean(UpdaterDefaultsKey::firstRunConsentRecorded).value_or(false);
}

void FirstRunConsentViewModel::acceptOrDecline(bool allowAutomaticChecks) {
    // The answer first: a question marked answered without one would never be asked again.
    defaults_.setObject(UpdaterDefaultsKey::automaticallyChecks, allowAutomaticChecks);
    // Set for a refusal too, so saying no also ends the asking.
    defaults_.setObject(UpdaterDefaultsKey::firstRunConsentRecorded, true);
}

} // namespace palem
