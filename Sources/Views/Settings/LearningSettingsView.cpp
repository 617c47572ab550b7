/*
 * Builds the learning pane once and then keeps it level with the model through refresh, which sets
 * the switches, the week's figures and the list of habits. Switch clicks write through the model's
 * bindings, a row's button forgets one pair, and the last button opens a sheet that must be
 * confirmed before everything is forgotten. None of these handlers edits the list or the figures
 * itself; the model's objectWillChange, subscribed to in Parts, brings the new state back. The
 * open sheet is tracked by one pointer, cleared on closing.
 */
#include "Views/Settings/LearningSettingsView.h"

#include "Engine/Settings/LearningSettingsModel.h"
#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Components/PalemDestructiveButton.h"
#include "PalemDesign/Components/PalemToggle.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Components/PanelSymbol.h"
#include "PalemDesign/Settings/PalemSettingsNote.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "Views/Settings/LearningConfirmation.h"
#include "Views/Settings/LearningHabitRow.h"
#include "Views/Settings/SettingsFormSection.h"
#include "Views/Settings/SettingsMeterBar.h"
#include "Views/Settings/SettingsSectionHeader.h"
#include "Views/Shared/KeyedRows.h"
#include "Views/Shared/QueuedRefresh.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace ferrow {

namespace {

using palem::Color;
using palem::Spacing;

// The privacy note's own measures, off the scale.
constexpr int shieldSize = 18;
constexpr int shieldSpacing = 10;
constexpr int privacyTextSpacing = 1;

// The privacy note on the accent's tint, filling its card from edge to edge.
class PrivacyBox final : public QWidget {
public:
    explicit PrivacyBox(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("settings.learning.privacy"));
        const QString title = tr("Everything stays on this computer");
        const QString message = tr("What Ferrow learns is kept in a file on this computer. It is "
                                   "never uploaded, synced or shared.");
        // Title and message are joined into one name, so the box can be announced as a single
        // statement.
        setAccessibleName(title + QStringLiteral(". ") + message);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(Spacing::space12, Spacing::space8, Spacing::space12,
                                 Spacing::space8);
        line->setSpacing(shieldSpacing);
        line->addWidget(
            new palem::PanelSymbol("shield", shieldSize, &palem::FerrowColor::accent(), this));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(privacyTextSpacing);
        texts->addWidget(new palem::PanelLabel(title, palem::Font::bodySemibold(), this));
        auto* body = new palem::PanelLabel(message, palem::Font::caption(), this);
        body->setColor(&Color::textSubdued());
        body->setWordWrap(true);
        texts->addWidget(body);
        line->addLayout(texts, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The colour is resolved against this widget at every paint and not stored, so a repaint
        // uses the value that holds then. The labels are children and are drawn over the fill.
        painter.fillRect(rect(), palem::FerrowColor::accentTint().resolved(*this));
    }
};

// Makes a toggle, names it and appends it to the section. It connects nothing: the caller has to
// wire the returned toggle to a setting.
palem::PalemToggle* addSwitch(QVBoxLayout& content, QWidget& owner, const QString& title,
                              const char* identifier) {
    auto* toggle = new palem::PalemToggle(title, &owner);
    toggle->setObjectName(QString::fromLatin1(identifier));
    content.addWidget(toggle);
    return toggle;
}

} // namespace

struct LearningSettingsView::Parts {
    // The subscription starts before the controls exist, while refresh uses them without a null
    // test. The view's constructor must therefore finish making them before a refresh may run.
    Parts(LearningSettingsView& view, LearningSettingsModel& model)
        : queuedRefresh(view, [&view] { view.refresh(); }) {
        queuedRefresh.subscribe(model.objectWillChange);
    }

    palem::PalemToggle* learn = nullptr;
    palem::PalemToggle* timeOfDay = nullptr;
    palem::PalemToggle* rest = nullptr;
    palem::PanelLabel* weekTitle = nullptr;
    palem::PanelLabel* weekSwitches = nullptr;
    SettingsMeterBar* meter = nullptr;
    QVBoxLayout* rowsLayout = nullptr;
    palem::PanelLabel* empty = nullptr;
    std::vector<LearningHabitRow*> rows;
    // Follows the sheet's lifetime without owning it: it reads as null once the sheet is deleted,
    // whoever deletes it.
    QPointer<LearningConfirmation> sheet;
    // Last: its subscription ends first.
    QueuedRefresh queuedRefresh;
};

LearningSettingsView::LearningSettingsView(LearningSettingsModel& model, QWidget* parent)
    : QWidget(parent), model_(model), parts_(std::make_unique<Parts>(*this, model)) {
    setObjectName(QStringLiteral("settings.learning"));
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(Spacing::space20, Spacing::space20, Spacing::space20,
                             Spacing::space20);
    form->setSpacing(Spacing::space20);
    auto& parts = *parts_;
    // Redirected by each addSettingsSection call it is passed to, so what is added afterwards
    // lands in the newest section.
    QVBoxLayout* content = nullptr;

    addSettingsSection(*form, *this, nullptr, content);
    // Removes the section's own margins; with them the tint would stop short of the card's edges.
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(new PrivacyBox(this));

    addSettingsSection(*form, *this, new SettingsSectionHeader(tr("Learning"), nullptr), content);
    parts.learn =
        addSwitch(*content, *this, tr("Learn from how I switch"), "settings.learning.learn");
    parts.timeOfDay = addSwitch(*content, *this, tr("Take the time of day into account"),
                                "settings.learning.timeOfDay");
    // Put together by hand because a caption stands between the title and the toggle, which
    // addSwitch has no place for.
    auto* restRow = new QHBoxLayout;
    restRow->setSpacing(Spacing::space8);
    restRow->addWidget(new palem::PanelLabel(tr("Rest when often wrong"), font(), this));
    auto* restCaption = new palem::PanelLabel(tr("Hides suggestions that keep missing"),
                                              palem::Font::caption(), this);
    restCaption->setColor(&Color::textSubdued());
    restRow->addWidget(restCaption);
    restRow->addStretch(1);
    restRow->addSpacing(Spacing::space8);
    parts.rest = new palem::PalemToggle(tr("Rest when often wrong"), this);
    // The label at the start of the row already shows this title, so the toggle's own copy would
    // be a second one.
    parts.rest->setLabelHidden(true);
    parts.rest->setObjectName(QStringLiteral("settings.learning.rest"));
    restRow->addWidget(parts.rest);
    content->addLayout(restRow);
    // Pairs each toggle with the settings field it writes, so a click on the time of day toggle
    // sets useTimeOfDay to its new state. The pairs must share one type for the list to compile; a
    // setting of another type needs a connect of its own. The field is copied into the lambda
    // because the loop variable is gone by the time of a click.
    for (auto [toggle, field] : {std::pair{parts.learn, &FerrowSettings::learnFromSwitching},
                                 std::pair{parts.timeOfDay, &FerrowSettings::useTimeOfDay},
                                 std::pair{parts.rest, &FerrowSettings::restWhenOftenWrong}})
        connect(toggle, &QAbstractButton::clicked, this,
                [this, field = field](bool on) { model_.binding(field).set(on); });

    addSettingsSection(*form, *this, new SettingsSectionHeader(tr("This Week"), nullptr), content);
    // A widget and not just a layout, so that the title, the count and the meter sit under one
    // object name.
    auto* week = new QWidget(this);
    week->setObjectName(QStringLiteral("settings.learning.week"));
    auto* weekColumn = new QVBoxLayout(week);
    weekColumn->setContentsMargins(0, 0, 0, 0);
    weekColumn->setSpacing(Spacing::space8);
    auto* weekLine = new QHBoxLayout;
    parts.weekTitle = new palem::PanelLabel(QString(), font(), week);
    parts.weekTitle->setObjectName(QStringLiteral("settings.learning.week.title"));
    weekLine->addWidget(parts.weekTitle, 1);
    weekLine->addSpacing(Spacing::space8);
    parts.weekSwitches = new palem::PanelLabel(QString(), palem::Font::caption(), week);
    parts.weekSwitches->setObjectName(QStringLiteral("settings.learning.week.switches"));
    parts.weekSwitches->setColor(&Color::textSubdued());
    weekLine->addWidget(parts.weekSwitches);
    weekColumn->addLayout(weekLine);
    // Zero is a placeholder until the refresh at the end of the constructor sets the real
    // fraction.
    parts.meter = new SettingsMeterBar(0, tr("Suggestions right this week"), week);
    parts.meter->setObjectName(QStringLiteral("settings.learning.week.meter"));
    weekColumn->addWidget(parts.meter);
    content->addWidget(week);

    addSettingsSection(*form, *this, new SettingsSectionHeader(tr("Learned Habits"), nullptr),
                       content,
                       new palem::PalemSettingsNote(tr("Only app names and counts are kept. Never "
                                                       "window titles, never web addresses.")));
    parts.empty = new palem::PanelLabel(
        tr("Nothing learned yet. Habits appear after a few days of switching."), font(), this);
    parts.empty->setObjectName(QStringLiteral("settings.learning.habits.empty"));
    parts.empty->setColor(&Color::textSubdued());
    parts.empty->setWordWrap(true);
    // Stands above the rows in the same section; refreshHabits shows it only when there are no
    // rows.
    content->addWidget(parts.empty);
    parts.rowsLayout = new QVBoxLayout;
    parts.rowsLayout->setSpacing(Spacing::space8);
    content->addLayout(parts.rowsLayout);

    // The last section gets its own layout pointer, which leaves content on the habits section.
    QVBoxLayout* actions = nullptr;
    addSettingsSection(*form, *this, nullptr, actions);
    auto* forgetAll = new palem::PalemDestructiveButton(tr("Forget Everything\u2026"), this);
    forgetAll->setObjectName(QStringLiteral("settings.learning.forgetEverything"));
    connect(forgetAll, &QPushButton::clicked, this, [this] { openForgetSheet(); });
    actions->addWidget(forgetAll, 0, Qt::AlignLeading);
    form->addStretch(1);

    // Runs only now because it reaches every control kept in Parts, including the rows' layout.
    refresh();
}

// The sheet goes first: its callbacks reach this view.
LearningSettingsView::~LearningSettingsView() {
    // Done by hand because QWidget deletes its children after this class's members are destroyed,
    // and a callback from the sheet would then use a parts_ that is gone. Deleting null is
    // harmless when no sheet is open.
    delete parts_->sheet.data();
}

bool LearningSettingsView::confirmsForgetting() const {
    return !parts_->sheet.isNull();
}

LearningConfirmation* LearningSettingsView::forgetSheet() const {
    return parts_->sheet.data();
}

// The vector is a copy but its pointers are the live rows, which a later refresh may remove, so
// they should not be kept.
std::vector<LearningHabitRow*> LearningSettingsView::rows() const {
    return parts_->rows;
}

void LearningSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Asked for on every showing, after the base class has handled the event.
    model_.loadApps();
}

// Sets every control from the model, whatever the change was. The constructor calls it once
// directly, and after that it runs through the subscription in Parts.
void LearningSettingsView::refresh() {
    auto& parts = *parts_;
    // No blocker: the switches write on clicked only.
    const auto settings = model_.settings();
    parts.learn->setChecked(settings.learnFromSwitching);
    parts.timeOfDay->setChecked(settings.useTimeOfDay);
    parts.rest->setChecked(settings.restWhenOftenWrong);
    refreshWeek();
    refreshHabits();
}

// The title, the count and the meter are worked out from the same week value, so they cannot
// disagree if the record changes between two readings.
void LearningSettingsView::refreshWeek() {
    auto& parts = *parts_;
    // One reading of the record for the three.
    const WeekAccuracy week = model_.week();
    parts.weekTitle->setLine(LearningSettingsModel::weekTitle(week));
    parts.weekSwitches->setLine(LearningSettingsModel::weekSwitches(week));
    parts.meter->setFraction(LearningSettingsModel::weekFraction(week));
}

void LearningSettingsView::refreshHabits() {
    auto& parts = *parts_;
    using Row = LearningSettingsModel::HabitRow;
    // Rows are matched by their pair of apps. When only a percentage changes, the widget stays and
    // gets update; a new pair gets a new widget, and a pair missing from habits() loses its own.
    reconcileRows(
        *parts.rowsLayout, parts.rows, model_.habits(),
        [](const LearningHabitRow& shown, const Row& row) { return shown.pair() == row.pair; },
        [this](const Row& row, std::size_t) {
            // A click on a row's button travels through this lambda to the model and removes
            // nothing here. The row goes at a later refresh, when habits() no longer lists its
            // pair.
            return new LearningHabitRow(
                row, [this](const AppPair& pair) { model_.forget(pair); }, this);
        },
        [](LearningHabitRow& shown, const Row& row, std::size_t) { shown.update(row); },
        dropAfterClick);
    // Has to follow the reconciling, since it looks at the rows as they are now: with none the
    // text shows, with one or more it is hidden.
    parts.empty->setVisible(parts.rows.empty());
}

void LearningSettingsView::openForgetSheet() {
    // Keeps a second click from stacking another sheet on the open one and losing track of the
    // first.
    if (parts_->sheet)
        return;
    parts_->sheet = new LearningConfirmation([this] { closeForgetSheet(); },
                                             [this] {
                                                 // The sheet is let go before the model is touched,
                                                 // so forgetSheet already returns null while the
                                                 // habits are being erased. The sheet that stores
                                                 // this lambda is deleted only once the event loop
                                                 // runs again, so the next line can still use the
                                                 // captured view.
                                                 closeForgetSheet();
                                                 model_.forgetEverything();
                                             },
                                             this);
    parts_->sheet->present();
}

void LearningSettingsView::closeForgetSheet() {
    // Takes the pointer out and leaves null behind before dismissing, so a repeated call has
    // nothing to close and openForgetSheet can make a new sheet at once, even while the old one
    // awaits deletion.
    if (auto* sheet = std::exchange(parts_->sheet, nullptr).data())
        sheet->dismiss();
}

} // namespace ferrow
