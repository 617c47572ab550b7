#pragma once

#include <QString>
#include <QStringList>

#include <string>

namespace palem {

// What a settings section answers to the shell; equal values are the same section.
struct PalemSettingsSection {
    // The sidebar row's text and the pane's header.
    QString title;
    // The system symbol of the row.
    std::string systemImage;
    // Further words a search matches, tried in order.
    QStringList searchKeywords;

    friend bool operator==(const PalemSettingsSection&, const PalemSettingsSection&) = default;
};

} // namespace palem
