#pragma once

#include <QAbstractButton>
#include <QUrl>

namespace palem {

class DynamicColor;

// A line of text that stands for a web address: a click or the space bar hands the address on
// through `activated`, for the caller's way of opening it. The text is plain and one line.
class PalemLink final : public QAbstractButton {
    Q_OBJECT

public:
    PalemLink(const QString& text, QUrl url, const QFont& font, const DynamicColor& color,
              QWidget* parent = nullptr);

    const QUrl& url() const { return url_; }
    QSize sizeHint() const override;

signals:
    void activated(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QUrl url_;
    const DynamicColor& color_;
};

} // namespace palem
