/*
 * Builds a fixed-size frame from a sidebar and a detail side and keeps both in step with one
 * selected index. The constructor makes the rows, header and scroll area first, because
 * refreshRows and showPane write to them. A click then goes through setSelection, which updates
 * the rows and replaces the pane, while typing goes through search, which touches the rows alone.
 * Rows and sections share the same index order.
 */
#include "PalemDesign/Settings/PalemSettingsShell.h"

#include "PalemDesign/Components/PalemSettingsSearchField.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Settings/PalemSettingsSectionFilter.h"
#include "PalemDesign/Settings/PalemSettingsSidebarRow.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/Hairline.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace palem {
namespace {

// The sidebar's top inset clears the title bar's buttons; the header's height and padding are
// the detail's own. All three are off the spacing scale.
constexpr int sidebarTopInset = 38;
constexpr int headerHeight = 38;
constexpr int headerPadding = 22;

// The sidebar's fill with the hairline along its trailing edge.
class SidebarBackground final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Color::surfaceSecondary().resolved(*this));
        // Drawn after the fill, which would otherwise cover it.
        drawHairline(painter, *this, Qt::RightEdge);
    }
};

} // namespace

PalemSettingsShell::PalemSettingsShell(std::vector<PalemSettingsSection> sections, int selection,
                                       Detail detail, QWidget* parent)
    : QWidget(parent), sections_(std::move(sections)), selection_(selection),
      makePane_(std::move(detail)) {
    setFixedSize(shellWidth, shellHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(makeSidebar());
    row->addWidget(makeDetail(), 1);
    refreshRows();
    showPane();
}

PalemSettingsShell::~PalemSettingsShell() = default;

QWidget* PalemSettingsShell::makeSidebar() {
    auto* sidebar = new SidebarBackground(this);
    sidebar->setObjectName(QStringLiteral("settings.sidebar"));
    sidebar->setFixedWidth(sidebarWidth);
    auto* stack = new QVBoxLayout(sidebar);
    stack->setContentsMargins(Spacing::space8, sidebarTopInset, Spacing::space8, Spacing::space8);
    stack->setSpacing(Spacing::space2);
    search_ = new PalemSettingsSearchField(searchText_, tr("Search settings…"), sidebar);
    stack->addWidget(search_);
    stack->addSpacing(Spacing::space4);
    connect(search_, &PalemSettingsSearchField::edited, this,
            [this](const QString& text) { search(text); });
    for (int index = 0; index < static_cast<int>(sections_.size()); ++index) {
        auto* sectionRow = new PalemSettingsSidebarRow(sections_[index], sidebar);
        // The index is captured by value because the loop variable is gone when a click arrives.
        // The selection is written before the signal, so a slot already sees the new header and
        // pane. Picking the selected row again still emits, although setSelection returns early.
        connect(sectionRow, &QAbstractButton::clicked, this, [this, index] {
            setSelection(index);
            emit selectionChanged(index);
        });
        stack->addWidget(sectionRow);
        rows_.push_back(sectionRow);
    }
    // Takes up the spare height, so the rows stay packed at the top when a search hides some.
    stack->addStretch(1);
    return sidebar;
}

namespace {

constexpr char headingProperty[] = "palemHeading";

// The pane's title is read out as a heading, so a screen reader can jump to it.
class HeadingAccessible final : public QAccessibleWidget {
public:
    explicit HeadingAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Heading) {}
};

QAccessibleInterface* headingAccessible(const QString&, QObject* object) {
    // Qt offers a factory objects from the whole application; null for an unmarked one lets it go
    // on to other factories. The widget check also makes the cast below valid.
    if (!object || !object->isWidgetType() || !object->property(headingProperty).toBool())
        return nullptr;
    return new HeadingAccessible(static_cast<QWidget*>(object));
}

} // namespace

QWidget* PalemSettingsShell::makeDetail() {
    detail_ = new QWidget(this);
    detail_->setObjectName(QStringLiteral("settings.detail"));
    auto* stack = new QVBoxLayout(detail_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* header = new PanelLabel(detail_);
    header->setFont(Font::headline());
    header->setColor(&Color::text());
    header->setMinimumHeight(headerHeight);
    header->setContentsMargins(headerPadding, 0, headerPadding, 0);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Accessibility factories are process-wide, so a static initialiser installs this one once,
    // however many shells are made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(headingAccessible);
        return true;
    }();
    (void)factoryInstalled;
    // Qt caches an object's accessible interface, so the mark has to be set before one is first
    // requested for this label.
    header->setProperty(headingProperty, true);
    header_ = header;
    stack->addWidget(header_);
    // A pane is a form that scrolls when it is taller than the window.
    scroll_ = new QScrollArea(detail_);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The pane is stretched to the viewport but not squeezed below its minimum size, so a tall one
    // scrolls. With no horizontal bar, a pane has to fit the detail's width: 700 - 180 = 520, less
    // a vertical bar if one takes up space.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll_->viewport()->setAutoFillBackground(false);
    stack->addWidget(scroll_, 1);
    return detail_;
}

PalemSettingsSidebarRow* PalemSettingsShell::row(int section) const {
    if (section < 0 || section >= static_cast<int>(rows_.size()))
        return nullptr;
    return rows_[section];
}

void PalemSettingsShell::setSelection(int section) {
    // Returning on an equal index keeps the current pane and whatever state it holds. No signal is
    // emitted from here, so a caller may write the selection back from a selectionChanged slot
    // without a loop.
    if (section < 0 || section >= static_cast<int>(sections_.size()) || section == selection_)
        return;
    selection_ = section;
    refreshRows();
    showPane();
}

void PalemSettingsShell::search(const QString& text) {
    if (text == searchText_)
        return;
    searchText_ = text;
    refreshRows();
}

void PalemSettingsShell::refreshRows() {
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        auto* sectionRow = rows_[index];
        // Hidden rows still get their selected state, so they are right when the search shows them
        // again.
        sectionRow->setVisible(PalemSettingsSectionFilter::keeps(sections_[index], searchText_));
        sectionRow->setSelected(static_cast<int>(index) == selection_);
    }
}

// The header and pane follow the selection even while a search hides its row.
void PalemSettingsShell::showPane() {
    // The constructor stores its index unchecked, so one such as -1 can arrive here; it gives an
    // empty header and a blank pane.
    const bool known = selection_ >= 0 && selection_ < static_cast<int>(sections_.size());
    header_->setText(known ? sections_[selection_].title : QString());
    header_->setAccessibleName(header_->text());
    // takeWidget hands ownership back, so the old pane is deleted here, before the next one is
    // built.
    if (auto* old = scroll_->takeWidget())
        delete old;
    pane_ = known && makePane_ ? makePane_(selection_) : nullptr;
    if (!pane_)
        pane_ = new QWidget;
    // Takes ownership of the pane and turns its background fill on, which is why the fill is
    // cleared after this call and not before.
    scroll_->setWidget(pane_);
    // The scroll area fills what it holds; the pane shows the window's own surface.
    pane_->setAutoFillBackground(false);
}

void PalemSettingsShell::showEvent(QShowEvent* event) {
    Palem::registerFonts();
    QWidget::showEvent(event);
}

} // namespace palem
