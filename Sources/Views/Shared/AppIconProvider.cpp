#include "Views/Shared/AppIconProvider.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QThread>

#include <memory>
#include <utility>

namespace ferrow {

namespace {

using platform::bundles::DesktopFileBundles;
using platform::bundles::IconThemes;

// Scalable pictures are drawn once at this size.
constexpr int scalableSide = 256;
// Larger pixel pictures are no icons: decoding one would take tens of megabytes.
constexpr int largestSide = 2048;

// The picture in an icon file. The bytes are read by the platform, which opens only regular
// files of sane size and never waits, so that a pipe named by a desktop entry cannot stop the
// main thread; Qt sees the bytes alone.
std::optional<QIcon> pictureFile(const QString& path) {
    auto bytes = DesktopFileBundles::readIconFile(path.toStdString());
    if (!bytes || bytes->empty())
        return std::nullopt;
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()),
                                              static_cast<qsizetype>(bytes->size()));
    QBuffer buffer(&data);
    // The content tells the format: a name's extension may say otherwise.
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (reader.format().startsWith("svg")) {
        if (!size.isEmpty())
            reader.setScaledSize(size.scaled(scalableSide, scalableSide, Qt::KeepAspectRatio));
    } else if (size.width() > largestSide || size.height() > largestSide) {
        return std::nullopt;
    }
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

AppIconProvider::AppIconProvider(Lookup lookup, bool looksUpInstalledApps, Clock clock)
    : lookup_(std::move(lookup)), looksUpInstalledApps_(looksUpInstalledApps),
      clock_(std::move(clock)) {}

AppIconProvider& AppIconProvider::shared() {
    static AppIconProvider provider = [] {
        auto bundles = std::make_shared<const DesktopFileBundles>();
        auto themes = std::make_shared<const IconThemes>(
            IconThemes::baseFolders(DesktopFileBundles::processEnvironment()));
        return AppIconProvider(
            [bundles, themes](const std::string& bundleID) {
                return desktopIcon(*bundles, *themes, bundleID);
            },
            looksUpInstalledApps(DesktopFileBundles::processEnvironment()));
    }();
    return provider;
}

bool AppIconProvider::looksUpInstalledApps(const DesktopFileBundles::Environment& env) {
    return !env("FERROW_NO_APP_ICONS");
}

std::optional<QIcon> AppIconProvider::desktopIcon(const DesktopFileBundles& bundles,
                                                  const IconThemes& themes,
                                                  const std::string& bundleID) {
    auto name = bundles.iconOf(bundleID);
    if (!name)
        return std::nullopt;
    return iconNamed(QString::fromStdString(*name), themes);
}

std::optional<QIcon> AppIconProvider::iconNamed(const QString& nameOrPath,
                                                const IconThemes& themes) {
    if (QDir::isAbsolutePath(nameOrPath))
        return pictureFile(nameOrPath);
    // Qt's theme loader opens whatever file it meets, a pipe included: only its theme name counts.
    auto path =
        themes.find(nameOrPath.toStdString(), QIcon::themeName().toStdString(), windowIconSide);
    if (!path)
        return std::nullopt;
    return pictureFile(QString::fromStdString(path->string()));
}

std::optional<QIcon> AppIconProvider::iconOf(const platform::cg::CGImage& picture) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height)
        return std::nullopt;
    const QImage pixels(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                        picture.height, picture.width * 4, QImage::Format_ARGB32);
    // The conversion copies, so the icon does not point into the picture.
    return QIcon(QPixmap::fromImage(pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
}

void AppIconProvider::setWindowIcons(WindowIconLookup lookup) {
    windowIcons_ = std::move(lookup);
}

const QIcon* AppIconProvider::icon(const std::string& bundleID) {
    // The cache has no lock.
    Q_ASSERT(!qApp || QThread::currentThread() == qApp->thread());
    if (!looksUpInstalledApps_)
        return nullptr;
    auto [found, isNew] = icons_.try_emplace(bundleID);
    Entry& entry = found->second;
    if (isNew)
        entry.icon = lookup_(bundleID);
    if (!entry.icon && windowIcons_ && clock_() >= entry.askWindowsAt) {
        if (auto picture = windowIcons_(bundleID, windowIconSide))
            entry.icon = iconOf(*picture);
        entry.askWindowsAt = clock_() + windowIconRetry;
    }
    return entry.icon ? &*entry.icon : nullptr;
}

} // namespace ferrow
