#pragma once

#include <QAbstractButton>

#include <string>

namespace ferrow {

// One of the About pane's link tiles: a symbol over a short title in the product accent, on a
// faint accent plate; the row shares its width equally among the tiles.
class AboutLinkTile final : public QAbstractButton {
    Q_OBJECT

public:
    AboutLinkTile(const QString& title, std::string symbol, QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
};

} // namespace ferrow
