#pragma once

#include "Foundation/Subject.h"
#include "Helpers/Updater/UpdaterService.h"

#include <memory>
#include <optional>
#include <string>

namespace palem {

// Behind the update preferences: the switch for automatic checks, when updates were last checked
// for, the error of the last check or update when it failed, and "Check Now". Re-announces every
// change the updater makes, so the view shows a check's outcome once the check has ended. Main
// thread only.
class UpdatePreferencesViewModel {
public:
    // Dates are written with the medium date and the short time; empty fields: the current
    // locale and time zone.
    struct DateFormatting {
        std::string locale;
        std::string timeZone;
    };

    // The updater must outlive the model.
    explicit UpdatePreferencesViewModel(UpdaterService& updater, DateFormatting formatting = {});
    UpdatePreferencesViewModel(const UpdatePreferencesViewModel&) = delete;
    UpdatePreferencesViewModel& operator=(const UpdatePreferencesViewModel&) = delete;
    ~UpdatePreferencesViewModel();

    // Sent after any change the view draws from.
    ferrow::platform::PassthroughSubject<void> objectWillChange;

    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool checks);
    // "Never" until a check has read the feed in this run.
    std::string lastCheckedDescription() const;
    // Present while the updater is in its error state.
    std::optional<std::string> errorDescription() const;
    void checkNow();

private:
    struct Formatter;

    UpdaterService& updater_;
    std::unique_ptr<Formatter> formatter_;
    ferrow::platform::AnyCancellable subscription_;
};

} // namespace palem
