#pragma once

#include "Foundation/Subject.h"
#include "Models/FerrowSettings.h"
#include "Store/SettingsStore.h"

#include <functional>
#include <utility>

namespace ferrow {

// The base of the settings panes' models: reads the settings fresh from the store on every
// access, writes one field through the store's single update path, binds one field to a
// control, and re-announces every store change (and the pane's own refresh signal) as its own,
// so the pane's views redraw. A pane keeps no copy of the settings. Main thread only.
class SettingsPaneModel {
public:
    // A two-way link of one settings field to a control.
    template <typename T> struct Binding {
        std::function<T()> get;
        std::function<void(T)> set;
    };

    // The store, and the refresh signal when there is one, must outlive the model.
    explicit SettingsPaneModel(SettingsStore& store,
                               platform::PassthroughSubject<void>* refresh = nullptr);
    SettingsPaneModel(const SettingsPaneModel&) = delete;
    SettingsPaneModel& operator=(const SettingsPaneModel&) = delete;
    virtual ~SettingsPaneModel() = default;

    // Sent synchronously from inside the store's update, before the new value is stored: a read
    // in the handler still gives the old value, the next redraw the new one.
    platform::PassthroughSubject<void> objectWillChange;

    FerrowSettings settings() const { return store_.current(); }
    SettingsStore& store() const { return store_; }

    // A value that leaves the normalised settings as they are announces and writes nothing.
    template <typename T> void set(T FerrowSettings::*field, T value) {
        store_.update([&](FerrowSettings& settings) { settings.*field = std::move(value); });
    }

    // The control reads the stored field, normalised, at each redraw.
    template <typename T> Binding<T> binding(T FerrowSettings::*field) {
        return {[this, field] { return store_.snapshot().get()->*field; },
                [this, field](T value) { set(field, std::move(value)); }};
    }

private:
    SettingsStore& store_;
    // Last, so they end first: no announcement reaches a half-destroyed model.
    platform::AnyCancellable storeSubscription_;
    platform::AnyCancellable refreshSubscription_;
};

} // namespace ferrow
