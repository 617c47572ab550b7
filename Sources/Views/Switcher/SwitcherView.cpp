/*
 * Builds the content of the switcher panel as one vertical stack: header, optional banner, a body,
 * optional why card and footer, with a border laid over it. The model drives everything: its
 * change announcements go to a queued refresh, and refresh() rereads the model, creates parts when
 * they are first needed, and then hides or shows them instead of deleting them. Each refresh ends
 * by fixing the width and activating the layout, so sizeHint() can derive a height for exactly
 * that width. The paint code fills the rounded surface and strokes the outline, with shortcuts for
 * partial repaints.
 */
#include "Views/Switcher/SwitcherView.h"

#include "Engine/Session/SwitchSession.h"
#include "PalemDesign/Components/PalemBanner.h"
#include "PalemDesign/Components/PalemKeyHintBar.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Components/PanelSymbol.h"
#include "PalemDesign/Environment/LegibleContrast.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "Views/Shared/AccentTint.h"
#include "Views/Switcher/SwitcherHeader.h"
#include "Views/Switcher/SwitcherLanesBody.h"
#include "Views/Switcher/SwitcherListBody.h"
#include "Views/Switcher/WhyCard.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ferrow {
namespace {

// SwitcherEmptyState uses this context too, so its texts are translated under "SwitcherView". A
// text without a translation in that context comes back as given.
QString viewText(const char* text) {
    return QCoreApplication::translate("SwitcherView", text);
}

// The same rounded rectangle that SwitcherPanel cuts its mask to when nothing is compositing; the
// two must stay alike or the corners stop matching.
QPainterPath panelShape(const QRectF& bounds) {
    QPainterPath shape;
    shape.addRoundedRect(bounds, SwitcherView::cornerRadius, SwitcherView::cornerRadius);
    return shape;
}

// The panel's outline, stroked on its inside (the line's outer edge is the panel's edge), as
// four sides and four corners.
std::vector<QPainterPath> outlinePieces(const QRectF& bounds) {
    // The pen is 0.5 wide and centred on the path, so an inset of half of that, 0.25, puts the
    // line's outer edge on the bounds.
    const QRectF outline = bounds.adjusted(0.25, 0.25, -0.25, -0.25);
    const double radius = SwitcherView::cornerRadius;
    const double diameter = 2 * radius;
    const double left = outline.left(), top = outline.top();
    const double right = outline.right(), bottom = outline.bottom();
    std::vector<QPainterPath> pieces;
    const auto side = [&](QPointF from, QPointF to) {
        QPainterPath piece(from);
        piece.lineTo(to);
        pieces.push_back(piece);
    };
    // Qt measures angles counter-clockwise from three o'clock, so each arc runs 90 degrees on from
    // its start: 0 gives the top right corner, 90 the top left, 180 the bottom left and 270 the
    // bottom right. The box is the full circle's square, hence the diameter in the origins below.
    const auto corner = [&](QPointF origin, double start) {
        const QRectF box(origin, QSizeF(diameter, diameter));
        QPainterPath piece;
        piece.arcMoveTo(box, start);
        piece.arcTo(box, start, 90);
        pieces.push_back(piece);
    };
    // The sides stop one radius short of the corners, where the arcs take over. Pieces must meet
    // without overlapping, because the line is translucent and would look darker where it is drawn
    // twice.
    side({left + radius, top}, {right - radius, top});
    side({right, top + radius}, {right, bottom - radius});
    side({right - radius, bottom}, {left + radius, bottom});
    side({left, bottom - radius}, {left, top + radius});
    corner({right - diameter, top}, 0);
    corner({left, top}, 90);
    corner({left, bottom - diameter}, 180);
    corner({right - diameter, bottom - diameter}, 270);
    return pieces;
}

// Where the panel's outline and its corners' rounding lie: one pixel along each side, and the
// corner squares.
QRegion edgeBand(const QRect& bounds) {
    // Rounded up and one pixel larger, so the square holds the whole curve and its antialiased
    // edge. A radius of 12 would give 13.
    const int corner = static_cast<int>(std::ceil(SwitcherView::cornerRadius)) + 1;
    QRegion band(bounds);
    // Taking away the rectangle shrunk by one pixel on each side leaves a ring one pixel wide.
    band -= QRegion(bounds.adjusted(1, 1, -1, -1));
    band += QRegion(bounds.left(), bounds.top(), corner, corner);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. With pixels 0 to 99
    // and a corner of 13 the square starts at 87 and ends at 99.
    band += QRegion(bounds.right() - corner + 1, bounds.top(), corner, corner);
    band += QRegion(bounds.left(), bounds.bottom() - corner + 1, corner, corner);
    band += QRegion(bounds.right() - corner + 1, bounds.bottom() - corner + 1, corner, corner);
    return band;
}

} // namespace

// The hairline around the panel, drawn above the children so that no part covers it.
class SwitcherView::Border final : public QWidget {
public:
    explicit Border(QWidget* parent) : QWidget(parent) {
        // This widget covers the whole panel, so without this it would take the clicks and hover
        // meant for the parts below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        // The outline in its straight sides and rounded corners: a repaint of rows or tiles
        // strokes only the pieces it reaches, not the whole outline again.
        const QRegion& region = event->region();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor line = palem::Color::text().resolved(*this);
        line.setAlphaF(0.14f);
        // Flat caps end each piece exactly at its end point; longer caps would overlap the
        // neighbouring piece and show as darker dots.
        painter.setPen(QPen(line, 0.5, Qt::SolidLine, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        for (const QPainterPath& piece : outlinePieces(QRectF(rect())))
            if (region.intersects(piece.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1)))
                painter.drawPath(piece);
    }
};

SwitcherEmptyState::SwitcherEmptyState(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("switcher.empty"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 34, 24, 38);
    column->setSpacing(palem::Spacing::space8);
    symbol_ = new palem::PanelSymbol({}, 28, &palem::Color::textSubdued(), this);
    symbol_->setOpacity(0.7);
    column->addWidget(symbol_, 0, Qt::AlignHCenter);
    title_ = new palem::PanelLabel({}, palem::Font::bodySemibold(), this);
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_, 0, Qt::AlignHCenter);
    detail_ = new palem::PanelLabel({}, palem::Font::caption(), this);
    detail_->setColor(&palem::Color::textSubdued());
    detail_->setWordWrap(true);
    detail_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    detail_->setMaximumWidth(340);
    detail_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Up to 340 wide and centred: an aligned item would only get its narrow wrapped hint.
    auto* detailRow = new QHBoxLayout;
    detailRow->addStretch(1);
    // The label takes nearly all the width until it reaches its maximum, and the two stretches
    // share the rest. In 600 pixels it gets 340, with 130 left on either side.
    detailRow->addWidget(detail_, 100);
    detailRow->addStretch(1);
    column->addLayout(detailRow);
    setSticky(false);
}

void SwitcherEmptyState::setSticky(bool sticky) {
    // An unchanged value leaves the texts alone, so the constructor's call fills them only while
    // sticky_ does not yet equal false.
    if (sticky_ == sticky)
        return;
    sticky_ = sticky;
    symbol_->setName(sticky ? "magnifyingglass" : "macwindow.on.rectangle");
    title_->setLine(sticky ? viewText("No Matches") : viewText("No Other Windows"));
    detail_->setLine(sticky ? viewText("No window or tab matches what you typed.")
                            : viewText("Everything else is closed. Minimised and hidden windows "
                                       "are listed here when there are any."));
    // Read back from the labels, so this has to come after both setLine calls.
    setAccessibleName(title_->text());
    setAccessibleDescription(detail_->text());
}

QString SwitcherEmptyState::title() const {
    return title_->text();
}

QString SwitcherEmptyState::detail() const {
    return detail_->text();
}

std::string SwitcherEmptyState::symbol() const {
    return symbol_->name();
}

SwitcherView::SwitcherView(SwitcherViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("switcher"));
    setAccessibleName(viewText("Switcher"));
    palem::palemLegibleContrast(*this, true);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    header_ = new SwitcherHeader(model_, this);
    stack->addWidget(header_);
    footer_ = new palem::PalemKeyHintBar(
        std::nullopt, {},
        {palem::PalemFooterAction(QStringLiteral("gearshape"), viewText("Settings"),
                                  QStringLiteral("switcher.settings"),
                                  [this] { model_.openSettings(); })},
        this);
    stack->addWidget(footer_);
    border_ = new Border(this);

    queuedRefresh_.subscribe(model_.objectWillChange);
    // The first refresh runs directly, so the body exists and the width is fixed when the
    // constructor returns.
    refresh();
}

SwitcherView::~SwitcherView() = default;

// The list width serves the list style and also an empty layout in whatever style, since the empty
// state is shown then.
double SwitcherView::panelWidth(const SwitcherViewModel& model) {
    const SwitcherLayout& layout = model.session().layout();
    const SwitcherStyle style = model.style();
    const SwitcherMetrics& metrics = model.metrics();
    if (style == SwitcherStyle::list || layout.isEmpty())
        return std::min(model.maxWidth(), metrics.listWidth);
    // The grid's columns already come from the limit: its width stands as it is.
    if (!model.usesLanes())
        return metrics.gridWidth(style, model.maxWidth());
    // The limit is applied last, so it wins over the minimum. With a limit of 500, a minimum of
    // 600 and lanes that need 400, the result is 500.
    return std::min(model.maxWidth(),
                    std::max(lanesMinWidth, metrics.lanesWidth(layout.sections, style)));
}

// The banner widget is kept while hidden, so the kind decides whether there is one to report.
palem::PalemBanner* SwitcherView::banner() const {
    return bannerKind_ ? banner_ : nullptr;
}

// isHidden() tells whether the card itself was hidden, so the answer also holds before the panel
// is on screen, when isVisible() would be false.
WhyView* SwitcherView::whyCard() const {
    return why_ && !why_->isHidden() ? why_ : nullptr;
}

void SwitcherView::refreshNow() {
    queuedRefresh_.run();
}

void SwitcherView::applyPendingRefresh() {
    queuedRefresh_.runIfQueued();
}

// The order matters: refreshBody() picks body_ before that body is refreshed, and the width and
// layout come last, once every part has its new content.
void SwitcherView::refresh() {
    const double width = panelWidth(model_);
    refreshBanner();
    refreshBody();
    // The parts would refresh later in this turn; doing it now keeps sizeHint true the moment
    // this refresh returns, whatever order the announcements reached the views in.
    header_->refreshNow();
    if (body_ == list_)
        list_->refreshNow();
    else if (body_ == lanes_)
        lanes_->refreshNow();
    refreshWhy();
    refreshFooter(width);
    refreshTint();
    // A negative width becomes 0 and a fraction is rounded to the nearest pixel, so 639.6 gives
    // 640.
    const int fixed = static_cast<int>(std::lround(std::max(0.0, width)));
    if (minimumWidth() != fixed || maximumWidth() != fixed)
        setFixedWidth(fixed);
    // Parts shown or hidden just now: the next sizeHint must not answer from the old ones.
    layout()->invalidate();
    layout()->activate();
    // Tells the enclosing layout that the size hint may have changed. Inside a SwitcherPanel this
    // leads to its onLayoutRequest.
    updateGeometry();
}

void SwitcherView::refreshBanner() {
    const auto kind = model_.banner();
    // Texts and action depend on the kind alone, so the same kind needs no work.
    if (kind == bannerKind_)
        return;
    bannerKind_ = kind;
    if (!kind) {
        if (banner_)
            banner_->hide();
        return;
    }
    // Any kind other than previewsOff gets the suggestions texts, so a further kind would need its
    // own case here.
    const bool previews = *kind == SwitcherViewModel::Banner::previewsOff;
    const QString symbol = previews ? QStringLiteral("eye.slash") : QStringLiteral("sparkles");
    const QString message =
        previews ? viewText("Window previews are off, so this is the list style.")
                 : viewText("Suggestions are resting until they are right more often.");
    const QString button = previews ? viewText("Allow Previews\u2026") : viewText("Review Habits");
    // The kind is captured by value, so the button acts on the banner it was set up for even if
    // the model has moved on by the time of the click.
    auto action = [this, banner = *kind] { model_.bannerAction(banner); };
    if (!banner_) {
        banner_ = new palem::PalemBanner(palem::PalemBannerTone::accent, symbol, message, button,
                                         action, this);
        banner_->setObjectName(QStringLiteral("switcher.banner"));
        // Index 1 is right below the header. This shifts the parts after it, which is why the
        // other insertions look up their position with indexOf().
        static_cast<QVBoxLayout*>(layout())->insertWidget(1, banner_);
    } else {
        banner_->setSystemImage(symbol);
        banner_->setMessage(message);
        banner_->setButton(button, action);
    }
    banner_->setAccessibleName(message);
    banner_->show();
}

void SwitcherView::refreshBody() {
    const SwitchSession& session = model_.session();
    QWidget* wanted = nullptr;
    auto* stack = static_cast<QVBoxLayout*>(layout());
    // Bodies go right above the why card (or the footer when there is none).
    auto place = [&](QWidget* body) {
        const int at = stack->indexOf(why_ ? static_cast<QWidget*>(why_) : footer_);
        stack->insertWidget(at, body);
    };
    if (session.layout().isEmpty()) {
        if (!empty_) {
            empty_ = new SwitcherEmptyState(this);
            place(empty_);
        }
        // Done on each refresh and not just on a change of body, because the session can become
        // sticky while the empty state is already showing.
        empty_->setSticky(session.state() == SwitchSession::State::sticky);
        wanted = empty_;
    } else if (model_.style() == SwitcherStyle::list) {
        if (!list_) {
            list_ = new SwitcherListBody(model_, this);
            place(list_);
        }
        wanted = list_;
    } else {
        if (!lanes_) {
            lanes_ = new SwitcherLanesBody(model_, this);
            place(lanes_);
        }
        wanted = lanes_;
    }
    if (wanted == body_)
        return;
    // A child created after its parent was shown stays hidden until told otherwise, so the wanted
    // body is shown explicitly and the others are hidden.
    for (QWidget* body : {static_cast<QWidget*>(empty_), static_cast<QWidget*>(list_),
                          static_cast<QWidget*>(lanes_)})
        if (body)
            body->setVisible(body == wanted);
    body_ = wanted;
}

void SwitcherView::refreshWhy() {
    const auto explanation = model_.explanation();
    if (!explanation) {
        // The hidden card keeps its last explanation; whyCard() reports none meanwhile.
        if (why_)
            why_->hide();
        return;
    }
    if (!why_) {
        // The card's buttons read the explanation it shows when clicked.
        why_ = new WhyView(
            *explanation, [this] { model_.blockSuggestion(why_->explanation()); },
            [this] { model_.makeRule(why_->explanation()); }, this);
        auto* stack = static_cast<QVBoxLayout*>(layout());
        stack->insertWidget(stack->indexOf(footer_), why_);
    } else {
        why_->setExplanation(*explanation);
    }
    why_->show();
}

void SwitcherView::refreshFooter(double width) {
    // A width equal to compactFooterBelow still gets the full form.
    auto lead = model_.footerLead(width < compactFooterBelow);
    if (lead != footerLead_) {
        footerLead_ = lead;
        footer_->setLeadingLabel(lead ? std::optional(QString::fromStdString(*lead))
                                      : std::nullopt);
    }
    auto hints = model_.hints();
    if (hints != hints_) {
        // Copied before the move below, which leaves the local value unusable for the next
        // comparison.
        hints_ = hints;
        footer_->setHints(std::move(hints));
    }
}

void SwitcherView::refreshTint() {
    // Controls inside (the search field's selection, focus rings) take the brand's accent.
    tintWithProductAccent(*this);
}

QSize SwitcherView::sizeHint() const {
    // refresh() fixes the width, so the minimum is the actual width. Wrapped texts make the height
    // depend on it.
    const int width = minimumWidth();
    QLayout* stack = layout();
    const int height = stack->hasHeightForWidth() ? stack->totalHeightForWidth(width)
                                                  : stack->totalSizeHint().height();
    return {width, height};
}

void SwitcherView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QColor surface = palem::Color::surfaceSecondary().resolved(*this);
    // Away from the rounded corners the shape covers whole pixels: a partial repaint there
    // (rows, tiles) fills its rectangles rather than rasterising the whole outline again.
    if (!event->region().intersects(edgeBand(rect()))) {
        for (const QRect& exposed : event->region())
            painter.fillRect(exposed, surface);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(panelShape(QRectF(rect())), surface);
}

void SwitcherView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The border is outside the layout, so it is sized by hand. Raising it puts it over the
    // banner, bodies and card created after it, since Qt stacks newer siblings on top.
    border_->setGeometry(rect());
    border_->raise();
}

} // namespace ferrow
