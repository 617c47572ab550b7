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

// The type scale every view uses; each style is made once, on first use.
struct Font {
    static const QFont& displayLarge();
    static const QFont& display();
    static const QFont& title();
    static const QFont& subtitle();
    static const QFont& headline();
    static const QFont& body();
    static const QFont& callout();
    static const QFont& caption();
    static const QFont& tag();
    static const QFont& mono();
    static const QFont& monoLarge();
    // 13, semibold: the titles of permission rows, choice and feature cards.
    static const QFont& bodyEmphasized();
    // 12, regular: status labels.
    static const QFont& status();
};

} // namespace palem
