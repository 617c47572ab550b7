#pragma once

#include <QFont>
#include <QString>

#include <map>

namespace palem {

// The display faces, registered once from a folder of "<face>.otf" files. A face that fails to
// load is logged once and its fonts fall back to the system font.
class FontRegistry {
public:
    // Where the program carries its faces.
    static const QString bundleFolder;
    // The faces in the order they are registered.
    static const QStringList faceNames;

    explicit FontRegistry(QString folder) : folder_(std::move(folder)) {}

    // One attempt per registry, whatever its outcome.
    void registerAll();
    // The family a registered face answers to; empty when it did not load.
    QString family(const QString& faceName) const;
    // The face at the size (logical pixels), else the system font at that size and weight.
    QFont font(const QString& faceName, int pixelSize, QFont::Weight fallbackWeight);

private:
    QString folder_;
    bool registered_ = false;
    std::map<QString, QString> families_;
};

// The display faces of the type scale, each registering first.
struct PalemFont {
    static void registerAll();
    static QFont displayLarge();
    static QFont display();
    static QFont title();
    static QFont subtitle();
    static FontRegistry& registry();
};

struct Palem {
    // The application calls this before it builds its first window.
    static void registerFonts();
};

// The type scale every view uses; each style is made once, on first use. The weighted variants
// are the sizes of the scale in the weights the panel's views draw them in.
struct Font {
    static const QFont& displayLarge();
    static const QFont& display();
    static const QFont& title();
    static const QFont& subtitle();
    // The system face at the size between title and headline, for a sheet's heading.
    static const QFont& title2();
    static const QFont& headline();
    // The headline's size at the regular weight, for a search field.
    static const QFont& headlineRegular();
    static const QFont& body();
    static const QFont& bodySemibold();
    // The body's size in bold, for a confirmation sheet's title.
    static const QFont& bodyBold();
    static const QFont& callout();
    static const QFont& calloutRegular();
    static const QFont& calloutSemibold();
    static const QFont& caption();
    static const QFont& captionMedium();
    static const QFont& captionSemibold();
    static const QFont& tag();
    static const QFont& tagSemibold();
    // The tag's size at the regular weight, for a row's detail line.
    static const QFont& tagRegular();
    static const QFont& mono();
    // The tag's size in the monospaced face, for keys and counts beside a row's text.
    static const QFont& monoSmall();
    // The caption's size in the monospaced face, for a list's position numbers.
    static const QFont& monoCaption();
    static const QFont& monoLarge();
    // The body's size in the monospaced face, for a command to copy.
    static const QFont& monoBody();
};

} // namespace palem
