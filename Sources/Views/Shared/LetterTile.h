#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

class QPainter;

namespace ferrow {

// An app drawn without its icon: the first letter of its name, white on a rounded square whose
// colour comes from the bundle identifier, so an app keeps its colour wherever it appears.
class LetterTile final : public QWidget {
public:
    LetterTile(std::string text, std::string seed, double size, QWidget* parent = nullptr);

    static const std::array<QColor, 10>& palette();
    // A 31-multiplier hash over the seed's Unicode scalars, wrapping at 32 bits.
    static std::size_t colorIndex(std::string_view seed);
    static QColor color(std::string_view seed);
    // The first code point of `text`, upper-cased; empty for an empty text.
    static QString letter(std::string_view text);

    // The tile at `size` points for this device pixel ratio. Tiles are cached by letter, colour
    // and size (main thread only), so redrawing a list of apps draws no text; the least recently
    // drawn go once the cache holds `cacheBytes` of pixels, since names bring any letter.
    static QPixmap pixmap(std::string_view text, std::string_view seed, double size,
                          double devicePixelRatio);
    static std::size_t cachedBytes();
    // A few hundred tiles of the largest size, more than a panel of apps shows.
    static constexpr std::size_t cacheBytes = std::size_t{16} << 20;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string text_;
    std::string seed_;
    double size_;
};

} // namespace ferrow
