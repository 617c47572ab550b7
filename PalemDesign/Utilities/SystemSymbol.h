#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRectF>

#include <optional>
#include <span>
#include <string_view>

class QPainter;

namespace palem {

// The system symbols the views name, drawn as glyphs of the symbol font in a colour, so they
// tint like template images.
class SystemSymbol {
public:
    struct Entry {
        std::string_view name;
        char32_t codepoint;
        // The symbol font's own name for the glyph (its ligature).
        std::string_view glyphName;
    };

    static std::span<const Entry> table();
    static std::optional<char32_t> codepoint(std::string_view name);
    // The symbol font at a size (logical pixels); its family is empty if the font did not load.
    static QFont font(int pixelSize);

    // Fills the rectangle's centred square with the glyph. An unknown name draws a crossed box
    // and is logged once.
    static void draw(QPainter& painter, const QRectF& rect, std::string_view name,
                     const QColor& color);
    static QPixmap pixmap(std::string_view name, const QColor& color, int size,
                          qreal devicePixelRatio = 1);
    // For menus and the tray.
    static QIcon icon(std::string_view name, const QColor& color);
};

} // namespace palem
