#pragma once

#include "PalemDesign/Components/PalemStatusTone.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <string>

namespace palem {

class PanelLabel;
class PanelSymbol;

// One status as a small symbol followed by a short text, both in the tone's colour. The text
// is the caller's and is shown verbatim, as plain text.
class PalemStatusLabel final : public QWidget {
    Q_OBJECT

public:
    PalemStatusLabel(QString text, PalemStatusTone tone,
                     std::optional<std::string> systemImage = std::nullopt,
                     QWidget* parent = nullptr);

    void setContent(QString text, PalemStatusTone tone,
                    std::optional<std::string> systemImage = std::nullopt);

    const QString& text() const { return text_; }
    PalemStatusTone tone() const { return tone_; }
    // The symbol drawn: the caller's, else the tone's default.
    const std::string& shownSystemImage() const;

private:
    QString text_;
    PalemStatusTone tone_;
    PalemStatusTone symbolTone_;
    palem::PanelSymbol* symbol_;
    palem::PanelLabel* label_;
};

} // namespace palem
