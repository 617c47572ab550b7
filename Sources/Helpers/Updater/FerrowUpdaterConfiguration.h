#pragma once

#include "Helpers/Updater/UpdaterTypes.h"

namespace ferrow {

// Ferrow's own feed and key; made once, on first use.
const palem::UpdaterConfiguration& ferrowUpdaterConfiguration();

} // namespace ferrow
