#pragma once

#include <QWidget>

#include <memory>

namespace palem {
class UpdatePreferencesViewModel;
class UpdaterService;
} // namespace palem

namespace ferrow {

// The Updates pane. A team-signed build updates itself: it shows the updater's preferences over
// a model of its own. Any other build gets no updates from the app and shows where they come
// from. Which of the two is fixed for the pane's life; it writes no settings.
class UpdatesSettingsView final : public QWidget {
    Q_OBJECT

public:
    // The updater must outlive the view.
    UpdatesSettingsView(palem::UpdaterService& updater, bool isTeamSigned,
                        QWidget* parent = nullptr);
    ~UpdatesSettingsView() override;

private:
    std::unique_ptr<palem::UpdatePreferencesViewModel> preferencesModel_;
    QWidget* content_;
};

} // namespace ferrow
