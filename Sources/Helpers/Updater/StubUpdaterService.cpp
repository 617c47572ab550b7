/*
 * Keeps state, events and the last check time in memory, moving them only when a check is asked
 * for or an event simulated.
 */
#include "Helpers/Updater/StubUpdaterService.h"

namespace palem {

StubUpdaterService::StubUpdaterService(Now now) : now_(std::move(now)) {}

StubUpdaterService::~StubUpdaterService() {
    events_->finish();
}

void StubUpdaterService::simulate(const UpdaterEvent& event) {
    stateBox_.apply(event);
    events_->yield(event);
    changes_.send();
}

void StubUpdaterService::recordCheck() {
    lastCheckedAt_ = now_();
    changes_.send();
}

} // namespace palem
