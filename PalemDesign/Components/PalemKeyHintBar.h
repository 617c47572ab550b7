#pragma once

#include "Helpers/Palem/PalemKeyHint.h"
#include "PalemDesign/Components/PalemFooterAction.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace palem {

class PalemFooterButton;
class PalemKeyHint;

// A footer bar: an optional leading caption, as many hints as fit the width, a flexible gap and
// icon actions at the trailing edge. When space runs short the hints at the end of the list go
// first; when not even the caption and the actions fit, they are shown anyway, without hints.
class PalemKeyHintBar final : public QWidget {
    Q_OBJECT

public:
    using Hint = KeyHint;

    static constexpr int barHeight = 36;
    static constexpr int padding = Spacing::space12;
    static constexpr int spacing = Spacing::space12;

    PalemKeyHintBar(std::optional<QString> leadingLabel, std::vector<KeyHint> hints,
                    std::vector<PalemFooterAction> trailing, QWidget* parent = nullptr);

    // The setters keep the existing children (hints and buttons by position) and only refit.
    void setLeadingLabel(std::optional<QString> label);
    void setHints(std::vector<KeyHint> hints);
    void setTrailing(std::vector<PalemFooterAction> trailing);

    const std::optional<QString>& leadingLabel() const { return leadingLabel_; }
    std::vector<KeyHint> hints() const;

    // How many hints the bar shows at its current width.
    int shownCount() const;
    // The width the bar needs to show the first `count` hints, paddings included.
    int idealWidth(int count) const;

    const std::vector<PalemKeyHint*>& hintViews() const { return hints_; }
    const std::vector<PalemFooterButton*>& buttons() const { return buttons_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int leadWidth() const;
    int trailingWidth() const;
    void refit();

    std::optional<QString> leadingLabel_;
    QWidget* lead_;
    std::vector<PalemKeyHint*> hints_;
    std::vector<PalemFooterButton*> buttons_;
};

} // namespace palem
