#pragma once

#include "Helpers/Updater/UpdaterTypes.h"

#include <string>

namespace palem {

// One sentence for the user about a failed check, download or installation.
std::string userMessage(const UpdaterError& error);

} // namespace palem
