#pragma once

#include <QString>
#include <QWidget>

class QPainter;

namespace palem {

// One keyboard key as a small rounded cap: a word such as "Alt" or "Space", or an arrow.
class PalemKeycap final : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumCapWidth = 18;
    static constexpr int capHeight = 18;

    explicit PalemKeycap(QString key, QWidget* parent = nullptr);

    void setKey(QString key);
    const QString& key() const { return key_; }

    // The key's text with 4 px either side, at least 18 wide, always 18 high.
    static QSize sizeFor(const QString& key);
    // Draws a cap filling `cap` in the colours of the widget's appearance; views that show many
    // keys draw them this way rather than holding a widget per key.
    static void paint(QPainter& painter, const QRectF& cap, const QString& key,
                      const QWidget& colours);

    QSize sizeHint() const override { return sizeFor(key_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply();

    QString key_;
};

} // namespace palem
