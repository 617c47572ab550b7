#include "Views/Settings/AppChipsView.h"

#include "Engine/Settings/AppListModel.h"
#include "PalemDesign/Settings/PalemAppPickerSheet.h"
#include "Views/Settings/AppChipFlow.h"
#include "Views/Settings/AppPicker.h"

#include <QVBoxLayout>

namespace ferrow {

AppChipsView::AppChipsView(AppListModel& list, QString identifier, QWidget* parent)
    : QWidget(parent), list_(list),
      flow_(new AppChipFlow(std::move(identifier), AppChip::Interaction::hoverAndMenu, this)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(flow_);
    connect(flow_, &AppChipFlow::removeRequested, this,
            [this](const AppRef& app) { list_.remove(app); });
    connect(flow_, &AppChipFlow::addRequested, this, &AppChipsView::openPicker);
    queuedRefresh_.subscribe(list_.objectWillChange);
    refresh();
}

AppChipsView::~AppChipsView() {
    // A sheet still open would apply to a list that may be gone.
    delete picker_.data();
}

palem::PalemAppPickerSheet* AppChipsView::picker() const {
    return picker_;
}

void AppChipsView::openPicker() {
    if (picker_)
        return;
    // The ticks start from the list as it is now, so a picker closed without Done leaves no trace.
    picker_ = openAppPicker(*this, list_.pickerEntries(), list_.selection(),
                            [this](AppListModel::Selection selection) { list_.apply(selection); });
}

void AppChipsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    list_.loadCatalog();
}

void AppChipsView::refresh() {
    flow_->setApps(list_.apps());
    // A catalogue that arrives while the picker is open shows in it; the ticks stay.
    if (picker_)
        picker_->setItems(appPickerItems(list_.pickerEntries()));
}

} // namespace ferrow
