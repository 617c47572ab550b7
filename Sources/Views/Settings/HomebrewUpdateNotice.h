#pragma once

#include <QString>
#include <QWidget>

namespace ferrow {

// What the Updates pane shows a build that is not team-signed: such a build gets no updates
// from the app, so the notice says where they come from and gives the command, selectable so it
// can be copied whole.
class HomebrewUpdateNotice final : public QWidget {
    Q_OBJECT

public:
    static const QString& command();

    explicit HomebrewUpdateNotice(QWidget* parent = nullptr);
};

} // namespace ferrow
