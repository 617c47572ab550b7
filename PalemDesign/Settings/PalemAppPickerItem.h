#pragma once

#include <QIcon>
#include <QString>

#include <functional>

namespace palem {

// One application row of the app picker, identified by `id`.
struct PalemAppPickerItem {
    QString id;
    QString name;
    // The line under the name.
    QString detail;
    // Asked only when the row is drawn, so a long list reads just the icons on screen; a null
    // icon (or no source) draws the placeholder.
    std::function<QIcon()> icon;
    bool isRunning = false;
};

} // namespace palem
