#pragma once

#include "Views/Shared/QueuedRefresh.h"

#include <QWidget>

#include <memory>

namespace palem {
class UpdatePreferencesViewModel;
}

namespace ferrow {

// The update preferences: a switch for automatic checks, when updates were last checked for and
// "Check Now", in one grouped section, with the error of a failed check or update below it.
// Redrawn after every change the model announces, so a check's outcome shows once it has ended.
class UpdatePreferencesView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumFormWidth = 420;

    // The model must outlive the view.
    explicit UpdatePreferencesView(palem::UpdatePreferencesViewModel& model,
                                   QWidget* parent = nullptr);
    ~UpdatePreferencesView() override;

    // Applies the model now instead of at the next event-loop turn.
    void refreshNow() { queuedRefresh_.run(); }

private:
    struct Parts;

    void build();
    void refresh();
    void refreshSwitch();
    void refreshLastChecked();
    void refreshError();

    palem::UpdatePreferencesViewModel& model_;
    std::unique_ptr<Parts> parts_;
    QueuedRefresh queuedRefresh_{*this, [this] { refresh(); }};
};

} // namespace ferrow
