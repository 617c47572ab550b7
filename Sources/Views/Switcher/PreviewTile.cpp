/*
 * Paints one switcher tile: a window's picture, or what stands in for it, above a block of two or
 * three text lines. apply() compares metrics, selection, number and thumbnail with what the tile
 * holds, redoes the costly work for what differs and asks for a repaint if anything did. That work
 * is scaling the picture, shaping the lines and placing the child icons. paintEvent() then puts
 * finished parts together: two cached frame layers with the picture between them, and the shaped
 * lines. Badges are painted through a callback given to BadgeLayer. The tile holds the model by
 * reference, so the model must outlive it.
 */
#include "Views/Switcher/PreviewTile.h"

#include "Engine/Switcher/SwitcherViewModel.h"
#include "Engine/Switcher/ThumbnailStore.h"
#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Utilities/OneLine.h"
#include "PalemDesign/Utilities/SystemSymbol.h"
#include "Views/Shared/AppIconView.h"
#include "Views/Shared/LetterTile.h"
#include "Views/Switcher/DarkBadge.h"
#include "Views/Switcher/ItemBadge.h"
#include "Views/Switcher/SelectionBackground.h"
#include "Views/Switcher/SwitcherAccessibility.h"
#include "Views/Switcher/TileText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace ferrow {

namespace {

constexpr double padding = 6;
constexpr double stackSpacing = 6;
constexpr double pictureRadius = 6;
constexpr double badgeInset = 4;
constexpr double titleIconSize = 20;
constexpr double titleSpacing = 6;
constexpr double lineSpacing = 1;
constexpr double reasonSymbolSize = 8;
constexpr double reasonSpacing = 3;

// The three fonts are built on first use and then shared by the measuring, the eliding and the
// painting, which have to agree on them.
const QFont& nameFont() {
    static const QFont font = systemFont(12, QFont::DemiBold);
    return font;
}
const QFont& titleFont() {
    static const QFont font = systemFont(11);
    return font;
}
const QFont& reasonFont() {
    static const QFont font = systemFont(10, QFont::Medium);
    return font;
}

// Rounded up to whole units. Both titleBlockHeight() and paintEvent() use it, so the lines fill
// the height that was reserved for them.
double lineHeight(const QFont& font) {
    return std::ceil(QFontMetricsF(font).height());
}

// Must add up the same lines and gaps that paintEvent() steps through. With line heights of 15, 14
// and 12, the plain block is 15 + 1 + 14 = 30 and is raised to the minimum of 42; a reason makes
// it 30 + 1 + 12 = 43, which then counts.
double titleBlockHeight(bool hasReason) {
    // Fixed fonts: measured once, not for every item a body lays out.
    static const double plain = [] {
        const double height = lineHeight(nameFont()) + lineSpacing + lineHeight(titleFont());
        return std::max(PreviewTile::minimumTitleHeight, std::max(titleIconSize, height));
    }();
    static const double withReason = [] {
        const double height = lineHeight(nameFont()) + lineSpacing + lineHeight(titleFont()) +
                              lineSpacing + lineHeight(reasonFont());
        return std::max(PreviewTile::minimumTitleHeight, std::max(titleIconSize, height));
    }();
    return hasReason ? withReason : plain;
}

// A window's thumbnail as the image to draw, or nothing for other targets and empty pictures.
Thumbnail thumbnailOf(SwitcherViewModel& model, const SwitcherItem& item) {
    const auto* window = std::get_if<WindowTarget>(&item.target);
    if (!window)
        return nullptr;
    const auto& images = model.thumbnails().images();
    const auto found = images.find(window->number);
    if (found == images.end() || !found->second)
        return nullptr;
    const auto& image = *found->second;
    // updateThumbnail() reads width times height words without further checks, so a shorter buffer
    // is turned away here: 100 by 50 needs at least 5000. The casts come before the product so
    // that it is not computed in int.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() <
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        return nullptr;
    return found->second;
}

void paintShadow(QPainter& painter, const QRectF& rect) {
    // A soft drop shadow (black at 0.14, blur 3, 2 down) approximated by a few widening rings.
    painter.save();
    painter.setPen(Qt::NoPen);
    const QRectF shifted = rect.translated(0, 2);
    constexpr int rings = 3;
    // The rings overlap, so the shadow darkens towards the picture: one layer of about 0.047 at
    // the outer edge, three near the middle, which together cover about 0.13.
    for (int ring = rings; ring >= 1; --ring) {
        const double spread = ring;
        QColor color(0, 0, 0);
        color.setAlphaF(static_cast<float>(0.14 / rings));
        painter.setBrush(color);
        painter.drawRoundedRect(shifted.adjusted(-spread, -spread, spread, spread),
                                pictureRadius + spread, pictureRadius + spread);
    }
    painter.restore();
}

void paintBorder(QPainter& painter, const QRectF& picture, const QColor& color) {
    // Half the pen's width: the stroke's outer edge then falls on the picture's edge, and the
    // smaller radius keeps the curve parallel to it.
    const double inset = 0.25;
    painter.setPen(QPen(color, 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(picture.adjusted(inset, inset, -inset, -inset), pictureRadius - inset,
                            pictureRadius - inset);
}

// Everything of a tile that is not its content: under the picture the selection, the shadow
// and the surface, over it the hairline. Alike for every tile of one size and look, and costly
// to stroke, so each look is painted once and shared by all tiles.
struct FrameKey {
    QSize tile;
    QSizeF picture;
    qreal pixelRatio = 1;
    bool selected = false;
    // The resolved colours stand for the appearance.
    QRgb tint = 0, accent = 0, surface = 0, border = 0;
    // A new field that alters the frame's look is compared without further work; a look that
    // depends on something outside the key would be served from the wrong entry.
    friend bool operator==(const FrameKey&, const FrameKey&) = default;
};

struct Frame {
    QPixmap under;
    QPixmap over;
};

QPixmap blankLayer(const FrameKey& key) {
    // Sized in device pixels: a tile of 200 by 150 at ratio 1.5 gets 300 by 225. With the ratio
    // set below, painters on the layer still work in the tile's own units.
    QPixmap layer(key.tile * key.pixelRatio);
    layer.setDevicePixelRatio(key.pixelRatio);
    // A new pixmap's content is undefined, and the unpainted parts have to let the layers beneath
    // show through.
    layer.fill(Qt::transparent);
    return layer;
}

// Returns the cached frame for this key, painting it on a miss. The reference points into the
// static vector, so it holds only until the next call, which may erase or reallocate; paintEvent()
// uses it within a single paint.
const Frame& frameFor(const FrameKey& key, const QWidget& widget) {
    // A few sizes and looks at a time; a full cache starts again rather than growing.
    constexpr std::size_t bound = 8;
    static std::vector<std::pair<FrameKey, Frame>> frames;
    for (const auto& [known, frame] : frames)
        if (known == key)
            return frame;
    // At eight entries the one inserted first goes, however recently it was used; the other seven
    // stay.
    if (frames.size() >= bound)
        frames.erase(frames.begin());
    const QRectF picture(QPointF(padding, padding), key.picture);
    Frame frame{blankLayer(key), blankLayer(key)};
    {
        // The block ends this painter before the pixmap is moved into the cache; a pixmap must not
        // be handed on while it is being painted.
        QPainter painter(&frame.under);
        painter.setRenderHint(QPainter::Antialiasing);
        // Takes its colours from the widget, not from the key. The key's tint and accent serve
        // only to tell appearances apart, so they must be resolved from the same widget.
        SelectionBackground::previewTile(key.selected)
            .paint(painter, QRectF(QPointF(0, 0), QSizeF(key.tile)), widget);
        paintShadow(painter, picture);
        QPainterPath shape;
        shape.addRoundedRect(picture, pictureRadius, pictureRadius);
        painter.fillPath(shape, QColor::fromRgba(key.surface));
    }
    {
        QPainter painter(&frame.over);
        painter.setRenderHint(QPainter::Antialiasing);
        paintBorder(painter, picture, QColor::fromRgba(key.border));
    }
    frames.emplace_back(key, std::move(frame));
    return frames.back().second;
}
} // namespace

PreviewTile::PreviewTile(SwitcherViewModel& model, SwitcherItem item, QWidget* parent)
    : QWidget(parent), model_(model), item_(std::move(item)), metrics_(model.metrics()) {
    setAttribute(Qt::WA_TranslucentBackground);
    selected_ = model_.isSelected(item_);
    number_ = model_.number(item_);
    // Before updateFallback(), which looks at image_ to decide whether an icon has to stand in.
    updateThumbnail(thumbnailOf(model_, item_));
    titleIcon_ = new AppIconView(item_.app, titleIconSize, this);
    updateFallback();
    elideTexts();
    badges_ = new BadgeLayer(*this, [this](QPainter& painter) { paintBadges(painter); });
    setFixedSize(sizeHint());
    placeChildren();
}

QSize PreviewTile::sizeFor(const SwitcherMetrics& metrics, bool hasReason) {
    // For a preview of 200 by 120 and a title block of 42, the tile is 212 wide and 6 + 120 + 6 +
    // 42 + 6 = 180 high.
    const double width = metrics.previewWidth + 2 * padding;
    const double height =
        padding + metrics.previewHeight + stackSpacing + titleBlockHeight(hasReason) + padding;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

QSize PreviewTile::sizeHint() const {
    return sizeFor(metrics_, item_.reason.has_value());
}

QRectF PreviewTile::pictureRect() const {
    return {padding, padding, metrics_.previewWidth, metrics_.previewHeight};
}

std::optional<ItemBadge> PreviewTile::badge() const {
    auto badges = ItemBadge::all(item_);
    if (badges.empty())
        return std::nullopt;
    return std::move(badges.front());
}

QRectF PreviewTile::thumbnailRect() const {
    return image_.isNull() ? QRectF() : fittedRect(thumbnailSize_);
}

QRectF PreviewTile::fittedRect(QSize size) const {
    const QRectF frame = pictureRect();
    QSizeF fitted(size);
    // The smaller of the two ratios wins, and small pictures are enlarged as well. 1600 by 1000 in
    // a frame of 200 by 100 becomes 160 by 100, centred with 20 free on either side.
    fitted.scale(frame.size(), Qt::KeepAspectRatio);
    return {frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted};
}

void PreviewTile::setItem(SwitcherItem item) {
    if (item == item_)
        return;
    takeItem(std::move(item));
    refresh();
    // refresh() compares against the item already stored by takeItem() and so cannot notice that
    // it changed; the repaint is asked for here.
    update();
}

// Stores the item and redoes its icon, lines and height, but neither repaints nor fetches a
// picture. Its callers go on to apply(), which handles selection, number and thumbnail.
void PreviewTile::takeItem(SwitcherItem item) {
    // Both comparisons need the old item, so they come before the move that replaces it.
    const bool fallbackChanged = item.target.index() != item_.target.index() ||
                                 item.app != item_.app || item.host != item_.host ||
                                 item.title != item_.title;
    // Whether there is a reason sets the height; which reason it is does not.
    const bool heightChanged = item.reason.has_value() != item_.reason.has_value();
    item_ = std::move(item);
    titleIcon_->setApp(item_.app);
    elideTexts();
    if (fallbackChanged)
        updateFallback();
    if (heightChanged) {
        setFixedSize(sizeHint());
        updateGeometry();
    }
}

void PreviewTile::refresh() {
    apply(model_.metrics(), model_.isSelected(item_));
}

bool PreviewTile::isCurrent(const SwitcherItem& item, const SwitcherMetrics& metrics,
                            bool selected) const {
    // The picture first: an arrival changes nothing else, and the pointer says it at once.
    return showsPicture(thumbnailOf(model_, item)) && selected == selected_ &&
           metrics == metrics_ && item == item_ && model_.number(item) == number_;
}

void PreviewTile::apply(const SwitcherItem& item, const SwitcherMetrics& metrics, bool selected) {
    // Kept in a flag because takeItem() makes the two equal.
    const bool itemChanged = !(item == item_);
    if (itemChanged)
        takeItem(item);
    apply(metrics, selected);
    if (itemChanged)
        update();
}

void PreviewTile::apply(const SwitcherMetrics& metrics, bool selected) {
    bool changed = false;
    // Metrics come first, since the scaling further down fits the picture into the frame they
    // give.
    if (metrics != metrics_) {
        metrics_ = metrics;
        // The picture's frame has another size: it is scaled again.
        image_ = QImage();
        // With nothing watched any more, showsPicture() fails below for a thumbnail the store
        // still has, so the same picture is scaled again for the new frame.
        thumbnail_.reset();
        updateFallback();
        elideTexts();
        setFixedSize(sizeHint());
        placeChildren();
        updateGeometry();
        changed = true;
    }
    if (selected != selected_) {
        selected_ = selected;
        changed = true;
    }
    if (const auto number = model_.number(item_); number != number_) {
        number_ = number;
        changed = true;
    }
    if (auto thumbnail = thumbnailOf(model_, item_); !showsPicture(thumbnail)) {
        updateThumbnail(thumbnail);
        updateFallback();
        changed = true;
    }
    if (changed)
        update();
}

void PreviewTile::releasePicture() {
    image_ = QImage();
    thumbnail_.reset();
    released_ = true;
}

bool PreviewTile::showsPicture(const Thumbnail& thumbnail) const {
    if (released_)
        return false;
    // Compares identity, not pixels: another thumbnail object counts as new even if it looks the
    // same. An expired pointer locks to null and so matches no thumbnail. When the store has none,
    // the tile is current only if it shows none.
    return thumbnail ? thumbnail == thumbnail_.lock() : image_.isNull();
}

void PreviewTile::updateThumbnail(const Thumbnail& thumbnail) {
    thumbnail_ = thumbnail;
    image_ = QImage();
    released_ = false;
    if (!thumbnail)
        return;
    thumbnailSize_ = QSize(thumbnail->width, thumbnail->height);
    // The words are 0xAARRGGBB, which is what ARGB32 holds in native order. Opaque pixels are
    // already premultiplied, so a captured window (opaque as a rule) is read as it is.
    const auto* pixels = thumbnail->pixels.data();
    const auto count =
        static_cast<std::size_t>(thumbnail->width) * static_cast<std::size_t>(thumbnail->height);
    // A plain AND over every word, which the compiler vectorises.
    std::uint32_t alphas = 0xff000000u;
    for (std::size_t i = 0; i < count; ++i)
        alphas &= pixels[i];
    const bool opaque = alphas == 0xff000000u;
    // Borrows the thumbnail's pixels without copying them. The tile only watches the thumbnail, so
    // this image must not outlive the call; that is why an unscaled picture is copied below.
    const QImage shared(reinterpret_cast<const uchar*>(pixels), thumbnail->width, thumbnail->height,
                        static_cast<qsizetype>(thumbnail->width) * 4,
                        opaque ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
    // Scaled here, once, to the pixels it covers: every paint of the tile then only copies it.
    const qreal ratio = devicePixelRatioF();
    const QSizeF drawn = fittedRect(thumbnailSize_).size() * ratio;
    // At least one pixel each way: a strip of 4000 by 4 fitted to a width of 200 would be 0.2 high
    // and round to zero, giving an empty image.
    const QSize target(std::max(1, static_cast<int>(std::lround(drawn.width()))),
                       std::max(1, static_cast<int>(std::lround(drawn.height()))));
    QImage scaled = target == shared.size()
                        ? shared.copy()
                        : shared.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A plain copy of a picture with transparency is still unpremultiplied here.
    if (scaled.format() != QImage::Format_ARGB32_Premultiplied)
        scaled.convertTo(QImage::Format_ARGB32_Premultiplied);
    // From here on a painter on the image works in the tile's units, as the paths below expect.
    scaled.setDevicePixelRatio(ratio);
    // The picture's rounded corners are cut here too, so that a paint needs no clip path.
    const QRectF fitted = fittedRect(thumbnailSize_);
    QPainterPath outside;
    outside.addRect(QRectF(QPointF(0, 0), fitted.size()));
    QPainterPath shape;
    // The frame's rounded shape, moved into the picture's own coordinates. A picture that fills
    // the frame loses its four corners; one 160 wide in a frame of 200 starts 20 inside it, beyond
    // the radius of 6, and loses nothing.
    shape.addRoundedRect(pictureRect().translated(-fitted.topLeft()), pictureRadius, pictureRadius);
    outside -= shape;
    if (!outside.isEmpty()) {
        QPainter cutter(&scaled);
        cutter.setRenderHint(QPainter::Antialiasing);
        // Clear erases what the path covers; in the default mode, filling with transparent would
        // leave the pixels as they are.
        cutter.setCompositionMode(QPainter::CompositionMode_Clear);
        cutter.fillPath(outside, Qt::transparent);
    }
    image_ = std::move(scaled);
}

void PreviewTile::updateFallback() {
    // A tab's letter tile is painted; only the app icon needs a child.
    const bool wantsIcon = image_.isNull() && !std::holds_alternative<TabTarget>(item_.target);
    const double size = metrics_.previewHeight * 0.55;
    const int side = static_cast<int>(std::ceil(size));
    // An icon whose app and width still fit is kept, so a call that changes nothing creates no
    // widget.
    if (!wantsIcon ||
        (fallback_ && (fallback_->app() != item_.app || fallback_->width() != side))) {
        delete fallback_;
        // The null makes the next test create a new icon and keeps placeChildren() off the deleted
        // one.
        fallback_ = nullptr;
    }
    if (wantsIcon && !fallback_) {
        fallback_ = new AppIconView(item_.app, size, this);
        // A child added to a parent that is already visible stays hidden until it is shown.
        fallback_->show();
    }
    placeChildren();
}

void PreviewTile::elideTexts() {
    // Elided when the item or the width changes, not on every paint.
    const double textWidth = metrics_.previewWidth - titleIconSize - titleSpacing;
    const auto fit = [this](palem::ShapedLine& line, std::string_view text, const QFont& font,
                            double width) {
        // What the fixed font leaves unset is taken from the widget's font.
        line.setElidedText(palem::oneLine(text), font.resolve(this->font()), width,
                           layoutDirection());
    };
    fit(shownName_, item_.app.name, nameFont(), textWidth);
    fit(shownTitle_, item_.title, titleFont(), textWidth);
    if (item_.reason)
        fit(shownReason_, SwitcherAccessibility::shortReason(*item_.reason), reasonFont(),
            textWidth - reasonSymbolSize - reasonSpacing);
    else
        shownReason_.setText(QString(), reasonFont(), layoutDirection());
}

void PreviewTile::placeChildren() {
    const QRectF picture = pictureRect();
    if (fallback_) {
        const QSizeF size = fallback_->size();
        fallback_->move(
            (picture.center() - QPointF(size.width() / 2, size.height() / 2)).toPoint());
    }
    // Checked because updateFallback() also calls this and does not itself depend on the title
    // icon.
    if (titleIcon_)
        titleIcon_->move(static_cast<int>(padding),
                         static_cast<int>(picture.bottom() + stackSpacing));
}

void PreviewTile::paintBadges(QPainter& painter) const {
    const QRectF picture = pictureRect();
    if (number_) {
        const DarkBadge badge{std::to_string(*number_), std::nullopt, QFont::DemiBold};
        badge.paint(painter, picture.topLeft() + QPointF(badgeInset, badgeInset));
    }
    if (const auto first = badge()) {
        DarkBadge badge{first->text, first->systemImage, QFont::Medium};
        // Made one line before it is measured, so that the width test sees the text that will be
        // drawn.
        badge.text = palem::oneLine(badge.text).toStdString();
        // With a picture 200 wide and a number shown, 200 - 8 - 20 = 172 is left. A wider badge
        // with a symbol has its text elided to 172 - 8 - 11 = 153.
        const double maxWidth = picture.width() - 2 * badgeInset - (number_ ? 20 : 0);
        if (badge.size().width() > maxWidth)
            badge.text = palem::elidedLine(badge.text, systemFont(10, QFont::Medium),
                                           maxWidth - 2 * badgeInset - (badge.systemImage ? 11 : 0))
                             .toStdString();
        // Asked for after any eliding, because the badge is placed from its right edge.
        const QSizeF size = badge.size();
        badge.paint(painter, QPointF(picture.right() - badgeInset - size.width(),
                                     picture.top() + badgeInset));
    }
}

void PreviewTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF picture = pictureRect();
    // Colours are resolved on each paint, so a change of appearance yields another key and with it
    // another frame; nothing has to clear the cache.
    const FrameKey key{size(),
                       picture.size(),
                       devicePixelRatioF(),
                       selected_,
                       palem::FerrowColor::accentTint().resolved(*this).rgba(),
                       palem::FerrowColor::accent().resolved(*this).rgba(),
                       palem::Color::surfaceTertiary().resolved(*this).rgba(),
                       palem::Color::border().resolved(*this).rgba()};
    const Frame& frame = frameFor(key, *this);

    // The picture block: tertiary surface over a shadow, the picture fitted, a hairline border.
    painter.drawPixmap(QPointF(0, 0), frame.under);
    // A window or app without a picture matches neither branch: its icon is the fallback_ child,
    // which paints itself.
    if (!image_.isNull()) {
        // Scaled and cut already; only a screen of another pixel ratio scales it again.
        painter.setRenderHint(QPainter::SmoothPixmapTransform,
                              image_.devicePixelRatio() != devicePixelRatioF());
        painter.drawImage(thumbnailRect(), image_);
    } else if (std::holds_alternative<TabTarget>(item_.target)) {
        // A tab with no host, or an empty one, takes its letter from the title.
        const std::string& text = item_.host && !item_.host->empty() ? *item_.host : item_.title;
        const double size = metrics_.previewHeight * 0.45;
        const QPointF origin = picture.center() - QPointF(size / 2, size / 2);
        painter.drawPixmap(origin, LetterTile::pixmap(text, text, size, devicePixelRatioF()));
    }
    painter.drawPixmap(QPointF(0, 0), frame.over);

    // The title block: the app's icon (a child), then name, title and reason, one line each.
    const double textLeft = padding + titleIconSize + titleSpacing;
    const double textWidth = metrics_.previewWidth - titleIconSize - titleSpacing;
    double y = picture.bottom() + stackSpacing;
    // Each call moves y down by the line's height and the gap, so the calls must follow the order
    // on screen. After a name 15 high, the title starts 16 lower.
    auto line = [&](const palem::ShapedLine& text, const QFont& font, const QColor& color,
                    double left, double width) {
        painter.setPen(color);
        const double height = lineHeight(font);
        text.draw(painter, QRectF(left, y, width, height));
        y += height + lineSpacing;
    };
    line(shownName_, nameFont(), palem::Color::text().resolved(*this), textLeft, textWidth);
    line(shownTitle_, titleFont(), palem::Color::textSubdued().resolved(*this), textLeft,
         textWidth);
    if (item_.reason) {
        const QColor accent = palem::FerrowColor::accent().resolved(*this);
        const double height = lineHeight(reasonFont());
        palem::SystemSymbol::draw(painter,
                                  QRectF(textLeft, y + (height - reasonSymbolSize) / 2,
                                         reasonSymbolSize, reasonSymbolSize),
                                  "sparkles", accent);
        const double left = textLeft + reasonSymbolSize + reasonSpacing;
        const double width = textWidth - reasonSymbolSize - reasonSpacing;
        line(shownReason_, reasonFont(), accent, left, width);
    }
}

} // namespace ferrow
