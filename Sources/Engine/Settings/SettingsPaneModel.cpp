#include "Engine/Settings/SettingsPaneModel.h"

namespace ferrow {

// Ending a subscription waits for a delivery in progress, so once the model is destroyed no
// announcement can reach it and the store keeps nothing of it.
SettingsPaneModel::SettingsPaneModel(SettingsStore& store,
                                     platform::PassthroughSubject<void>* refresh)
    : store_(store) {
    storeSubscription_ = store_.objectWillChange().sink([this] { objectWillChange.send(); });
    if (refresh)
        refreshSubscription_ = refresh->sink([this] { objectWillChange.send(); });
}

} // namespace ferrow
