/*
 * Joins the sidebar shell to the panes and owns the models the panes work on. When the shell asks
 * for an index, sectionAt turns it into a section, pane turns that back into an index, and the
 * factory at that place builds a new widget over the shared models_. paneFactories must therefore
 * keep the same order as settingsSections(). Construction runs from dependencies to models to
 * shell, and destruction takes the shell first. The first show event hands over a pending rule
 * request.
 */
#include "Views/Settings/SettingsWindow.h"

#include "Engine/Settings/RulesSettingsModel.h"
#include "PalemDesign/Environment/LegibleContrast.h"
#include "PalemDesign/Settings/PalemSettingsShell.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "Views/Settings/AboutSettingsView.h"
#include "Views/Settings/AppearanceSettingsView.h"
#include "Views/Settings/GeneralSettingsView.h"
#include "Views/Settings/OrderSettingsView.h"
#include "Views/Settings/RulesSettingsView.h"
#include "Views/Settings/LearningSettingsView.h"
#include "Views/Settings/SettingsModels.h"
#include "Views/Settings/SettingsWindowSections.h"
#include "Views/Settings/TabsSettingsView.h"
#include "Views/Settings/UpdatesSettingsView.h"
#include "Views/Settings/WindowsSettingsView.h"
#include "Views/Shared/AccentTint.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <array>
#include <vector>

namespace ferrow {
namespace {

using PaneFactory = QWidget* (*)(SettingsModels&);

// This and the factories below return a pane with no parent, so the caller must take ownership;
// the model goes in by reference and has to outlive the pane.
QWidget* generalPane(SettingsModels& models) {
    return new GeneralSettingsView(models.general());
}

QWidget* windowsPane(SettingsModels& models) {
    return new WindowsSettingsView(models.windows());
}

QWidget* orderPane(SettingsModels& models) {
    return new OrderSettingsView(models.order());
}

QWidget* appearancePane(SettingsModels& models) {
    return new AppearanceSettingsView(models.appearance());
}

QWidget* tabsPane(SettingsModels& models) {
    return new TabsSettingsView(models.tabs());
}

QWidget* updatesPane(SettingsModels& models) {
    return new UpdatesSettingsView(models.updater(), models.isTeamSigned());
}

QWidget* aboutPane(SettingsModels& models) {
    return new AboutSettingsView(models.about());
}

QWidget* rulesPane(SettingsModels& models) {
    return new RulesSettingsView(models.rules());
}

QWidget* learningPane(SettingsModels& models) {
    return new LearningSettingsView(models.learning());
}

// Each section's pane, in sidebar order; a section whose pane is still to come has none and
// shows the shell's header over an empty body.
constexpr std::array<PaneFactory, 9> paneFactories{
    generalPane,    // General
    orderPane,      // Order
    windowsPane,    // Windows
    appearancePane, // Appearance
    rulesPane,      // Rules
    tabsPane,       // Tabs
    learningPane,   // Learning
    updatesPane,    // Updates
    aboutPane,      // About
};

// Named in the same form as the other panes: a raw value of "Tabs" gives "settings.tabs". The
// length goes along with the data, so the raw value need not end in a null.
QWidget* emptyPane(SettingsSection section) {
    auto* pane = new QWidget;
    const auto name = rawValue(section);
    pane->setObjectName(
        QStringLiteral("settings.") +
        QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toLower());
    return pane;
}

std::vector<palem::PalemSettingsSection> describedSections() {
    std::vector<palem::PalemSettingsSection> described;
    for (const auto section : settingsSections())
        described.push_back(describe(section));
    return described;
}

} // namespace

// models_ is built from the member dependencies_, not from the parameter, which has been moved
// from by then; dependencies_ must stay declared before models_. The shell comes last because its
// callback reaches models_ through pane().
SettingsWindow::SettingsWindow(SettingsDependencies dependencies, SettingsSection initialSection,
                               std::optional<RuleRequest> ruleRequest, QWidget* parent)
    : QWidget(parent), dependencies_(std::move(dependencies)),
      models_(std::make_unique<SettingsModels>(dependencies_)),
      ruleRequest_(std::move(ruleRequest)) {
    setObjectName(QStringLiteral("settings-view"));
    palem::palemLegibleContrast(*this, true);
    tintWithProductAccent(*this);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    shell_ = new palem::PalemSettingsShell(
        describedSections(), sidebarIndex(initialSection),
        [this](int index) { return pane(sectionAt(index)); }, this);
    stack->addWidget(shell_);
}

// The panes hold their models by reference: they go first.
SettingsWindow::~SettingsWindow() {
    // Left to Qt, the shell would be deleted in the QWidget destructor, after models_ is already
    // gone.
    delete shell_;
}

SettingsSection SettingsWindow::selection() const {
    return sectionAt(shell_->selection());
}

QWidget* SettingsWindow::pane(SettingsSection section) {
    // sidebarIndex stays within 0 to 8, so the array needs no bounds check. Rules, for example,
    // gives 4 and so rulesPane.
    const auto make = paneFactories[static_cast<std::size_t>(sidebarIndex(section))];
    return make ? make(*models_) : emptyPane(section);
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    takeRuleRequest();
}

// Only the first showing: a minimise and restore must not throw away a rule being edited.
void SettingsWindow::takeRuleRequest() {
    if (!ruleRequest_ || ruleRequestTaken_)
        return;
    // Set before the calls below, so a show event they cause cannot hand the request over again.
    ruleRequestTaken_ = true;
    // A request without a rule is still passed on, for a blank new rule; only a missing request
    // stops above.
    models_->rules().beginEditing(ruleRequest_->rule);
    emit ruleRequestTaken();
}

void SettingsWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palem::Color::surface().resolved(*this));
}

bool SettingsWindow::event(QEvent* event) {
    // The constructor's tint is applied again after a palette or style change; the event still
    // goes on to QWidget.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        tintWithProductAccent(*this);
    return QWidget::event(event);
}

} // namespace ferrow
