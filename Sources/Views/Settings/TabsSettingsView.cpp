/*
 * Builds the Tabs pane once and then only updates it. A user's click goes to the model; a change
 * announced by the model's objectWillChange comes back through QueuedRefresh to refresh, which
 * reads the settings and rows again and sets the controls. Parts holds the pointers this needs,
 * while the widgets belong to the view as their Qt parent. The build methods must run before the
 * first refresh, since it uses their pointers unchecked.
 */
#include "Views/Settings/TabsSettingsView.h"

#include "Engine/Settings/TabsSettingsModel.h"
#include "PalemDesign/Components/PalemToggle.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Settings/PalemSettingsNote.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "Views/Settings/ChoicePicker.h"
#include "Views/Settings/SettingsFormSection.h"
#include "Views/Settings/SettingsSectionHeader.h"
#include "Views/Settings/TabsAppRowView.h"
#include "Views/Shared/QueuedRefresh.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <vector>

namespace ferrow {

namespace {

using palem::Spacing;

} // namespace

struct TabsSettingsView::Parts {
    // Made in the view's initializer list, when none of the controls exist yet; the callback must
    // not run until they do.
    Parts(TabsSettingsView& view, TabsSettingsModel& model)
        : queuedRefresh(view, [&view] { view.refresh(); }) {
        queuedRefresh.subscribe(model.objectWillChange);
    }

    palem::PalemToggle* showTabs = nullptr;
    ChoicePicker* perApp = nullptr;
    ChoicePicker* placement = nullptr;
    // One per catalogue entry, in the order the model lists them.
    std::vector<TabsAppRowView*> apps;
    // Last: its subscription ends first.
    QueuedRefresh queuedRefresh;
};

TabsSettingsView::TabsSettingsView(TabsSettingsModel& model, QWidget* parent)
    : QWidget(parent), model_(model), parts_(std::make_unique<Parts>(*this, model)) {
    setObjectName(QStringLiteral("settings.tabs"));
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(Spacing::space20, Spacing::space20, Spacing::space20,
                             Spacing::space20);
    form->setSpacing(Spacing::space20);
    buildTabsSection(*form);
    buildAppsSection(*form);
    form->addStretch(1);
    // The tabs switch gets its stored value here; the app rows had theirs from their constructors
    // already.
    refresh();
}

// Defined here because unique_ptr needs the complete Parts to delete it.
TabsSettingsView::~TabsSettingsView() = default;

void TabsSettingsView::buildTabsSection(QVBoxLayout& form) {
    auto& parts = *parts_;
    // Null until addSettingsSection points it at the layout that takes the section's controls.
    QVBoxLayout* content = nullptr;
    addSettingsSection(
        form, *this, new SettingsSectionHeader(tr("Tabs"), nullptr), content,
        new palem::PalemSettingsNote(tr("Every other tab is one / away in search."), this));
    parts.showTabs = new palem::PalemToggle(tr("Show tabs in the switcher"), this);
    parts.showTabs->setObjectName(QStringLiteral("settings.tabs.showTabs"));
    // clicked, unlike toggled, is not emitted by setChecked, so a refresh does not write the
    // setting back.
    connect(parts.showTabs, &QAbstractButton::clicked, this,
            [this](bool on) { model_.binding(&FerrowSettings::showTabs).set(on); });
    content->addWidget(parts.showTabs);
    parts.perApp = new ChoicePicker(tr("Tabs per app"), TabsSettingsModel::perAppChoices(),
                                    model_.binding(&FerrowSettings::tabsPerApp), this);
    content->addLayout(titledChoicePicker(parts.perApp, "settings.tabs.perApp", *this));
    parts.placement =
        new ChoicePicker(tr("Where they appear"), TabsSettingsModel::placementChoices(),
                         model_.binding(&FerrowSettings::tabPlacement), this);
    content->addLayout(titledChoicePicker(parts.placement, "settings.tabs.placement", *this));
}

// The catalogue is fixed, so the rows are made once and only their state follows the model.
void TabsSettingsView::buildAppsSection(QVBoxLayout& form) {
    QVBoxLayout* content = nullptr;
    addSettingsSection(form, *this, new SettingsSectionHeader(tr("Apps"), nullptr), content,
                       new palem::PalemSettingsNote(
                           tr("Firefox doesn\u2019t let other apps see its tabs."), this));
    for (const auto& row : model_.rows()) {
        // The app is copied into the callback, as a click can come long after this loop's row is
        // gone.
        auto* view = new TabsAppRowView(
            row,
            {.setOn = [this, app = row.app](bool on) { model_.setTabs(on, app); },
             .openSettings = [this] { model_.openAutomationSettings(); }},
            this);
        content->addWidget(view);
        parts_->apps.push_back(view);
    }
}

void TabsSettingsView::refresh() {
    auto& parts = *parts_;
    {
        const QSignalBlocker blocker(parts.showTabs);
        parts.showTabs->setChecked(model_.settings().showTabs);
    }
    parts.perApp->refresh();
    parts.placement->refresh();
    const auto rows = model_.rows();
    // Rows are matched by position, not by app: apply changes neither name nor icon, so the model
    // must list the apps in the same order each time. With unequal lengths the extra ones are left
    // alone; 5 rows and 4 views set 4.
    for (std::size_t index = 0; index < rows.size() && index < parts.apps.size(); ++index)
        parts.apps[index]->apply(rows[index]);
}

} // namespace ferrow
