/*
 * Builds the form's widgets once and afterwards only copies the model's values into them. Clicks
 * on the switch and the button go straight to the model; what changes there comes back through its
 * announcement, which the queued refresh turns into a call of refresh(). The constructor builds
 * first, then subscribes, then refreshes by hand, because the refresh steps use widgets that
 * build() has to create. Qt's parent tree owns the widgets, and Parts keeps plain pointers to
 * them.
 */
#include "Views/Updater/UpdatePreferencesView.h"

#include "Helpers/Updater/UpdatePreferencesViewModel.h"
#include "PalemDesign/Components/PalemToggle.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/Hairline.h"
#include "Views/Settings/SettingsTitledRow.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ferrow {
namespace {

// Translations are looked up under this context, so it must stay equal to the one in the
// translation files even if the class is renamed.
QString preferencesText(const char* text) {
    return QCoreApplication::translate("UpdatePreferencesView", text);
}

using palem::Spacing;

// The rounded panel of a grouped form's section.
class FormSection final : public QWidget {
public:
    explicit FormSection(QWidget* parent) : QWidget(parent) {
        auto* rows = new QVBoxLayout(this);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath panel;
        // The pen is 1 wide and centred on the path, so the path is pulled in by half of that. In
        // a widget 100 wide it runs from 0.5 to 99.5 and the stroke covers 0 to 100, with nothing
        // clipped at the edges.
        panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), palem::Radius::medium,
                             palem::Radius::medium);
        painter.fillPath(panel, palem::Color::surfaceSecondary().resolved(*this));
        painter.setPen(QPen(palem::Color::separator().resolved(*this), 1));
        painter.drawPath(panel);
    }
};

// One row of a section: its title leading, its control trailing, a hairline under all but the
// last.
class FormRow final : public QWidget {
public:
    FormRow(QWidget* parent, bool parted) : QWidget(parent), parted_(parted) {
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(Spacing::space12, Spacing::space8, Spacing::space12,
                                 Spacing::space8);
        line->setSpacing(Spacing::space8);
    }
    // The cast holds because the constructor installs a QHBoxLayout; giving a row another kind of
    // layout would break it.
    QHBoxLayout& line() { return *static_cast<QHBoxLayout*>(layout()); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!parted_)
            return;
        QPainter painter(this);
        palem::drawHairline(painter, *this, Qt::BottomEdge);
    }

private:
    bool parted_;
};

// In the font the switch row's title has, as in the settings panes.
palem::PanelLabel* rowTitle(const QString& text, QWidget* parent) {
    return new palem::PanelLabel(text, parent->font(), parent);
}

} // namespace

struct UpdatePreferencesView::Parts {
    palem::PalemToggle* automaticChecks = nullptr;
    palem::PanelLabel* lastChecked = nullptr;
    QPushButton* checkNow = nullptr;
    palem::PanelLabel* error = nullptr;
};

UpdatePreferencesView::UpdatePreferencesView(palem::UpdatePreferencesViewModel& model,
                                             QWidget* parent)
    : QWidget(parent), model_(model), parts_(std::make_unique<Parts>()) {
    setObjectName(QStringLiteral("settings.updates.preferences"));
    setMinimumWidth(minimumFormWidth);
    build();
    queuedRefresh_.subscribe(model_.objectWillChange);
    refresh();
}

UpdatePreferencesView::~UpdatePreferencesView() = default;

void UpdatePreferencesView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Spacing::space20, Spacing::space20, Spacing::space20,
                               Spacing::space20);
    column->setSpacing(Spacing::space8);
    auto* section = new FormSection(this);
    column->addWidget(section);

    // The switch as the settings panes show theirs.
    auto* switchRow = new FormRow(section, true);
    const auto switchTitle = preferencesText("Check for updates automatically");
    parts_->automaticChecks = new palem::PalemToggle(switchTitle);
    parts_->automaticChecks->setObjectName(QStringLiteral("settings.updates.automaticallyChecks"));
    // The titled row around the toggle already shows the same text, which would otherwise appear
    // twice.
    parts_->automaticChecks->setLabelHidden(true);
    switchRow->line().addWidget(new SettingsTitledRow(switchTitle, {}, parts_->automaticChecks), 1);
    // QAbstractButton emits clicked for a user's action but not for setChecked(), so a refresh
    // that moves the switch does not write the value back to the model.
    connect(parts_->automaticChecks, &QAbstractButton::clicked, this,
            [this](bool checked) { model_.setAutomaticallyChecks(checked); });

    auto* lastCheckedRow = new FormRow(section, true);
    parts_->lastChecked = new palem::PanelLabel({}, palem::Font::body(), lastCheckedRow);
    parts_->lastChecked->setObjectName(QStringLiteral("settings.updates.lastChecked"));
    parts_->lastChecked->setColor(&palem::Color::textSecondary());
    // The stretch of 1 gives the title all the spare width, which pushes the value to the trailing
    // edge.
    lastCheckedRow->line().addWidget(rowTitle(preferencesText("Last checked"), lastCheckedRow), 1);
    lastCheckedRow->line().addWidget(parts_->lastChecked);

    auto* buttonRow = new FormRow(section, false);
    parts_->checkNow = new QPushButton(preferencesText("Check Now"), buttonRow);
    parts_->checkNow->setObjectName(QStringLiteral("settings.updates.checkNow"));
    // Inside a dialog a push button is an auto-default one unless told otherwise, and Return could
    // then start a check.
    parts_->checkNow->setAutoDefault(false);
    buttonRow->line().addWidget(parts_->checkNow);
    buttonRow->line().addStretch(1);
    connect(parts_->checkNow, &QPushButton::clicked, this, [this] { model_.checkNow(); });

    for (auto* row : {switchRow, lastCheckedRow, buttonRow})
        section->layout()->addWidget(row);

    parts_->error = new palem::PanelLabel({}, palem::Font::callout(), this);
    parts_->error->setObjectName(QStringLiteral("settings.updates.error"));
    parts_->error->setWordWrap(true);
    parts_->error->setColor(&palem::Color::dangerText());
    column->addWidget(parts_->error);
    // Takes the spare height, so the section and the error stay together at the top of a tall
    // window.
    column->addStretch(1);
}

void UpdatePreferencesView::refresh() {
    refreshSwitch();
    refreshLastChecked();
    refreshError();
}

void UpdatePreferencesView::refreshSwitch() {
    const bool checks = model_.automaticallyChecks();
    if (parts_->automaticChecks->isChecked() == checks)
        return;
    // Setting the switch from the model is no user action, so listeners to its signals hear
    // nothing of it.
    const QSignalBlocker blocker(parts_->automaticChecks);
    parts_->automaticChecks->setChecked(checks);
}

void UpdatePreferencesView::refreshLastChecked() {
    parts_->lastChecked->setLine(model_.lastCheckedDescription());
}

void UpdatePreferencesView::refreshError() {
    const auto error = model_.errorDescription();
    // Without an error the text is emptied as well as hidden, so an old message cannot linger, and
    // the hidden label takes no room in the column.
    parts_->error->setLine(error ? QString::fromStdString(*error) : QString());
    parts_->error->setVisible(error.has_value());
}

} // namespace ferrow
