#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace palem {

// While on, calls back for each mouse press in the widget's own window that lands outside the
// widget: how an edit ends when the user clicks elsewhere. The press still reaches what was
// clicked. Presses in other windows (popups and menus among them) are not the widget's business.
class OutsideClickWatch final : public QObject {
public:
    OutsideClickWatch(QWidget& widget, Qt::MouseButtons buttons, std::function<void()> onClick);
    ~OutsideClickWatch() override;

    void setOn(bool on);
    bool isOn() const { return on_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& widget_;
    Qt::MouseButtons buttons_;
    std::function<void()> onClick_;
    bool on_ = false;
};

} // namespace palem
