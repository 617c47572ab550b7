#pragma once

#include "Helpers/Palem/PalemSliderScale.h"

#include <QLineEdit>
#include <QString>

#include <memory>

namespace palem {

class OutsideClickWatch;

// The slider's value label: the number and its unit, which the user may click and type over.
// A click (or Tab) selects only the number; typing keeps numbers, dots and minuses before the
// unit; the edit ends with Return, another focus or a click elsewhere in the label's window, and
// the typed number is then snapped and clamped, or, when it does not parse, the label reads the
// value it had. There is no cancel.
class PalemSliderLabel final : public QLineEdit {
    Q_OBJECT

public:
    static constexpr int labelWidth = 56;

    struct Format {
        QString suffix{};
        // 0 or less: an integer.
        int fractionDigits = 0;
    };

    PalemSliderLabel(double value, const PalemSliderScale& scale, Format format,
                     QWidget* parent = nullptr);
    ~PalemSliderLabel() override;

    // From outside; while the user types, what they typed stays.
    void setValue(double value);
    void setScale(const PalemSliderScale& scale);
    void setFormat(Format format);

    QString formatted(double value) const;
    bool isEditing() const { return editing_; }

signals:
    // A typed number, as the slider takes it.
    void entered(double value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void selectNumber();
    void filterTyping();
    void commit();
    void showValue();

    double value_;
    PalemSliderScale scale_;
    Format format_;
    bool editing_ = false;
    bool selectOnPress_ = false;
    // The press that gave the focus: its drag must not undo the number's selection.
    bool activatingPress_ = false;
    std::unique_ptr<OutsideClickWatch> clickWatch_;
};

} // namespace palem
