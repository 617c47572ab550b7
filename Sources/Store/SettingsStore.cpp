#include "Store/SettingsStore.h"

#include <string_view>
#include <variant>

namespace ferrow {

SettingsStore::SettingsStore(platform::UserDefaults& defaults)
    : defaults_(defaults), stored_(std::make_shared<const FerrowSettings>(load(defaults))),
      subject_(*stored_) {}

FerrowSettings SettingsStore::load(platform::UserDefaults& defaults) {
    return read(defaults).value_or(FerrowSettings::defaults());
}

std::optional<FerrowSettings> SettingsStore::read(platform::UserDefaults& defaults) {
    auto stored = defaults.object(settingsKey);
    if (!stored)
        return std::nullopt;
    const auto* bytes = std::get_if<platform::Bytes>(&*stored);
    if (!bytes) {
        // A value of another kind would be replaced by the next change; keep it aside first.
        defaults.setObject(backupKey, *stored);
        return std::nullopt;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (auto read = FerrowSettings::fromJSONText(text))
        return read;
    if (!bytes->empty())
        defaults.setObject(backupKey, *bytes);
    return std::nullopt;
}

void SettingsStore::reload() {
    if (!defaults_.synchronize())
        return;
    if (auto stored = read(defaults_))
        update([&](FerrowSettings& settings) { settings = std::move(*stored); });
}

FerrowSettings SettingsStore::current() const {
    return lock_.withLock([this] { return *stored_; });
}

std::shared_ptr<const FerrowSettings> SettingsStore::snapshot() const {
    return lock_.withLock([this] { return stored_; });
}

void SettingsStore::update(const std::function<void(FerrowSettings&)>& change) {
    lock_.withLock([&] {
        // A change made from an observer (on this thread: the lock is held) goes on top of the
        // last queued value and waits until every observer has seen the ones before it.
        bool nested = !pending_.empty();
        auto edited = nested ? pending_.back() : *stored_;
        change(edited);
        auto result = std::move(edited).normalized();
        if (result == (nested ? pending_.back() : *stored_))
            return;
        pending_.push_back(std::move(result));
        if (nested)
            return;
        // An observer that throws must not leave the store queuing for ever.
        struct Drop {
            std::deque<FerrowSettings>& pending;
            ~Drop() { pending.clear(); }
        } drop{pending_};
        while (!pending_.empty()) {
            publish(pending_.front());
            pending_.pop_front();
        }
    });
}

void SettingsStore::publish(FerrowSettings settings) {
    objectWillChange_.send();
    stored_ = std::make_shared<const FerrowSettings>(settings);
    persist(settings);
    subject_.send(std::move(settings));
}

void SettingsStore::resetToDefaults() {
    update([](FerrowSettings& settings) {
        auto onboarded = settings.hasCompletedOnboarding;
        settings = FerrowSettings::defaults();
        settings.hasCompletedOnboarding = onboarded;
    });
}

void SettingsStore::persist(const FerrowSettings& settings) {
    auto text = settings.toJSONText();
    defaults_.setObject(settingsKey, platform::Bytes(text.begin(), text.end()));
}

platform::AnyCancellable SettingsStore::Publisher::sink(Handler handler) {
    // Under the lock, so that no change slips in between the first value and the subscription.
    return store_.lock_.withLock([&] { return store_.subject_.sink(std::move(handler)); });
}

platform::AnyCancellable SettingsStore::Publisher::sinkDroppingFirst(Handler handler) {
    return store_.lock_.withLock(
        [&] { return store_.subject_.sinkDroppingFirst(std::move(handler)); });
}

} // namespace ferrow
