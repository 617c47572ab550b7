#pragma once

#include <QString>
#include <QWidget>

#include <string>

namespace palem {

// A small accent capsule: a system symbol and a text, fixed to its ideal size. A long text is
// elided rather than let the capsule crowd its row.
class ChipLabel : public QWidget {
    Q_OBJECT
public:
    ChipLabel(std::string systemImage, QString text, QWidget* parent = nullptr);

    void setContent(std::string systemImage, QString text);
    const std::string& systemImage() const { return systemImage_; }
    const QString& text() const { return text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string systemImage_;
    QString text_;
};

} // namespace palem
