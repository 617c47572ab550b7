/*
 * Ties a process ID to its app and hidden state; equality compares all three.
 */
#pragma once

#include "Models/AppRef.h"
#include "Models/Identifiers.h"

namespace ferrow {

struct RunningApp {
    ProcessID pid = 0;
    AppRef app;
    bool isHidden = false;
    friend bool operator==(const RunningApp&, const RunningApp&) = default;
};

} // namespace ferrow
