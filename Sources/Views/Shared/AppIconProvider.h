#pragma once

#include "Bundles/DesktopFileBundles.h"

#include <QIcon>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace ferrow {

// The process-wide cache of application icons by bundle identifier. Main thread only. Each
// identifier costs one lookup in the life of the process, misses included; the cache never
// shrinks, as a desktop has a bounded set of apps.
class AppIconProvider {
public:
    using Lookup = std::function<std::optional<QIcon>(const std::string& bundleID)>;

    AppIconProvider(Lookup lookup, bool looksUpInstalledApps);

    // Made on first use: looks icons up through the installed desktop entries, unless the
    // process environment holds FERROW_NO_APP_ICONS.
    static AppIconProvider& shared();

    // False when the environment holds FERROW_NO_APP_ICONS, whatever its value.
    static bool looksUpInstalledApps(const platform::bundles::DesktopFileBundles::Environment& env);
    // The icon named by the desktop entry of `bundleID`.
    static std::optional<QIcon> desktopIcon(const platform::bundles::DesktopFileBundles& bundles,
                                            const std::string& bundleID);
    // A theme icon name or an absolute file path, as desktop entries give them; nothing unless
    // it gives a picture.
    static std::optional<QIcon> iconNamed(const QString& nameOrPath);

    // The icon, or null when the app has none (or lookups are off).
    const QIcon* icon(const std::string& bundleID);

private:
    Lookup lookup_;
    bool looksUpInstalledApps_;
    std::unordered_map<std::string, std::optional<QIcon>> icons_;
};

} // namespace ferrow
