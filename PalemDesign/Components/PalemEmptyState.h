#pragma once

#include <QWidget>

#include <string>

namespace palem {

class PanelLabel;
class PanelSymbol;

// The placeholder where a list has nothing to show: a faint symbol over a title and a message,
// centred across the full width.
class PalemEmptyState final : public QWidget {
    Q_OBJECT

public:
    PalemEmptyState(std::string icon, const QString& title, const QString& message,
                    QWidget* parent = nullptr);

    PanelSymbol* symbol() const { return symbol_; }
    PanelLabel* title() const { return title_; }
    PanelLabel* message() const { return message_; }

private:
    PanelSymbol* symbol_;
    PanelLabel* title_;
    PanelLabel* message_;
};

} // namespace palem
