/*
 * Reduces an app's name to an upper-case letter and its seed to a palette index, then paints them
 * as a rounded tile. Both readings go through nextScalar, so they work on Unicode scalars and not
 * bytes. Drawing goes through pixmap, which returns a cached tile or draws and stores one; the
 * widget's paintEvent is one of its callers.
 */
#include "Views/Shared/LetterTile.h"

#include "Foundation/UTF8.h"

#include <QApplication>
#include <QCache>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ferrow {

namespace {

// The scalar at `i` of UTF-8 text, advancing `i`; a byte that starts no valid sequence is one
// U+FFFD, as text from outside is repaired.
char32_t nextScalar(std::string_view text, std::size_t& i) {
    const std::size_t length = platform::utf8::sequenceLength(text, i);
    if (length == 0) {
        // Stepping over one byte keeps callers' loops moving through malformed text.
        ++i;
        return U'\uFFFD';
    }
    const auto lead = static_cast<unsigned char>(text[i]);
    // The shift keeps the lead byte's payload bits. For E2 82 AC the length is 3 and the mask
    // 0x0F, leaving 2; the next two bytes add six bits each, giving 0x82 and then 0x20AC, the euro
    // sign.
    char32_t scalar = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
        scalar = (scalar << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    return scalar;
}

// The ratio is part of the key because side alone is ambiguous: size 32 at ratio 2 and size 64 at
// ratio 1 are both 64 pixels wide. The colour index stands in for the seed, so apps with the same
// letter and colour share a tile.
struct TileKey {
    QString letter;
    std::size_t colorIndex;
    int side; // device pixels
    double devicePixelRatio;
    friend bool operator==(const TileKey&, const TileKey&) = default;
};

std::size_t qHash(const TileKey& key, std::size_t seed = 0) noexcept {
    return qHashMulti(seed, key.letter, key.colorIndex, key.side, key.devicePixelRatio);
}

// Costs are in bytes of pixels.
QCache<TileKey, QPixmap>& tiles() {
    static QCache<TileKey, QPixmap> cache(static_cast<qsizetype>(LetterTile::cacheBytes));
    return cache;
}

void drawTile(QPainter& painter, const QRectF& square, const QString& letter, const QColor& fill) {
    const double size = square.width();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath shape;
    shape.addRoundedRect(square, 0.24 * size, 0.24 * size);
    painter.fillPath(shape, fill);
    if (letter.isEmpty())
        return;
    QFont font = QApplication::font();
    // Qt needs a pixel size above zero, so very small tiles use 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(0.5 * size))));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(square, Qt::AlignCenter, letter);
}

} // namespace

LetterTile::LetterTile(std::string text, std::string seed, double size, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), seed_(std::move(seed)), size_(size) {
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

const std::array<QColor, 10>& LetterTile::palette() {
    static const std::array<QColor, 10> colors{QColor(0x25, 0x63, 0xEB), QColor(0xC2, 0x41, 0x0C),
                                               QColor(0x0F, 0x76, 0x6E), QColor(0x7C, 0x3A, 0xED),
                                               QColor(0xB9, 0x1C, 0x1C), QColor(0x4B, 0x55, 0x63),
                                               QColor(0x0E, 0x74, 0x90), QColor(0xA1, 0x62, 0x07),
                                               QColor(0x15, 0x80, 0x3D), QColor(0xBE, 0x18, 0x5D)};
    return colors;
}

std::size_t LetterTile::colorIndex(std::string_view seed) {
    std::uint32_t hash = 0;
    // For "ab" the hash is 97 * 31 + 98 = 3105, which picks index 5 of ten. Changing the palette's
    // length or order therefore recolours apps.
    for (std::size_t i = 0; i < seed.size();)
        hash = hash * 31u + static_cast<std::uint32_t>(nextScalar(seed, i));
    return hash % palette().size();
}

QColor LetterTile::color(std::string_view seed) {
    return palette()[colorIndex(seed)];
}

QString LetterTile::letter(std::string_view text) {
    if (text.empty())
        return {};
    std::size_t i = 0;
    const char32_t first = nextScalar(text, i);
    // Upper-casing can lengthen the text: ß becomes SS.
    return QString::fromUcs4(&first, 1).toUpper();
}

QPixmap LetterTile::pixmap(std::string_view text, std::string_view seed, double size,
                           double devicePixelRatio) {
    // Pixmaps belong to the main thread, and the cache has no lock.
    Q_ASSERT(!qApp || QThread::currentThread() == qApp->thread());
    // At least one pixel, since a painter cannot draw on an empty pixmap. Size 22.5 at ratio 1.5
    // is 33.75, rounded up to 34.
    const int side = std::max(1, static_cast<int>(std::ceil(size * devicePixelRatio)));
    TileKey key{letter(text), colorIndex(seed), side, devicePixelRatio};
    if (const QPixmap* found = tiles().object(key))
        return *found;
    QPixmap tile(side, side);
    // With the ratio set, the painter works in points, which is why drawTile gets size and not
    // side.
    tile.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, and the rounded corners are never painted.
    tile.fill(Qt::transparent);
    {
        // The inner block ends the painter before the tile is copied into the cache.
        QPainter painter(&tile);
        drawTile(painter, QRectF(0, 0, size, size), key.letter, palette()[key.colorIndex]);
    }
    const auto cost = static_cast<qsizetype>(side) * side * 4;
    // The cache owns the copy and may delete it at once if its cost exceeds the limit, so the
    // local tile is returned.
    tiles().insert(std::move(key), new QPixmap(tile), cost);
    return tile;
}

std::size_t LetterTile::cachedBytes() {
    return static_cast<std::size_t>(tiles().totalCost());
}

void LetterTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPointF corner = QRectF(rect()).center() - QPointF(size_ / 2, size_ / 2);
    painter.drawPixmap(corner, pixmap(text_, seed_, size_, devicePixelRatioF()));
}

} // namespace ferrow
