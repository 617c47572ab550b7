#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace palem {

// A toggle in the library's toggle style: its label, then an on/off switch at the trailing edge
// whose round thumb slides with a spring. Only the switch takes clicks; Space flips it from the
// keyboard. It is a checkable button: `clicked(bool)` is the user's change, `setChecked` the
// silent one for a refresh (inside a QSignalBlocker).
class PalemToggle final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int switchWidth = 44;
    static constexpr int switchHeight = 26;

    explicit PalemToggle(const QString& label = {}, QWidget* parent = nullptr);

    // A hidden label leaves the switch alone; the label stays its accessible name.
    void setLabelHidden(bool hidden);
    bool isLabelHidden() const { return labelHidden_; }

    // The switch's track in the widget, which keeps room around it for the focus ring.
    QRectF switchRect() const;
    // Where the thumb stands now: 0 at the leading end, 1 at the trailing end.
    double thumbPosition() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool hitButton(const QPoint& position) const override;
    void checkStateSet() override;
    void nextCheckState() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(bool on);

    bool labelHidden_ = false;
    QVariantAnimation thumb_;
};

} // namespace palem
