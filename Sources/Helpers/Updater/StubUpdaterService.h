#pragma once

#include "Helpers/Updater/UpdaterService.h"

#include <functional>

namespace palem {

// The updater of builds that may not update themselves: it reaches no feed, schedules nothing
// and reports nothing of its own, yet answers like a real one so that its callers work as ever.
// It never checks, so automatic checks read off until someone turns them on.
class StubUpdaterService final : public UpdaterService {
public:
    using Now = std::function<ferrow::platform::Date()>;

    StubUpdaterService() : StubUpdaterService(&ferrow::platform::Date::now) {}
    explicit StubUpdaterService(Now now);
    StubUpdaterService(const StubUpdaterService&) = delete;
    StubUpdaterService& operator=(const StubUpdaterService&) = delete;
    ~StubUpdaterService() override;

    UpdaterState state() const override { return stateBox_.current(); }
    bool automaticallyChecks() const override { return automaticallyChecks_; }
    void setAutomaticallyChecks(bool checks) override { automaticallyChecks_ = checks; }
    bool includePrereleases() const override { return false; }
    void setIncludePrereleases(bool) override {}
    std::optional<ferrow::platform::Date> lastCheckedAt() const override { return lastCheckedAt_; }
    void start() override {}
    void checkForUpdates() override { recordCheck(); }
    void checkForUpdatesInBackground() override { recordCheck(); }
    std::shared_ptr<UpdaterEventStream> events() const override { return events_; }
    ferrow::platform::PassthroughSubject<void>& changes() override { return changes_; }

    // Drives the state and the stream by hand, as a real service's event would.
    void simulate(const UpdaterEvent& event);

private:
    void recordCheck();

    Now now_;
    bool automaticallyChecks_ = false;
    std::optional<ferrow::platform::Date> lastCheckedAt_;
    StateBox stateBox_;
    std::shared_ptr<UpdaterEventStream> events_ = std::make_shared<UpdaterEventStream>();
    ferrow::platform::PassthroughSubject<void> changes_;
};

} // namespace palem
