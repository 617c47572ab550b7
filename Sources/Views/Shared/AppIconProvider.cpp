#include "Views/Shared/AppIconProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QThread>

#include <memory>
#include <utility>

namespace ferrow {

namespace {

using platform::bundles::DesktopFileBundles;

// A file that is missing or no picture still makes a non-null icon; only drawing tells.
std::optional<QIcon> drawable(QIcon icon) {
    if (icon.isNull() || icon.pixmap(QSize(32, 32)).isNull())
        return std::nullopt;
    return icon;
}

// Where freedesktop icon lookup falls back for names that no theme has.
constexpr const char* pixmapsFolder = "/usr/share/pixmaps";

} // namespace

AppIconProvider::AppIconProvider(Lookup lookup, bool looksUpInstalledApps)
    : lookup_(std::move(lookup)), looksUpInstalledApps_(looksUpInstalledApps) {}

AppIconProvider& AppIconProvider::shared() {
    static AppIconProvider provider = [] {
        auto bundles = std::make_shared<const DesktopFileBundles>();
        return AppIconProvider(
            [bundles](const std::string& bundleID) { return desktopIcon(*bundles, bundleID); },
            looksUpInstalledApps(DesktopFileBundles::processEnvironment()));
    }();
    return provider;
}

bool AppIconProvider::looksUpInstalledApps(const DesktopFileBundles::Environment& env) {
    return !env("FERROW_NO_APP_ICONS");
}

std::optional<QIcon> AppIconProvider::desktopIcon(const DesktopFileBundles& bundles,
                                                  const std::string& bundleID) {
    auto name = bundles.iconOf(bundleID);
    if (!name)
        return std::nullopt;
    return iconNamed(QString::fromStdString(*name));
}

std::optional<QIcon> AppIconProvider::iconNamed(const QString& nameOrPath) {
    if (QDir::isAbsolutePath(nameOrPath))
        return drawable(QIcon(nameOrPath));
    if (nameOrPath.contains(QLatin1Char('/')))
        return std::nullopt;
    if (auto themed = drawable(QIcon::fromTheme(nameOrPath)))
        return themed;
    for (const char* extension : {".png", ".svg", ".xpm"}) {
        const QString path =
            QDir(QLatin1String(pixmapsFolder)).filePath(nameOrPath + QLatin1String(extension));
        if (QFileInfo::exists(path))
            return drawable(QIcon(path));
    }
    return std::nullopt;
}

const QIcon* AppIconProvider::icon(const std::string& bundleID) {
    // The cache has no lock.
    Q_ASSERT(!qApp || QThread::currentThread() == qApp->thread());
    if (!looksUpInstalledApps_)
        return nullptr;
    auto found = icons_.find(bundleID);
    if (found == icons_.end())
        found = icons_.emplace(bundleID, lookup_(bundleID)).first;
    return found->second ? &*found->second : nullptr;
}

} // namespace ferrow
