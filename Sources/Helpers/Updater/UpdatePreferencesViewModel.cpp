/*
 * Turns the updater's current values into what a preferences view draws, asking the updater on
 * each call and caching none of them. Changes reach the view as objectWillChange, sent when the
 * updater announces one and also after the switch is set here. The one thing built ahead is the
 * ICU date formatter, hidden behind a pointer.
 */
#include "Helpers/Updater/UpdatePreferencesViewModel.h"

#include "Helpers/Updater/UpdaterErrorMessage.h"

#include <unicode/datefmt.h>
#include <unicode/timezone.h>

namespace palem {

// Made once: building an ICU formatter reads locale data.
struct UpdatePreferencesViewModel::Formatter {
    explicit Formatter(const DateFormatting& formatting) {
        icu::Locale locale = icu::Locale::createCanonical(formatting.locale.c_str());
        // ICU's formatter crashes on a locale it could not read.
        if (formatting.locale.empty() || locale.isBogus())
            locale = icu::Locale::getDefault();
        format.reset(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium,
                                                             icu::DateFormat::kShort, locale));
        // The format takes ownership of the zone. ICU answers an unrecognised identifier with a
        // zone that behaves as GMT, not with null.
        if (format && !formatting.timeZone.empty())
            format->adoptTimeZone(
                icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(formatting.timeZone)));
    }

    std::string operator()(ferrow::platform::Date date) const {
        if (!format)
            return {};
        icu::UnicodeString text;
        // ICU counts dates in milliseconds since 1970, so 1.5 seconds goes in as 1500.
        format->format(date.secondsSince1970 * 1000.0, text);
        std::string result;
        return text.toUTF8String(result);
    }

    std::unique_ptr<icu::DateFormat> format;
};

UpdatePreferencesViewModel::UpdatePreferencesViewModel(UpdaterService& updater,
                                                       DateFormatting formatting)
    : updater_(updater), formatter_(std::make_unique<Formatter>(formatting)) {
    subscription_ = updater_.changes().sink([this] { objectWillChange.send(); });
}

// Defined here, where Formatter is complete, because the unique_ptr cannot delete the type the
// header only declares.
UpdatePreferencesViewModel::~UpdatePreferencesViewModel() = default;

bool UpdatePreferencesViewModel::automaticallyChecks() const {
    return updater_.automaticallyChecks();
}

void UpdatePreferencesViewModel::setAutomaticallyChecks(bool checks) {
    updater_.setAutomaticallyChecks(checks);
    // The updater's changes cover its state and last check, not this switch, so the model
    // announces it itself.
    objectWillChange.send();
}

std::string UpdatePreferencesViewModel::lastCheckedDescription() const {
    const auto date = updater_.lastCheckedAt();
    if (!date)
        return "Never";
    return (*formatter_)(*date);
}

std::optional<std::string> UpdatePreferencesViewModel::errorDescription() const {
    // A local copy keeps the value alive while the pointer from get_if looks into it.
    const auto state = updater_.state();
    if (const auto* error = std::get_if<UpdaterState::Error>(&state.value))
        return userMessage(error->error);
    return std::nullopt;
}

void UpdatePreferencesViewModel::checkNow() {
    updater_.checkForUpdates();
}

} // namespace palem
