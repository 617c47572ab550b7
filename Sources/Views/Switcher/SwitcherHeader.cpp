/*
 * Lays out the strip as two forms in one row, with one of them visible at a time. Announcements
 * from the model reach refresh() through queuedRefresh_; it reads the session's state, swaps the
 * forms when sticky starts or ends, then fills the visible one. Text also travels the other way:
 * an edit of the field writes the session's query, and a later refresh compares the two. The
 * search form is built on the first sticky refresh, so its pointers stay null until then.
 */
#include "Views/Switcher/SwitcherHeader.h"

#include "Engine/Session/SwitchSession.h"
#include "Engine/Switcher/SwitcherViewModel.h"
#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Components/ModeChip.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Components/PanelSymbol.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Utilities/Hairline.h"
#include "PalemDesign/Utilities/SystemSymbol.h"
#include "Views/Shared/AppIconView.h"
#include "Views/Switcher/TileText.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace ferrow {
namespace {

// The context is the bare class name, while QObject's tr() would use the one with its namespace,
// so strings moved to tr() would no longer find their translations.
QString headerText(const char* text) {
    return QCoreApplication::translate("SwitcherHeader", text);
}

// Counts listings, not distinct targets: sections of 3 and 2 items give 5 even if one target
// stands in both.
int itemCount(const SwitcherLayout& layout) {
    int count = 0;
    for (const auto& section : layout.sections)
        count += static_cast<int>(section.items.size());
    return count;
}

// The form owns the layout. Its margins are zero so that the outer row's 14 pixels alone inset the
// content, whichever form is showing.
QHBoxLayout* rowLayout(QWidget* form) {
    auto* row = new QHBoxLayout(form);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    return row;
}

} // namespace

SwitcherHeader::SwitcherHeader(SwitcherViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(7);

    fromForm_ = new QWidget(this);
    auto* from = rowLayout(fromForm_);
    fromLabel_ = new palem::PanelLabel(headerText("From"), QFont(), fromForm_);
    fromLabel_->setColor(&palem::Color::textSubdued());
    fromLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    from->addWidget(fromLabel_);
    fromIcon_ = new AppIconView({}, 16, fromForm_);
    fromIcon_->setFixedSize(16, 16);
    from->addWidget(fromIcon_);
    QFont semibold;
    semibold.setWeight(QFont::DemiBold);
    fromName_ = new palem::PanelLabel({}, semibold, fromForm_);
    fromName_->setMaximumWidth(220);
    from->addWidget(fromName_);
    fromTitle_ = new palem::PanelLabel(fromForm_);
    fromTitle_->setColor(&palem::Color::textSubdued());
    fromTitle_->setElideMode(Qt::ElideMiddle);
    from->addWidget(fromTitle_);
    // Takes up spare width, which pushes the mode chip towards the right end of the strip.
    from->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    modeChip_ = new palem::ModeChip(ArrangeMode::adaptive, fromForm_);
    from->addWidget(modeChip_);
    row->addWidget(fromForm_);

    queuedRefresh_.subscribe(model_.objectWillChange);
    // Fills the strip at once, without waiting for an announcement. If the session is already
    // sticky, this builds the search form too, which needs the row layout made above.
    refresh();
}

SwitcherHeader::~SwitcherHeader() = default;

// Runs once, from refresh(), while searchForm_ is still null; a second call would put another
// field into the row.
void SwitcherHeader::buildSearchForm() {
    searchForm_ = new QWidget(this);
    auto* search = rowLayout(searchForm_);
    search->addWidget(
        new palem::PanelSymbol("magnifyingglass", 16, &palem::Color::textSubdued(), searchForm_));

    field_ = new QLineEdit(searchForm_);
    field_->setObjectName(QStringLiteral("switcher.search"));
    field_->setAccessibleName(headerText("Search windows and tabs"));
    field_->setPlaceholderText(headerText("Search windows and tabs"));
    field_->setFrame(false);
    field_->setFont(systemFont(15));
    // A line edit fills itself with its Base colour; a transparent one lets the strip show
    // through.
    QPalette clear = field_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(clear);
    field_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Only what the person types is written: refreshes set the text under a signal blocker.
    connect(field_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.session().setQuery(text.toStdString()); });
    search->addWidget(field_, 1);
    // The layout already puts 7 pixels between neighbours, so 8 - 7 = 1 more makes the gap before
    // the count 8.
    search->addSpacing(8 - search->spacing());

    resultCount_ = new palem::PanelLabel({}, palem::Font::caption(), searchForm_);
    resultCount_->setColor(&palem::Color::textSubdued());
    resultCount_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    search->addWidget(resultCount_);
    search->addWidget(new palem::ChipLabel("pin", headerText("Stays open"), searchForm_));
    layout()->addWidget(searchForm_);
}

bool SwitcherHeader::showsSearch() const {
    return searching_;
}

void SwitcherHeader::refreshNow() {
    queuedRefresh_.run();
}

void SwitcherHeader::refresh() {
    const bool sticky = model_.session().state() == SwitchSession::State::sticky;
    // Has to come before the swap below, which uses searchForm_ and field_ without a null check.
    // Leaving sticky is covered as well, since searching_ turns true only after the form exists.
    if (sticky && !searchForm_)
        buildSearchForm();
    // Focus moves only when the state changes, not on each refresh. searching_ starts false with
    // the other form visible, so a first refresh outside sticky has nothing to swap.
    if (sticky != searching_) {
        searching_ = sticky;
        fromForm_->setVisible(!sticky);
        searchForm_->setVisible(sticky);
        // Typing goes straight into the field; the panel makes its window key.
        if (sticky)
            field_->setFocus(Qt::OtherFocusReason);
        else if (field_->hasFocus())
            field_->clearFocus();
    }
    if (sticky)
        refreshSearchForm();
    else
        refreshFromForm();
}

void SwitcherHeader::refreshFromForm() {
    const SwitcherLayout& layout = model_.session().layout();
    const bool hasFrom = layout.fromApp.has_value();
    if (hasFrom) {
        if (!(fromIcon_->app() == *layout.fromApp))
            fromIcon_->setApp(*layout.fromApp);
        fromName_->setLine(layout.fromApp->name);
        fromTitle_->setLine(layout.fromTitle);
    }
    // Without a starting app these three keep their last values and are merely hidden; the mode is
    // set either way.
    fromIcon_->setVisible(hasFrom);
    fromName_->setVisible(hasFrom);
    fromTitle_->setVisible(hasFrom);
    modeChip_->setMode(layout.mode);
}

void SwitcherHeader::refreshSearchForm() {
    const SwitchSession& session = model_.session();
    const QString query = QString::fromStdString(session.query());
    // setText() moves the cursor to the end, so equal text is left alone: after typing x into the
    // middle of "ab", a session that holds "axb" too leaves the caret behind the x.
    if (field_->text() != query) {
        const QSignalBlocker blocker(field_);
        field_->setText(query);
    }
    const bool hasQuery = !session.query().empty();
    if (hasQuery) {
        const int count = itemCount(session.layout());
        resultCount_->setLine(count == 1 ? headerText("1 match")
                                         : headerText("%1 matches").arg(QString::number(count)));
    }
    resultCount_->setVisible(hasQuery);
}

void SwitcherHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    palem::drawHairline(painter, *this, Qt::BottomEdge);
}

} // namespace ferrow
