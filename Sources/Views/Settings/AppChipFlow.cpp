#include "Views/Settings/AppChipFlow.h"

#include "Views/Settings/AddAppChip.h"
#include "Views/Settings/ChipFlowLayout.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace ferrow {

AppChipFlow::AppChipFlow(QString identifier, AppChip::Interaction interaction, QWidget* parent)
    : QWidget(parent), identifier_(std::move(identifier)), interaction_(interaction),
      flow_(new ChipFlowLayout(spacing, this)), add_(new AddAppChip(this)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    add_->setObjectName(identifier_ + QStringLiteral(".add"));
    flow_->addWidget(add_);
    connect(add_, &QAbstractButton::clicked, this, &AppChipFlow::addRequested);
}

void AppChipFlow::setApps(const std::vector<AppRef>& apps) {
    // Reconciled by bundle identifier: kept chips are updated and moved, not rebuilt, so a
    // chip's focus survives; the first app of each identifier shows.
    std::unordered_map<std::string, AppChip*> existing;
    for (auto* chip : chips_)
        existing.emplace(chip->app().bundleID, chip);
    std::vector<AppChip*> chips;
    std::unordered_set<std::string> seen;
    for (const auto& app : apps) {
        if (!seen.insert(app.bundleID).second)
            continue;
        auto found = existing.find(app.bundleID);
        AppChip* chip = nullptr;
        if (found != existing.end()) {
            chip = found->second;
            existing.erase(found);
            chip->setApp(app);
        } else {
            chip = makeChip(app);
        }
        chips.push_back(chip);
    }
    // Deleted later, not now: the removal may come from inside the chip's own signal. Unnamed
    // at once, so that nothing finds it meanwhile.
    for (auto& [id, chip] : existing) {
        flow_->removeWidget(chip);
        chip->setObjectName(QString());
        chip->hide();
        chip->deleteLater();
    }
    if (chips == chips_)
        return;
    for (auto* chip : chips)
        flow_->removeWidget(chip);
    for (std::size_t index = 0; index < chips.size(); ++index)
        flow_->insertWidget(static_cast<int>(index), chips[index]);
    chips_ = std::move(chips);
    updateGeometry();
}

std::vector<AppRef> AppChipFlow::apps() const {
    std::vector<AppRef> apps;
    apps.reserve(chips_.size());
    for (auto* chip : chips_)
        apps.push_back(chip->app());
    return apps;
}

AppChip* AppChipFlow::chip(const std::string& bundleID) const {
    auto found = std::find_if(chips_.begin(), chips_.end(), [&](const AppChip* chip) {
        return chip->app().bundleID == bundleID;
    });
    return found == chips_.end() ? nullptr : *found;
}

AppChip* AppChipFlow::makeChip(const AppRef& app) {
    auto* chip = new AppChip(app, interaction_, this);
    chip->setObjectName(identifier_ + QStringLiteral(".chip.") +
                        QString::fromStdString(app.bundleID));
    // The chip's app, as it is when the request comes, not as it was made.
    connect(chip, &AppChip::removeRequested, this,
            [this, chip] { emit removeRequested(chip->app()); });
    chip->show();
    return chip;
}

} // namespace ferrow
