#pragma once

#include "Models/SwitcherLayout.h"
#include "Models/SwitcherMetrics.h"
#include "PalemDesign/Utilities/ShapedLine.h"
#include "Protocols/ThumbnailProviding.h"
#include "Views/Switcher/ItemBadge.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

namespace ferrow {

class AppIconView;
class BadgeLayer;
class SwitcherViewModel;

// A previews-style tile: the window's picture (its thumbnail, a tab's letter tile or the app's
// icon) with its number and first badge, and the app name, title and reason under it.
// Updated in place by refresh(), which repaints only when something it shows changed.
class PreviewTile final : public QWidget {
public:
    PreviewTile(SwitcherViewModel& model, SwitcherItem item, QWidget* parent = nullptr);

    const SwitcherItem& item() const { return item_; }
    void setItem(SwitcherItem item);
    // Reads the model again: metrics, selection, number and thumbnail.
    void refresh();
    // The same, with the metrics and the selection that a body has read once for all its
    // tiles; repaints only on a change.
    void apply(const SwitcherMetrics& metrics, bool selected);
    // setItem() and apply() in one.
    void apply(const SwitcherItem& item, const SwitcherMetrics& metrics, bool selected);
    // True when apply() with these would change nothing: the body then leaves the tile alone.
    bool isCurrent(const SwitcherItem& item, const SwitcherMetrics& metrics, bool selected) const;
    // Lets the scaled copy of the picture go, for a tile kept hidden for a later session: the
    // store holds the pictures, and the next apply() scales the one it then has.
    void releasePicture();

    // The picture's frame inside the tile.
    QRectF pictureRect() const;
    // Where the thumbnail is drawn: fitted inside the picture, aspect kept; empty without one.
    QRectF thumbnailRect() const;
    bool showsThumbnail() const { return !image_.isNull(); }
    // The picture as drawn: the thumbnail scaled once to the device pixels of thumbnailRect(),
    // premultiplied, so that a paint only copies it.
    const QImage& thumbnailImage() const { return image_; }
    bool isSelected() const { return selected_; }
    std::optional<int> number() const { return number_; }
    // The one badge on the picture: the item's first.
    std::optional<ItemBadge> badge() const;

    // The title block is at least this tall.
    static constexpr double minimumTitleHeight = 42;
    // A reason adds a line, which may make the title block taller than its minimum.
    static QSize sizeFor(const SwitcherMetrics& metrics, bool hasReason);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void placeChildren();
    // A picture of this size fitted inside the picture's frame, aspect kept.
    QRectF fittedRect(QSize size) const;
    void takeItem(SwitcherItem item);
    void elideTexts();
    void updateFallback();
    void updateThumbnail(const Thumbnail& thumbnail);
    // The thumbnail this tile shows, while the store still holds it.
    bool showsPicture(const Thumbnail& thumbnail) const;
    void paintBadges(QPainter& painter) const;

    SwitcherViewModel& model_;
    SwitcherItem item_;
    SwitcherMetrics metrics_;
    bool selected_ = false;
    std::optional<int> number_;
    // Only watched: a tile kept for a later session must not keep the store's picture alive.
    std::weak_ptr<const platform::cg::CGImage> thumbnail_;
    QSize thumbnailSize_;
    QImage image_;
    // Set by releasePicture(): what the tile shows is no longer current, whatever the store has.
    bool released_ = false;
    AppIconView* titleIcon_ = nullptr;
    // The app's icon as the picture of a window without a thumbnail or of a windowless app.
    AppIconView* fallback_ = nullptr;
    BadgeLayer* badges_ = nullptr;
    // The title block's lines, elided and shaped when the item or the width changes.
    palem::ShapedLine shownName_;
    palem::ShapedLine shownTitle_;
    palem::ShapedLine shownReason_;
};

} // namespace ferrow
