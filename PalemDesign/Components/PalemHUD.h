#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace palem {

// A dark rounded toast: an optional symbol, a title and an optional caption, the same in light
// and dark. It has no timer; the caller shows and removes it.
class PalemHUD final : public QWidget {
    Q_OBJECT

public:
    explicit PalemHUD(QString title, std::optional<QString> caption = std::nullopt,
                      std::optional<QString> systemImage = std::nullopt, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const std::optional<QString>& caption() const { return caption_; }
    const std::optional<QString>& systemImage() const { return systemImage_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    std::optional<QString> caption_;
    std::optional<QString> systemImage_;
};

} // namespace palem
