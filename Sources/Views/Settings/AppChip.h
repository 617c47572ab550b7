#pragma once

#include "Models/AppRef.h"

#include <QWidget>

namespace palem {
class PanelLabel;
}

namespace ferrow {

class AppIconView;
class RemoveMark;

// One removable app: its icon, its name as plain text on one line, and a remove mark. Removing
// (the mark, the context action or the accessible action) only asks, through removeRequested; the
// list the chip shows decides.
class AppChip final : public QWidget {
    Q_OBJECT

public:
    enum class Interaction {
        // The mark brightens under the pointer, and a context menu offers "Remove <name>".
        hoverAndMenu,
        // The mark is always subdued; no context menu.
        markOnly,
    };

    // The chips' and the add chip's own measures, off the spacing scale.
    static constexpr int chipHeight = 26;
    static constexpr double cornerRadius = 6;

    AppChip(AppRef app, Interaction interaction, QWidget* parent = nullptr);

    // Lists update their chips in place.
    void setApp(AppRef app);
    const AppRef& app() const { return app_; }
    // The remove mark, a button labelled "Remove <name>".
    QWidget* removeButton() const;
    // "Remove <name>", as the context menu and the mark's accessible name read.
    QString removeTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void removeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refreshName();

    AppRef app_;
    Interaction interaction_;
    AppIconView* icon_;
    RemoveMark* remove_;
    palem::PanelLabel* name_;
};

} // namespace ferrow
