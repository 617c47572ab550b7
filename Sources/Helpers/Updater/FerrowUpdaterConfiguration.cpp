#include "Helpers/Updater/FerrowUpdaterConfiguration.h"

namespace ferrow {

namespace {

// Deployment settings: the update server, and the public half of the key that signs its
// archives (placeholder until a signing key exists).
constexpr const char* updateHost = "updates.ferrow.app";
constexpr const char* updatePublicKey = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";

} // namespace

const palem::UpdaterConfiguration& ferrowUpdaterConfiguration() {
    static const palem::UpdaterConfiguration configuration{
        .appcastURL = std::string("https://") + updateHost + "/ferrow.xml",
        .publicEdDSAKey = updatePublicKey,
        .checkInterval = 3600,
        .automaticDownload = true,
        .userAgent =
            std::string("Ferrow (PalemUpdater ") + palem::PalemUpdater::libraryVersion + ")",
        .minimumMacOSVersion = palem::OperatingSystemVersion{14, 0, 0},
    };
    return configuration;
}

} // namespace ferrow
