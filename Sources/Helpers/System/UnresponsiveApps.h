#pragma once

#include "Foundation/Clock.h"
#include "Models/Identifiers.h"

#include <functional>
#include <mutex>
#include <unordered_map>

namespace ferrow {

// Applications that did not answer Accessibility in time rest for 2 s, so that one hanging
// application does not stall every refresh. Safe to use from any thread.
class UnresponsiveApps {
public:
    using Now = std::function<platform::Instant()>;

    // A monotonic clock, so that a change of the wall clock neither stretches nor ends a rest.
    explicit UnresponsiveApps(Now now);

    void didNotAnswer(ProcessID pid);
    // An expired rest is removed here.
    bool mayRead(ProcessID pid);

private:
    const Now now_;
    std::mutex mutex_;
    std::unordered_map<ProcessID, platform::Instant> restingUntil_;
};

} // namespace ferrow
