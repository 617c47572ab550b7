#pragma once

#include "Models/ModifierSet.h"
#include "Models/SessionInput.h"

#include <functional>

namespace ferrow {

// The keyboard of a running switch session: every key press and modifier change, with the keys
// the session consumes kept from the app in front.
class SessionKeySource {
public:
    // Answers true when the input was consumed.
    using Handler = std::function<bool(const SessionInput&)>;

    virtual ~SessionKeySource() = default;
    virtual const Handler& onInput() const = 0;
    virtual void setOnInput(Handler handler) = 0;
    // False when input cannot be delivered.
    virtual bool start() = 0;
    virtual void stop() = 0;
    // Asked of the system at this moment.
    virtual ModifierSet currentModifiers() const = 0;
};

} // namespace ferrow
