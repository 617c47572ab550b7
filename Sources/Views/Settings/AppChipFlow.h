#pragma once

#include "Models/AppRef.h"
#include "Views/Settings/AppChip.h"

#include <QString>
#include <QWidget>

#include <vector>

namespace ferrow {

class AddAppChip;
class ChipFlowLayout;

// Apps as removable chips in wrapping lines, ending in the "Add App…" chip. It shows what it is
// given and only reports: a list model or a caller's values decide what a removal or the add
// chip does. Chips are kept by bundle identifier and updated in place.
class AppChipFlow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 6;

    // `identifier` prefixes the chips' ("<identifier>.chip.<bundle id>") and the add chip's
    // ("<identifier>.add") object names.
    AppChipFlow(QString identifier, AppChip::Interaction interaction, QWidget* parent = nullptr);

    // The apps in display order; each bundle identifier shows once.
    void setApps(const std::vector<AppRef>& apps);
    std::vector<AppRef> apps() const;
    AppChip* chip(const std::string& bundleID) const;
    AddAppChip* addChip() const { return add_; }
    const QString& identifier() const { return identifier_; }

signals:
    void removeRequested(const ferrow::AppRef& app);
    void addRequested();

private:
    AppChip* makeChip(const AppRef& app);

    QString identifier_;
    AppChip::Interaction interaction_;
    ChipFlowLayout* flow_;
    AddAppChip* add_;
    std::vector<AppChip*> chips_;
};

} // namespace ferrow
