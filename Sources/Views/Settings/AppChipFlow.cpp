#include "Views/Settings/AppChipFlow.h"

namespace ferrow {

AppChipFlow::AppChipFlow(QString identifier, AppChip::Interaction interaction, QWidget* parent)
    : QWidget(parent), identifier_(std::move(identifier)), interaction_(interaction),
      flow_(nullptr), add_(nullptr) {}
void AppChipFlow::setApps(const std::vector<AppRef>&) {}
std::vector<AppRef> AppChipFlow::apps() const {
    return {};
}
AppChip* AppChipFlow::chip(const std::string&) const {
    return nullptr;
}
AppChip* AppChipFlow::makeChip(const AppRef&) {
    return nullptr;
}

} // namespace ferrow
