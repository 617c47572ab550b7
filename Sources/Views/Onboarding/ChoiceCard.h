#pragma once

#include <QAbstractButton>
#include <QString>

#include <functional>
#include <optional>

namespace ferrow {

// One selectable card of a pair that works like radio buttons: a radio circle, an optional
// keycap before the title, and a caption that wraps under it. Pressing it runs its action; the
// caller decides which card of the pair is on.
class ChoiceCard final : public QAbstractButton {
    Q_OBJECT

public:
    ChoiceCard(QString title, std::optional<QString> keycap, QString caption,
               std::function<void()> action, QWidget* parent = nullptr);

    void setOn(bool isOn);
    bool isOn() const { return isOn_; }
    const QString& title() const { return title_; }
    const QString& caption() const { return caption_; }

    // The keycap and a space, the title, ". " and the caption.
    QString spokenLabel() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    int textWidth(int width) const;

    QString title_;
    std::optional<QString> keycap_;
    QString caption_;
    bool isOn_ = false;
};

} // namespace ferrow
