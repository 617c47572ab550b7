#pragma once

#include <QWidget>

#include <string>

namespace palem {

class PanelLabel;
class PanelSymbol;

// A quiet heading over a group of rows: an optional symbol, then the title, leading-aligned
// across the full width, both in the secondary text colour.
class PalemSectionHeader final : public QWidget {
    Q_OBJECT

public:
    // An empty symbol name: the title alone.
    explicit PalemSectionHeader(const QString& title, std::string icon = {},
                                QWidget* parent = nullptr);

    PanelLabel* title() const { return title_; }
    // None without a symbol.
    PanelSymbol* symbol() const { return symbol_; }

private:
    PanelLabel* title_;
    PanelSymbol* symbol_ = nullptr;
};

} // namespace palem
