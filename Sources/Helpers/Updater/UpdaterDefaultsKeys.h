#pragma once

namespace palem::UpdaterDefaultsKey {

// Whether the user lets the updater check on its own; absent reads false.
inline constexpr const char* automaticallyChecks = "PalemUpdater.automaticallyChecks";
// Whether the first-run question about automatic updates was answered; absent reads false.
inline constexpr const char* firstRunConsentRecorded = "PalemUpdater.firstRunConsentRecorded";

} // namespace palem::UpdaterDefaultsKey
