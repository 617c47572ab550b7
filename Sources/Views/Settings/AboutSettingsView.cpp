#include "Views/Settings/AboutSettingsView.h"

#include "Engine/Settings/AboutSettingsModel.h"
#include "PalemDesign/About/PalemAboutHero.h"
#include "PalemDesign/Brand/FerrowColor.h"
#include "PalemDesign/Brand/FerrowMark.h"
#include "PalemDesign/Components/PanelLabel.h"
#include "PalemDesign/Tokens/PalemColor.h"
#include "PalemDesign/Tokens/PalemFont.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "PalemDesign/Utilities/VerticalScroll.h"
#include "Views/Settings/AboutLinkTile.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ferrow {

namespace {

using palem::Spacing;

constexpr int markSize = 72;

QString fromUtf8(const std::string& text) {
    // Passes the length along, so the text is not cut at an embedded zero byte; bytes that are not
    // valid UTF-8 become replacement characters.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

AboutSettingsView::AboutSettingsView(AboutSettingsModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("settings.about"));
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // The version line is copied into the header here, while reduced motion is passed as a
    // function that asks the model on each call.
    hero_ = new palem::PalemAboutHero(
        QStringLiteral("Ferrow"), fromUtf8(model_.versionLine()),
        tr("A window switcher that stays predictable and learns where you usually go next."),
        {palem::FerrowColor::accentBright(), palem::FerrowColor::accentDeep()},
        new palem::FerrowMarkView(markSize),
        {.reduceMotion = [this] { return model_.reduceMotion(); }}, content);
    connect(hero_, &palem::PalemAboutHero::linkActivated, this,
            [this](const QUrl& url) { model_.open(url.toString().toStdString()); });
    stack->addWidget(hero_);
    stack->addWidget(makeLinkRow(*content));

    auto* copyright =
        new palem::PanelLabel(fromUtf8(model_.copyright()), palem::Font::tagRegular(), content);
    copyright->setObjectName(QStringLiteral("settings.about.copyright"));
    copyright->setColor(&palem::Color::textSubdued());
    copyright->setAlignment(Qt::AlignCenter);
    copyright->setContentsMargins(0, 0, 0, Spacing::space12);
    stack->addWidget(copyright);
    // Takes the spare height of a tall pane, so the blocks above stay together at the top.
    stack->addStretch(1);
    palem::fillWithVerticalScroll(*this, content);
}

// Makes the padded section with one tile for each of the model's links, in their order. The
// section belongs to `parent` and owns the tiles; the caller still has to add it to a layout.
QWidget* AboutSettingsView::makeLinkRow(QWidget& parent) {
    auto* section = new QWidget(&parent);
    auto* padded = new QVBoxLayout(section);
    padded->setContentsMargins(Spacing::space16, Spacing::space16, Spacing::space16,
                               Spacing::space16);
    padded->setSpacing(Spacing::space12);
    auto* row = new QHBoxLayout;
    row->setSpacing(Spacing::space12);
    for (const auto& link : AboutSettingsModel::links()) {
        auto* tile = new AboutLinkTile(fromUtf8(link.title), link.symbol, section);
        tile->setObjectName(fromUtf8(link.id));
        // The address is copied into the handler, because `link` refers to the loop's element and
        // a click comes long after the loop has ended.
        connect(tile, &QAbstractButton::clicked, this,
                [this, url = link.url] { model_.open(url); });
        // Equal stretch splits the row evenly: with two tiles, each gets half the width left after
        // the gap.
        row->addWidget(tile, 1);
    }
    padded->addLayout(row);
    return section;
}

} // namespace ferrow
