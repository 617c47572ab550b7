#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QHBoxLayout;
class QPushButton;

namespace palem {

class BannerMessage;
class PanelSymbol;

enum class PalemBannerTone { warning, danger, accent };

inline constexpr std::array<PalemBannerTone, 3> allBannerTones{
    PalemBannerTone::warning, PalemBannerTone::danger, PalemBannerTone::accent};

// The symbol a banner of the tone shows unless its caller names another.
QString defaultSystemImage(PalemBannerTone tone);
// The tint behind a banner: warning and danger are fixed colours, the same in light and dark;
// accent is the widget's accent colour, faint.
QColor bannerBackground(PalemBannerTone tone, const QWidget& widget);

// A full-width strip with a symbol, a message that wraps onto further lines rather than being
// cut, and an optional small button at the trailing end, tinted by its tone. It has no timer
// and no close control: the caller shows and removes it.
class PalemBanner final : public QWidget {
    Q_OBJECT

public:
    // The button appears only when both a title and an action are given. The message is shown
    // verbatim.
    PalemBanner(PalemBannerTone tone, std::optional<QString> systemImage, QString message,
                std::optional<QString> buttonTitle = std::nullopt,
                std::function<void()> action = {}, QWidget* parent = nullptr);

    void setTone(PalemBannerTone tone);
    void setSystemImage(std::optional<QString> systemImage);
    void setMessage(QString message);
    void setButton(std::optional<QString> title, std::function<void()> action);

    PalemBannerTone tone() const { return tone_; }
    // The symbol shown: the given one, else the tone's.
    QString symbolName() const;
    QString message() const;
    // Null while no button is shown; hosts may name it.
    QPushButton* button() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateButton();

    PalemBannerTone tone_;
    std::optional<QString> systemImage_;
    std::optional<QString> buttonTitle_;
    std::function<void()> action_;
    QHBoxLayout* row_;
    PanelSymbol* symbol_;
    BannerMessage* message_;
    QPushButton* button_ = nullptr;
};

} // namespace palem
