/*
 * Chooses one of two contents when made and keeps it. Only the updater's preferences need a model,
 * so preferencesModel_ stays null for the notice.
 */
#include "Views/Settings/UpdatesSettingsView.h"

#include "Helpers/Updater/UpdatePreferencesViewModel.h"
#include "Views/Settings/HomebrewUpdateNotice.h"
#include "Views/Updater/UpdatePreferencesView.h"

#include <QVBoxLayout>

namespace ferrow {

UpdatesSettingsView::UpdatesSettingsView(palem::UpdaterService& updater, bool isTeamSigned,
                                         QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("settings.updates"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    if (isTeamSigned) {
        // Made before the view, which takes a reference to it.
        preferencesModel_ = std::make_unique<palem::UpdatePreferencesViewModel>(updater);
        content_ = new UpdatePreferencesView(*preferencesModel_, this);
    } else {
        content_ = new HomebrewUpdateNotice(this);
    }
    stack->addWidget(content_);
    stack->addStretch(1);
}

// The preferences hold their model by reference: they go first.
UpdatesSettingsView::~UpdatesSettingsView() {
    // Without this, the QWidget destructor would delete it only after preferencesModel_ had gone.
    delete content_;
}

} // namespace ferrow
