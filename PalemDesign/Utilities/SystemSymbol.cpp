/*
 * Draws named symbols as filled outlines taken from one icon font. A name is looked up in a sorted
 * table for its code point, the outline comes from a cache keyed by code point and pixel size, and
 * it is centred in the target square; a crossed box stands in when one of these steps gives
 * nothing. Pixmaps and icons are painted by the same drawing routine. The font family, the
 * outlines and the names already reported are kept for the life of the process, the last two
 * behind mutexes.
 */
#include "PalemDesign/Utilities/SystemSymbol.h"

#include "Foundation/Log.h"
#include "PalemDesign/Tokens/PalemFont.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <array>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace palem {
namespace {

// Sorted by name for the lookup.
constexpr std::array<SystemSymbol::Entry, 41> entries{{
    {"arrow.down.circle", 0xf181, "arrow_circle_down"},
    {"arrow.uturn.backward", 0xe166, "undo"},
    {"chart.bar", 0xe26b, "bar_chart"},
    {"checkmark.circle", 0xe92d, "check_circle_outline"},
    {"checkmark.circle.fill", 0xe86c, "check_circle"},
    {"checkmark.shield", 0xe8e8, "verified_user"},
    {"checkmark.square.fill", 0xe834, "check_box"},
    {"chevron.down", 0xe5cf, "expand_more"},
    {"chevron.right", 0xe5cc, "chevron_right"},
    {"chevron.up", 0xe5ce, "expand_less"},
    {"chevron.up.chevron.down", 0xe5d7, "unfold_more"},
    {"circle", 0xe836, "radio_button_unchecked"},
    {"clock", 0xe8b5, "schedule"},
    {"envelope", 0xe158, "mail"},
    {"exclamationmark.circle", 0xe001, "error_outline"},
    {"exclamationmark.triangle", 0xf083, "warning_amber"},
    {"exclamationmark.triangle.fill", 0xe002, "warning"},
    {"eye", 0xe8f4, "visibility"},
    {"eye.slash", 0xe8f5, "visibility_off"},
    {"gearshape", 0xe8b8, "settings"},
    {"info.circle", 0xe88f, "info_outline"},
    {"list.bullet.indent", 0xe23e, "format_indent_increase"},
    {"lock.fill", 0xe897, "lock"},
    {"macwindow.on.rectangle", 0xe069, "web_asset"},
    {"magnifyingglass", 0xe8b6, "search"},
    {"minus", 0xe15b, "remove"},
    {"pencil", 0xe3c9, "edit"},
    {"pin", 0xf10d, "push_pin"},
    {"pin.fill", 0xf10d, "push_pin"},
    {"plus", 0xe145, "add"},
    {"rectangle.stack", 0xe3e0, "filter_none"},
    {"shield", 0xe9e0, "shield"},
    {"slider.horizontal.3", 0xe429, "tune"},
    {"sparkle", 0xe3e4, "flare"},
    {"sparkles", 0xe65f, "auto_awesome"},
    {"square", 0xe835, "check_box_outline_blank"},
    {"square.grid.2x2", 0xe9b0, "grid_view"},
    {"xmark", 0xe5cd, "close"},
    {"xmark.circle", 0xe888, "highlight_off"},
    {"xmark.circle.fill", 0xe5c9, "cancel"},
    {"xmark.octagon", 0xe99a, "dangerous"},
}};

const ferrow::platform::Log& log() {
    static const ferrow::platform::Log instance("com.ferrow.palem", "Symbols");
    return instance;
}

QString loadFamily() {
    const QString path = FontRegistry::bundleFolder + QStringLiteral("/MaterialIcons-Regular.ttf");
    // A file that cannot be loaded gives an id of -1, for which Qt lists no families, so one check
    // of the list covers the failure.
    const QStringList families =
        QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(path));
    if (families.isEmpty()) {
        log().error("the symbol font did not load from " + path.toStdString() +
                    "; symbols draw as placeholders");
        return {};
    }
    return families.constFirst();
}

const QString& family() {
    // A static local is initialised once, even with several threads, so the font is loaded and a
    // failure logged a single time; an empty name then stays until the process ends.
    static const QString name = loadFamily();
    return name;
}

void reportUnknown(std::string_view name) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> reported;
    const std::lock_guard lock(mutex);
    if (reported.insert(std::string(name)).second)
        log().error("unknown system symbol \"" + std::string(name) + "\"; drawing a placeholder");
}

void drawPlaceholder(QPainter& painter, const QRectF& square, const QColor& color) {
    // A 24-pixel square gets a box inset by 3 and a 2-pixel pen, whose outer half still lies
    // within the inset; squares narrower than 12 keep a 1-pixel pen.
    const double inset = square.width() / 8;
    const QRectF box = square.adjusted(inset, inset, -inset, -inset);
    QPen pen(color, std::max(1.0, square.width() / 12));
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
}

// A glyph's outline at one pixel size, with what centres it; no outline when the font lacks it.
struct Outline {
    std::optional<QPainterPath> path;
    double advance = 0;
    double ascent = 0;
    double descent = 0;
};

Outline outlineOf(char32_t point, int pixelSize) {
    const QRawFont raw = QRawFont::fromFont(SystemSymbol::font(pixelSize));
    if (!raw.isValid())
        return {};
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&point, 1));
    // Index 0 is the font's missing-glyph entry, so it counts as no outline and the caller draws
    // the placeholder.
    if (glyphs.size() != 1 || glyphs.constFirst() == 0)
        return {};
    return {raw.pathForGlyph(glyphs.constFirst()),
            raw.advancesForGlyphIndexes(glyphs).constFirst().x(), raw.ascent(), raw.descent()};
}

// Each view repaints its symbols often and at few sizes: the font is asked once per glyph and
// size. Painting may happen on any thread.
Outline cachedOutline(char32_t point, int pixelSize) {
    static std::mutex mutex;
    static std::map<std::pair<char32_t, int>, Outline> outlines;
    const std::lock_guard lock(mutex);
    const auto key = std::pair{point, pixelSize};
    auto found = outlines.find(key);
    // An empty outline is cached too, so a glyph the font lacks is not asked for again. The lock
    // stays held while the outline is made, so two threads never make the same one twice.
    if (found == outlines.end())
        found = outlines.emplace(key, outlineOf(point, pixelSize)).first;
    return found->second;
}

} // namespace

std::span<const SystemSymbol::Entry> SystemSymbol::table() {
    return entries;
}

std::optional<char32_t> SystemSymbol::codepoint(std::string_view name) {
    const auto found = std::lower_bound(
        entries.begin(), entries.end(), name,
        [](const Entry& entry, std::string_view wanted) { return entry.name < wanted; });
    // The search stops at the first name not below the wanted one, which may be another:
    // "circle.x" lands on "clock" and is rejected here.
    if (found == entries.end() || found->name != name)
        return std::nullopt;
    return found->codepoint;
}

QFont SystemSymbol::font(int pixelSize) {
    QFont symbolFont(family());
    symbolFont.setPixelSize(pixelSize);
    // A missing glyph must not come from another font.
    symbolFont.setStyleStrategy(QFont::NoFontMerging);
    return symbolFont;
}

void SystemSymbol::draw(QPainter& painter, const QRectF& rect, std::string_view name,
                        const QColor& color) {
    const double side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center() - QPointF(side, side) / 2, QSizeF(side, side));
    const std::optional<char32_t> point = codepoint(name);
    if (!point)
        reportUnknown(name);
    // The family is checked because Qt would pick a font of its own for an empty one. The side is
    // cut to whole pixels, so 16.7 asks for 16, and a side under 1 asks for 1.
    const Outline outline =
        point && !family().isEmpty() ? cachedOutline(*point, std::max(1, int(side))) : Outline{};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!outline.path) {
        drawPlaceholder(painter, square, color);
        painter.restore();
        return;
    }
    // Centre the glyph's em box, ascent over descent by its advance, in the square.
    QPainterPath path = *outline.path;
    // The path's origin lies on the baseline. With ascent 22 and descent 2 in a 24-pixel square at
    // 0, the baseline goes to 12 + 10 = 22, so the em box runs from 0 to 24.
    path.translate(square.center().x() - outline.advance / 2,
                   square.center().y() + (outline.ascent - outline.descent) / 2);
    painter.fillPath(path, color);
    painter.restore();
}

QPixmap SystemSymbol::pixmap(std::string_view name, const QColor& color, int size,
                             qreal devicePixelRatio) {
    // Size 16 at ratio 2 makes 32 by 32 pixels, still painted in coordinates 0 to 16; the outline
    // is scaled as a path, so it stays sharp.
    QPixmap image(QSize(size, size) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap holds undefined pixels, so it is cleared before the symbol is painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, QRectF(0, 0, size, size), name, color);
    return image;
}

QIcon SystemSymbol::icon(std::string_view name, const QColor& color) {
    QIcon symbolIcon;
    for (const int size : {16, 22, 32, 48})
        symbolIcon.addPixmap(pixmap(name, color, size));
    return symbolIcon;
}

} // namespace palem
