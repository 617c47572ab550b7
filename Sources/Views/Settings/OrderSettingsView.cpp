/*
 * Builds the pane's controls once and appends them from top to bottom: order, pinned apps, fine
 * tuning. Each picker gets a binding from the model, while the notes get text that the model
 * supplies. A change signal from the model schedules a queued refresh, which goes over the pickers
 * and notes again. The pins section is not in that pass, because it subscribes to the model
 * itself.
 */
#include "Views/Settings/OrderSettingsView.h"

#include "Engine/Settings/OrderSettingsModel.h"
#include "PalemDesign/Settings/PalemSettingsNote.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "Views/Settings/ChoicePicker.h"
#include "Views/Settings/OrderPinsSection.h"
#include "Views/Settings/SettingsFormSection.h"
#include "Views/Settings/SettingsSectionHeader.h"
#include "Views/Settings/SettingsTitledRow.h"
#include "Views/Shared/QueuedRefresh.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ferrow {

namespace {

using palem::Spacing;

} // namespace

// Keeps the controls that refresh() reaches. The pointers stay null until the view's constructor
// has run both build functions, and refresh() uses them unchecked, so it must not run earlier.
struct OrderSettingsView::Parts {
    Parts(OrderSettingsView& view, OrderSettingsModel& model)
        : queuedRefresh(view, [&view] { view.refresh(); }) {
        queuedRefresh.subscribe(model.objectWillChange);
    }

    ChoicePicker* arrange = nullptr;
    palem::PalemSettingsNote* arrangeNote = nullptr;
    ChoicePicker* firstStop = nullptr;
    palem::PalemSettingsNote* firstStopNote = nullptr;
    ChoicePicker* likelyNext = nullptr;
    OrderPinsSection* pins = nullptr;
    ChoicePicker* briefVisits = nullptr;
    // Last: its subscription ends first.
    QueuedRefresh queuedRefresh;
};

OrderSettingsView::OrderSettingsView(OrderSettingsModel& model, QWidget* parent)
    : QWidget(parent), model_(model), parts_(std::make_unique<Parts>(*this, model)) {
    setObjectName(QStringLiteral("settings.order"));
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(Spacing::space20, Spacing::space20, Spacing::space20,
                             Spacing::space20);
    form->setSpacing(Spacing::space20);
    // Each step appends to the form, so the order of these calls is the order on screen.
    buildOrderSection(*form);
    parts_->pins = new OrderPinsSection(model_, this);
    form->addWidget(parts_->pins);
    buildFineTuningSection(*form);
    // Takes the spare height, so the sections stay together at the top.
    form->addStretch(1);
    // Comes after both build functions, whose pickers and notes it uses.
    refresh();
}

// Defined here because destroying the unique_ptr needs the complete Parts, which the header only
// declares.
OrderSettingsView::~OrderSettingsView() = default;

// Made in the constructor and not replaced, so the reference holds as long as the view does.
OrderPinsSection& OrderSettingsView::pins() const {
    return *parts_->pins;
}

void OrderSettingsView::buildOrderSection(QVBoxLayout& form) {
    auto& parts = *parts_;
    QVBoxLayout* content = nullptr;
    addSettingsSection(form, *this, new SettingsSectionHeader(tr("Order"), nullptr), content);
    // The binding names the settings field, so the picker is tied to that field without knowing
    // the model.
    parts.arrange = new ChoicePicker(tr("Arrange windows"), OrderSettingsModel::arrangeChoices(),
                                     model_.binding(&FerrowSettings::arrange), this);
    parts.arrangeNote =
        new palem::PalemSettingsNote(QString::fromStdString(model_.arrangeNote()), this);
    content->addLayout(
        titledChoicePicker(parts.arrange, "settings.order.arrange", parts.arrangeNote, *this));
    parts.firstStop = new ChoicePicker(tr("First stop"), OrderSettingsModel::firstStopChoices(),
                                       model_.binding(&FerrowSettings::firstStop), this);
    parts.firstStopNote =
        new palem::PalemSettingsNote(QString::fromStdString(model_.firstStopNote()), this);
    content->addLayout(titledChoicePicker(parts.firstStop, "settings.order.firstStop",
                                          parts.firstStopNote, *this));
    // Uses a binding the model makes for this choice instead of a plain settings field, and has no
    // note to keep up to date.
    parts.likelyNext = new ChoicePicker(tr("Likely next"), OrderSettingsModel::likelyNextChoices(),
                                        model_.likelyNextBinding(), this);
    content->addLayout(titledChoicePicker(parts.likelyNext, "settings.order.likelyNext", *this));
}

void OrderSettingsView::buildFineTuningSection(QVBoxLayout& form) {
    auto& parts = *parts_;
    QVBoxLayout* content = nullptr;
    addSettingsSection(form, *this, new SettingsSectionHeader(tr("Fine Tuning"), nullptr), content);
    // Given to both the picker and its row, so the two carry the same words.
    const QString title = tr("Ignore brief visits");
    parts.briefVisits = new ChoicePicker(title, OrderSettingsModel::briefVisitChoices(),
                                         model_.binding(&FerrowSettings::briefVisitSeconds), this);
    parts.briefVisits->setObjectName(QStringLiteral("settings.order.briefVisits"));
    // Holds the picker to its size hint, so spare width in the row goes elsewhere.
    parts.briefVisits->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    content->addWidget(
        new SettingsTitledRow(title, tr("A glance doesn\u2019t change what counts as previous"),
                              parts.briefVisits, this));
}

void OrderSettingsView::refresh() {
    auto& parts = *parts_;
    parts.arrange->refresh();
    // The note's text comes from the model and not from the picker, so it has to be set
    // separately.
    parts.arrangeNote->setText(QString::fromStdString(model_.arrangeNote()));
    parts.firstStop->refresh();
    parts.firstStopNote->setText(QString::fromStdString(model_.firstStopNote()));
    parts.likelyNext->refresh();
    parts.briefVisits->refresh();
}

} // namespace ferrow
