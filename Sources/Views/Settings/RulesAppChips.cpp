/*
 * Shows an app list as chips and reports edits without applying them. Removing a chip or pressing
 * Done builds a whole new list and passes it to onChange, while apps_ stays as it is until the
 * owner calls setContent.
 */
#include "Views/Settings/RulesAppChips.h"

#include "PalemDesign/Settings/PalemAppPickerSheet.h"
#include "Views/Settings/AppChipFlow.h"
#include "Views/Settings/RulesAppPicker.h"

#include <QVBoxLayout>

#include <algorithm>

namespace ferrow {

RulesAppChips::RulesAppChips(QString identifier, QWidget* parent)
    : QWidget(parent),
      flow_(new AppChipFlow(std::move(identifier), AppChip::Interaction::markOnly, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(flow_);
    connect(flow_, &AppChipFlow::removeRequested, this, [this](const AppRef& app) { remove(app); });
    connect(flow_, &AppChipFlow::addRequested, this, [this] { openPicker(); });
}

RulesAppChips::~RulesAppChips() = default;

palem::PalemAppPickerSheet* RulesAppChips::picker() const {
    return picker_.data();
}

void RulesAppChips::setContent(std::vector<AppRef> apps, std::vector<RulesCatalogEntry> catalog) {
    catalog_ = std::move(catalog);
    // An equal list leaves the chips untouched, even when the catalogue is new.
    if (apps != apps_) {
        apps_ = std::move(apps);
        flow_->setApps(apps_);
    }
    // A catalogue that arrives while the picker is open shows in it.
    if (!picker_)
        return;
    // Rows come from both the catalogue and the apps, so a change to either can alter them.
    auto rows = RulesAppPicking::entries(catalog_, apps_);
    if (rows == rows_)
        return;
    rows_ = std::move(rows);
    setRulesAppPickerRows(*picker_, rows_);
}

void RulesAppChips::remove(const AppRef& app) {
    // Edits a copy and matches by identifier alone, so an entry whose name has since changed is
    // still removed.
    auto left = apps_;
    std::erase_if(left, [&](const AppRef& kept) { return kept.bundleID == app.bundleID; });
    if (onChange)
        onChange(std::move(left));
}

void RulesAppChips::openPicker() {
    // A second request leaves the open picker and its ticks alone.
    if (picker_)
        return;
    RulesAppPicking::Selection selection;
    for (const auto& app : apps_)
        selection.insert(app.bundleID);
    // Done merges into the list of that moment, over the rows the picker shows then.
    rows_ = RulesAppPicking::entries(catalog_, apps_);
    picker_ = openRulesAppPicker(*this, rows_, selection,
                                 [this](const RulesAppPicking::Selection& ticked) {
                                     if (onChange)
                                         onChange(RulesAppPicking::merged(apps_, ticked, rows_));
                                 });
}

} // namespace ferrow
