#pragma once

#include "Bundles/DesktopFileBundles.h"
#include "Bundles/IconThemes.h"
#include "ScreenCapture/Image.h"

#include <QIcon>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace ferrow {

// The process-wide cache of application icons by bundle identifier. Main thread only. An app's
// icon is its desktop file's, else the one its windows carry, else none (the letter tile). The
// desktop file costs one lookup in the life of the process, misses included; an app whose
// windows had no icon either is asked again after `windowIconRetry`, since it may not have been
// running or may not have set it yet. The cache never shrinks, as a desktop has a bounded set of
// apps.
class AppIconProvider {
public:
    using Lookup = std::function<std::optional<QIcon>(const std::string& bundleID)>;
    // The picture the windows of the running app carry, the one nearest `wantedSide` pixels.
    using WindowIconLookup = std::function<std::optional<platform::cg::CGImage>(
        const std::string& bundleID, int wantedSide)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    AppIconProvider(Lookup lookup, bool looksUpInstalledApps,
                    Clock clock = &std::chrono::steady_clock::now);

    // Made on first use: looks icons up through the installed desktop entries, unless the
    // process environment holds FERROW_NO_APP_ICONS.
    static AppIconProvider& shared();

    // False when the environment holds FERROW_NO_APP_ICONS, whatever its value.
    static bool looksUpInstalledApps(const platform::bundles::DesktopFileBundles::Environment& env);
    // The icon named by the desktop entry of `bundleID`.
    static std::optional<QIcon> desktopIcon(const platform::bundles::DesktopFileBundles& bundles,
                                            const platform::bundles::IconThemes& themes,
                                            const std::string& bundleID);
    // A theme icon name (looked up in Qt's current theme, at `windowIconSide`) or an absolute
    // file path, as desktop entries give them; nothing unless it gives a picture. Files are read
    // only when they are regular files of sane size.
    static std::optional<QIcon> iconNamed(const QString& nameOrPath,
                                          const platform::bundles::IconThemes& themes);
    // Nothing when the pixels do not fill the picture's size.
    static std::optional<QIcon> iconOf(const platform::cg::CGImage& picture);

    // Where icons come from when the desktop file gives none; empty for nowhere.
    void setWindowIcons(WindowIconLookup lookup);

    // The icon, or null when the app has none (or lookups are off).
    const QIcon* icon(const std::string& bundleID);

    // The largest an icon is drawn: 56 points at twice the pixels.
    static constexpr int windowIconSide = 128;
    static constexpr std::chrono::seconds windowIconRetry{5};

private:
    struct Entry {
        std::optional<QIcon> icon;
        std::chrono::steady_clock::time_point askWindowsAt{};
    };

    Lookup lookup_;
    bool looksUpInstalledApps_;
    Clock clock_;
    WindowIconLookup windowIcons_;
    std::unordered_map<std::string, Entry> icons_;
};

} // namespace ferrow
