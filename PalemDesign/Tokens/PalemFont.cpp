/*
 * Makes the type scale from two sources: display faces loaded from font files through one shared
 * registry, and system or monospaced fonts adjusted in size and weight. A display style goes from
 * Font to PalemFont to the registry, which loads its files on the first request and falls back to
 * the system font for a face it lacks. Font keeps each result in a static, so whatever the first
 * call produced, fallback included, stays for the rest of the run.
 */
#include "PalemDesign/Tokens/PalemFont.h"

#include "Foundation/Log.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>

namespace palem {
namespace {

const ferrow::platform::Log& log() {
    static const ferrow::platform::Log instance("com.ferrow.palem", "Fonts");
    return instance;
}

// Copies the application font as it is at the time of the call. The Font styles cache that copy,
// so a later QApplication::setFont does not reach a style already made.
QFont systemFont(int pixelSize, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Starts from the platform's own fixed-pitch font, so no family name is needed here.
QFont monospacedFont(int pixelSize, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// A face's weight within its family: the files share one family name.
QFont::Weight faceWeight(const QString& faceName) {
    // Matches on the suffix of the face name. A name with none of these endings, "Satoshi-Regular"
    // among them, gets the normal weight, so a face of another weight needs its own case here.
    if (faceName.endsWith(QLatin1String("-Black")))
        return QFont::Black;
    if (faceName.endsWith(QLatin1String("-Bold")))
        return QFont::Bold;
    if (faceName.endsWith(QLatin1String("-Medium")))
        return QFont::Medium;
    return QFont::Normal;
}

} // namespace

// The ":/" prefix makes this a Qt resource path, so the files are read from resources rather than
// from disk.
const QString FontRegistry::bundleFolder = QStringLiteral(":/PalemDesign_PalemDesign.bundle");
// Each name serves both as the file's stem and as the key in families_, so it must match the
// strings PalemFont passes to font().
const QStringList FontRegistry::faceNames = {
    QStringLiteral("Satoshi-Regular"), QStringLiteral("Satoshi-Medium"),
    QStringLiteral("Satoshi-Bold"), QStringLiteral("Satoshi-Black")};

void FontRegistry::registerAll() {
    if (registered_)
        return;
    // Set before the loop, so a face that fails is neither tried nor logged again, although every
    // font() call passes through here.
    registered_ = true;
    const QDir folder(folder_);
    for (const QString& name : faceNames) {
        // For the bundle folder and "Satoshi-Bold" this gives
        // ":/PalemDesign_PalemDesign.bundle/Satoshi-Bold.otf".
        const QString path = folder.filePath(name + QStringLiteral(".otf"));
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // addApplicationFont answers -1 on failure; the empty list is tested too, because
        // constFirst() below needs at least one entry.
        if (id < 0 || families.isEmpty()) {
            log().error("font face " + name.toStdString() + " did not load from " +
                        path.toStdString() + "; its text uses the system font");
            // The face gets no entry in families_, which is how family() and font() learn that it
            // is absent. The remaining faces are still tried.
            continue;
        }
        families_[name] = families.constFirst();
    }
}

QString FontRegistry::family(const QString& faceName) const {
    const auto found = families_.find(faceName);
    return found == families_.end() ? QString() : found->second;
}

// The fallback weight counts only when the face is absent; a loaded face takes its weight from its
// name. "Satoshi-Medium" at 15 is thus the Satoshi family at medium weight, or the system font at
// the weight passed in.
QFont FontRegistry::font(const QString& faceName, int pixelSize, QFont::Weight fallbackWeight) {
    registerAll();
    const QString faceFamily = family(faceName);
    if (faceFamily.isEmpty())
        return systemFont(pixelSize, fallbackWeight);
    QFont font(faceFamily);
    // The family name alone does not pick a face, since the files share it; the weight selects
    // among them.
    font.setWeight(faceWeight(faceName));
    font.setPixelSize(pixelSize);
    return font;
}

// The single registry behind the display styles, so the files are loaded once between them.
FontRegistry& PalemFont::registry() {
    static FontRegistry instance(FontRegistry::bundleFolder);
    return instance;
}

void PalemFont::registerAll() {
    registry().registerAll();
}

QFont PalemFont::displayLarge() {
    return registry().font(QStringLiteral("Satoshi-Black"), 28, QFont::Black);
}

QFont PalemFont::display() {
    return registry().font(QStringLiteral("Satoshi-Bold"), 22, QFont::Bold);
}

QFont PalemFont::title() {
    return registry().font(QStringLiteral("Satoshi-Bold"), 18, QFont::Bold);
}

QFont PalemFont::subtitle() {
    return registry().font(QStringLiteral("Satoshi-Medium"), 15, QFont::Medium);
}

void Palem::registerFonts() {
    PalemFont::registerAll();
}

// Held by value in a static, so the registry is asked only on the first call.
const QFont& Font::displayLarge() {
    static const QFont font = PalemFont::displayLarge();
    return font;
}

const QFont& Font::display() {
    static const QFont font = PalemFont::display();
    return font;
}

const QFont& Font::title() {
    static const QFont font = PalemFont::title();
    return font;
}

const QFont& Font::subtitle() {
    static const QFont font = PalemFont::subtitle();
    return font;
}

const QFont& Font::title2() {
    static const QFont font = systemFont(17, QFont::DemiBold);
    return font;
}

const QFont& Font::headline() {
    static const QFont font = systemFont(15, QFont::DemiBold);
    return font;
}

const QFont& Font::headlineRegular() {
    static const QFont font = systemFont(15, QFont::Normal);
    return font;
}

const QFont& Font::body() {
    static const QFont font = systemFont(13, QFont::Normal);
    return font;
}

const QFont& Font::bodySemibold() {
    static const QFont font = systemFont(13, QFont::DemiBold);
    return font;
}

const QFont& Font::bodyBold() {
    static const QFont font = systemFont(13, QFont::Bold);
    return font;
}

const QFont& Font::callout() {
    static const QFont font = systemFont(12, QFont::Medium);
    return font;
}

const QFont& Font::calloutRegular() {
    static const QFont font = systemFont(12, QFont::Normal);
    return font;
}

const QFont& Font::calloutSemibold() {
    static const QFont font = systemFont(12, QFont::DemiBold);
    return font;
}

const QFont& Font::caption() {
    static const QFont font = systemFont(11, QFont::Normal);
    return font;
}

const QFont& Font::captionMedium() {
    static const QFont font = systemFont(11, QFont::Medium);
    return font;
}

const QFont& Font::captionSemibold() {
    static const QFont font = systemFont(11, QFont::DemiBold);
    return font;
}

const QFont& Font::tag() {
    static const QFont font = systemFont(10, QFont::Medium);
    return font;
}

const QFont& Font::tagRegular() {
    static const QFont font = systemFont(10, QFont::Normal);
    return font;
}

const QFont& Font::tagSemibold() {
    static const QFont font = systemFont(10, QFont::DemiBold);
    return font;
}

const QFont& Font::mono() {
    static const QFont font = monospacedFont(12, QFont::Medium);
    return font;
}

const QFont& Font::monoSmall() {
    static const QFont font = monospacedFont(10, QFont::Medium);
    return font;
}

const QFont& Font::monoCaption() {
    static const QFont font = monospacedFont(11, QFont::Normal);
    return font;
}

const QFont& Font::monoLarge() {
    static const QFont font = monospacedFont(22, QFont::Light);
    return font;
}

const QFont& Font::monoBody() {
    static const QFont font = monospacedFont(13, QFont::Normal);
    return font;
}

} // namespace palem
