#pragma once

#include "Foundation/UserDefaults.h"

#include <string>

namespace palem {

// The one-time question whether the app may check for and install updates on its own. The
// answer goes where the updater reads its choice of automatic checks at start.
class FirstRunConsentViewModel {
public:
    // The defaults must outlive the model.
    FirstRunConsentViewModel(ferrow::platform::UserDefaults& defaults, std::string appName);

    std::string title() const;
    std::string body() const;
    std::string declineLabel() const { return "No"; }
    std::string acceptLabel() const { return "Yes, Automatically"; }
    // Until the question has been answered once.
    bool shouldShow() const;
    // Writes the answer, then marks the question answered.
    void acceptOrDecline(bool allowAutomaticChecks);

private:
    std::string appName_;
    ferrow::platform::UserDefaults& defaults_;
};

} // namespace palem
