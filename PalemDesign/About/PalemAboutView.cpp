/*
 * Builds the whole page once, in the constructor, as one vertical stack held in the middle by
 * equal stretches above and below. Two labels are kept as members because they change later: the
 * version text is read anew on each show, and the description's width follows each resize. The
 * page opens nothing itself; a click on the maker's link is passed on through linkActivated.
 */
#include "PalemDesign/About/PalemAboutView.h"

#include "PalemDesign/About/PalemMaker.h"
#include "PalemDesign/Components/PalemLink.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace palem {

namespace {

// The page's own measures, off the spacing scale.
constexpr int iconSide = 96;
constexpr int descriptionWidth = 300;
constexpr int dividerWidth = 200;

// Works without an application object too, since that is checked before the property is read. Only
// a value stored as a QString counts: a build number set as the int 42 gives the fallback, just
// like a property never set.
QString textProperty(const char* key, const QString& fallback) {
    const QVariant value =
        QCoreApplication::instance() ? QCoreApplication::instance()->property(key) : QVariant();
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

// Hands the label the address of `color`, so pass a long-lived token here, not a temporary that
// ends with the call.
PanelLabel* centredLabel(const QString& text, const QFont& font, const DynamicColor& color,
                         QWidget* parent) {
    auto* label = new PanelLabel(text, font, parent);
    label->setColor(&color);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

const DynamicColor& accent() {
    static const DynamicColor color = DynamicColor::system(QPalette::Highlight);
    return color;
}

} // namespace

PalemAboutView::PalemAboutView(const QString& appName, const QString& appDescription, QIcon appIcon,
                               QWidget* parent)
    : QWidget(parent) {
    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(Spacing::space20);
    stack->setAlignment(Qt::AlignHCenter);
    stack->addStretch(1);

    const QIcon icon = appIcon.isNull() ? QApplication::windowIcon() : appIcon;
    if (!icon.isNull()) {
        auto* image = new QLabel(this);
        // An icon may have no picture as large as 96, so the label keeps its full square and
        // centres a smaller one in it.
        image->setPixmap(icon.pixmap(iconSide, iconSide));
        image->setFixedSize(iconSide, iconSide);
        image->setAlignment(Qt::AlignCenter);
        stack->addWidget(image, 0, Qt::AlignHCenter);
    }

    auto* titles = new QVBoxLayout;
    titles->setSpacing(Spacing::space4);
    titles->addWidget(centredLabel(appName, Font::display(), Color::text(), this));
    version_ = centredLabel(versionLine(), Font::caption(), Color::textSecondary(), this);
    titles->addWidget(version_);
    stack->addLayout(titles);

    auto* description = centredLabel(appDescription, Font::caption(), Color::textSecondary(), this);
    description->setWordWrap(true);
    description->setFixedWidth(descriptionWidth);
    description_ = description;
    stack->addWidget(description, 0, Qt::AlignHCenter);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedWidth(dividerWidth);
    stack->addWidget(divider, 0, Qt::AlignHCenter);

    auto* maker = new QVBoxLayout;
    maker->setSpacing(Spacing::space8);
    maker->addWidget(centredLabel(tr("Crafted by"), Font::caption(), Color::textSecondary(), this));
    maker->addWidget(centredLabel(PalemMaker::name(), Font::title(), Color::text(), this));
    auto* link = new PalemLink(PalemMaker::lowerCaseHost(), PalemMaker::webPage(), Font::caption(),
                               accent(), this);
    connect(link, &PalemLink::activated, this, &PalemAboutView::linkActivated);
    maker->addWidget(link, 0, Qt::AlignHCenter);
    stack->addLayout(maker);
    stack->addStretch(1);
    // An explicit minimum replaces the one the layout would work out, which counts the
    // description's fixed 300. Without it a window could not get narrow enough for resizeEvent to
    // shrink the text.
    setMinimumWidth(iconSide);
}

QString PalemAboutView::versionLine() {
    // Both values go in through one arg call, so a "%2" inside the first value is not taken for a
    // placeholder.
    return tr("Version %1 (%2)")
        .arg(textProperty("CFBundleShortVersionString", QStringLiteral("1.0.0")),
             textProperty("CFBundleVersion", QStringLiteral("1")));
}

// As in the header: wrapped at the width it is drawn, narrower in a narrow window.
void PalemAboutView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QMargins margins = layout()->contentsMargins();
    // With margins of 10 on each side, a page 260 wide gives 240 and one 500 wide gives the full
    // 300. Margins wider than the page give 0, never a negative width.
    description_->setFixedWidth(
        std::clamp(width() - margins.left() - margins.right(), 0, descriptionWidth));
}

void PalemAboutView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The application's properties may have been set after the page was built, so the text from
    // the constructor can be out of date by now.
    version_->setLine(versionLine());
}

} // namespace palem
