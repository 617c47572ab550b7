#pragma once

#include "Foundation/RecursiveLock.h"
#include "Foundation/Subject.h"
#include "Foundation/UserDefaults.h"
#include "Models/FerrowSettings.h"
#include "Protocols/SettingsReading.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace ferrow {

// Owns the current settings for the life of the process. Every change runs through one locked
// path that normalises, compares, announces, stores, writes to the user defaults and publishes;
// observers are called on the changing thread with the lock held, so they may read the settings.
// A change made from inside an observer is applied once every observer has seen the current one.
class SettingsStore : public SettingsReading {
public:
    static constexpr const char* settingsKey = "ferrow.settings.v1";
    static constexpr const char* backupKey = "ferrow.settings.v1.backup";

    // Subscription side of the store's current-value subject: a new subscriber receives the
    // current value at once, then every stored value in order.
    class Publisher {
    public:
        using Handler = std::function<void(const FerrowSettings&)>;
        platform::AnyCancellable sink(Handler handler);
        platform::AnyCancellable sinkDroppingFirst(Handler handler);

    private:
        friend class SettingsStore;
        explicit Publisher(SettingsStore& store) : store_(store) {}
        SettingsStore& store_;
    };

    // Reads the stored settings once; writes nothing except a backup of unreadable bytes.
    explicit SettingsStore(platform::UserDefaults& defaults);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    FerrowSettings current() const override;
    // The stored value without a copy, for readers that ask many times a frame; it stays as it
    // was when taken.
    std::shared_ptr<const FerrowSettings> snapshot() const;

    // A change whose normalised result equals the stored value announces, writes and publishes
    // nothing.
    void update(const std::function<void(FerrowSettings&)>& change);
    // Back to the defaults, except that a finished onboarding stays finished.
    void resetToDefaults();
    // Takes in a record another process stored: the defaults are read again and the record goes
    // through the one update path, so an equal one changes nothing. A missing or unreadable
    // record keeps the current settings (an unreadable one is backed up as on opening).
    void reload();

    // Fires before a real change is stored; a read inside still gives the old value.
    platform::PassthroughSubject<void>& objectWillChange() { return objectWillChange_; }
    Publisher publisher() { return Publisher(*this); }

private:
    static FerrowSettings load(platform::UserDefaults& defaults);
    // None when nothing readable is stored.
    static std::optional<FerrowSettings> read(platform::UserDefaults& defaults);
    // Announces, stores, writes and publishes one real change.
    void publish(FerrowSettings settings);
    void persist(const FerrowSettings& settings);

    platform::UserDefaults& defaults_;
    mutable platform::RecursiveLock lock_;
    // Replaced whole on every change, so a snapshot handed out stays as it was.
    std::shared_ptr<const FerrowSettings> stored_;
    platform::CurrentValueSubject<FerrowSettings> subject_;
    platform::PassthroughSubject<void> objectWillChange_;
    // The changed values not yet published, the one in progress first; empty between changes.
    std::deque<FerrowSettings> pending_;
};

} // namespace ferrow
