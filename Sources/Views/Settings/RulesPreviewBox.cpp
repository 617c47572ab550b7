/*
 * Draws a caption over a row of icons, tags and the word "then" inside a rounded, bordered box.
 * setContent stores the app name and the tags; pieces() turns the tags into a sequence that
 * spokenRow, sizeHint and paintEvent each build anew. Speech, measure and drawing therefore agree
 * as long as a change to the sequence is made in pieces() and a change to a width in
 * Piece::width().
 */
#include "Views/Settings/RulesPreviewBox.h"

#include "Helpers/Palem/PalemShortcut.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/OneLine.h"
#include "Views/Shared/AppIconProvider.h"
#include "Views/Shared/AppIconView.h"
#include "Views/Switcher/ListRow.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdint>

namespace ferrow {

namespace {

using palem::Color;
using palem::Font;
using palem::Radius;
using palem::Spacing;

// The box's own measures, off the scale.
constexpr int paddingX = Spacing::space12;
constexpr int paddingY = 10;
constexpr int gap = 7;
constexpr double iconSize = 20;
constexpr double tagHeight = 18;
constexpr double borderWidth = 0.5;
constexpr std::uint16_t tabKey = 48;

// One drawn piece of the row: a tag, or the word between two tags.
struct Piece {
    // Says which field counts: `tag` for Kind::tag, `app` for Kind::app, neither for Kind::then.
    // The unused ones stay default-constructed.
    enum class Kind { tag, app, then };
    Kind kind;
    TagLabel tag;
    AppRef app;

    double width() const {
        switch (kind) {
        case Kind::app:
            return iconSize;
        case Kind::then:
            // Rounded up because paintEvent makes the slot exactly this wide, and a fraction lost
            // here could cut the last letter.
            return std::ceil(QFontMetricsF(Font::caption()).horizontalAdvance(thenWord()));
        case Kind::tag:
            break;
        }
        return tag.size().width();
    }
    static QString thenWord() { return QStringLiteral("then"); }
};

Piece pieceOf(const RulesPreviewTag& tag) {
    if (const auto* app = std::get_if<AppRef>(&tag))
        return {Piece::Kind::app, {}, *app};
    if (std::holds_alternative<RulesLikelyNext>(tag))
        return {Piece::Kind::tag, {"Likely next", "sparkle", true, tagHeight}, {}};
    // std::get throws for any other alternative, so a new kind of tag needs its own branch above
    // this one.
    return {Piece::Kind::tag,
            {std::get<RulesPreviewLabel>(tag).text, std::nullopt, false, tagHeight},
            {}};
}

// "then" goes before every tag but the first, except between two always-next apps.
std::vector<Piece> pieces(const std::vector<RulesPreviewTag>& tags) {
    std::vector<Piece> result;
    for (const auto& tag : tags) {
        Piece piece = pieceOf(tag);
        // Looks at the last piece pushed, which is never a "then" here, as each "then" is followed
        // by its piece at once. Apps A and B before a likely-next tag give: A, B, then, tag.
        if (!result.empty() &&
            !(result.back().kind == Piece::Kind::app && piece.kind == Piece::Kind::app))
            result.push_back({Piece::Kind::then, {}, {}});
        result.push_back(std::move(piece));
    }
    return result;
}

double rowHeight() {
    return std::max(iconSize, tagHeight);
}

int captionHeight() {
    return QFontMetrics(Font::caption()).height();
}

} // namespace

RulesPreviewBox::RulesPreviewBox(QWidget* parent)
    : RulesPreviewBox(AppIconProvider::shared(), parent) {}

// Only a reference to the provider is kept, so it must outlive the box.
RulesPreviewBox::RulesPreviewBox(AppIconProvider& icons, QWidget* parent)
    : QWidget(parent), icons_(icons) {
    setObjectName(QStringLiteral("settings.rules.sheet.preview"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The corners outside the rounded shape are not painted, so what lies behind the box shows
    // there.
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(caption());
}

void RulesPreviewBox::setContent(std::optional<std::string> appName,
                                 std::vector<RulesPreviewTag> tags) {
    if (appName == appName_ && tags == tags_)
        return;
    appName_ = std::move(appName);
    tags_ = std::move(tags);
    // Both texts are built from the fields, so they are set only after the fields have their new
    // values.
    setAccessibleName(caption());
    setAccessibleDescription(spokenRow());
    updateGeometry();
    update();
}

QString RulesPreviewBox::caption() const {
    const auto shortcut =
        palem::PalemShortcut{tabKey, palem::PalemShortcut::Modifiers::command}.compactDescription();
    return QString::fromStdString(shortcut) + tr(" from ") +
           (appName_ ? palem::oneLine(*appName_) : tr("this app"));
}

QString RulesPreviewBox::spokenRow() const {
    QStringList words;
    for (const auto& piece : pieces(tags_)) {
        switch (piece.kind) {
        case Piece::Kind::app:
            words << palem::oneLine(piece.app.name);
            break;
        case Piece::Kind::then:
            words << Piece::thenWord();
            break;
        case Piece::Kind::tag:
            words << QString::fromStdString(piece.tag.text);
            break;
        }
    }
    return words.join(QLatin1Char(' '));
}

QSize RulesPreviewBox::sizeHint() const {
    double row = 0;
    // Each piece brings a trailing gap, and the last one is taken off below: two apps give 20 + 7
    // + 20 + 7 - 7 = 47. Without tags the result would be -7, which the inner max raises to 0.
    for (const auto& piece : pieces(tags_))
        row += piece.width() + gap;
    const int captionWidth = QFontMetrics(Font::caption()).horizontalAdvance(caption());
    const int width = std::max(captionWidth, int(std::ceil(std::max(0.0, row - gap))));
    return {width + 2 * paddingX, minimumSizeHint().height()};
}

QSize RulesPreviewBox::minimumSizeHint() const {
    // The height is 10 + caption + 7 + 20 + 10, the same measures paintEvent steps through, so
    // change them together. The width covers the padding alone, because the caption can be elided
    // and the row clipped.
    return {2 * paddingX, 2 * paddingY + captionHeight() + gap + int(rowHeight())};
}

void RulesPreviewBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, Radius::medium, Radius::medium);
    painter.fillPath(shape, Color::surfaceSecondary().resolved(*this));
    // On the inside edge, as a stroke border.
    const double inset = borderWidth / 2;
    // The pen is centred on its path, so an inset of 0.25 keeps the whole 0.5 line within the
    // bounds. The radius shrinks by the same amount to follow the curve of the fill.
    painter.setPen(QPen(Color::border().resolved(*this), borderWidth));
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), Radius::medium - inset,
                            Radius::medium - inset);

    const QColor subdued = Color::textSubdued().resolved(*this);
    const QRectF content = bounds.adjusted(paddingX, paddingY, -paddingX, -paddingY);
    // Set before the caption is elided, since painter.fontMetrics() measures with the painter's
    // current font.
    painter.setFont(Font::caption());
    painter.setPen(subdued);
    const QRectF captionArea(content.left(), content.top(), content.width(), captionHeight());
    painter.drawText(
        captionArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        painter.fontMetrics().elidedText(caption(), Qt::ElideRight, int(captionArea.width())));

    const double top = captionArea.bottom() + gap;
    double x = content.left();
    // A row wider than the box is cut off at the padding; it neither wraps nor shrinks.
    painter.setClipRect(content);
    for (const auto& piece : pieces(tags_)) {
        const double width = piece.width();
        const QRectF slot(x, top, width, rowHeight());
        switch (piece.kind) {
        case Piece::Kind::app:
            AppIconView::paint(painter, slot, piece.app, icons_, devicePixelRatioF());
            break;
        case Piece::Kind::then:
            // Font and pen are set for each word, because the icons and tags are drawn with this
            // same painter and may leave other values in it.
            painter.setFont(Font::caption());
            painter.setPen(subdued);
            painter.drawText(slot, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             Piece::thenWord());
            break;
        case Piece::Kind::tag:
            piece.tag.paint(painter, slot, *this);
            break;
        }
        x += width + gap;
    }
}

} // namespace ferrow
