#pragma once

// What the end-to-end tests do on a private X server through its command-line tools: run a
// command quietly, read and set the active window, and photograph the whole screen.
#include "Tests/Support/ViewTesting.h"
#include "Tests/Support/XServer.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>

namespace ferrow::testing {

class XDesktopTools {
public:
    explicit XDesktopTools(const XServer& server) : server_(server) {}

    // A shell command with the server's display, its output discarded; its exit status.
    int run(const std::string& command) const { return server_.run(command + " >/dev/null 2>&1"); }
    static std::string hex(unsigned long window) {
        std::ostringstream text;
        text << "0x" << std::hex << window;
        return text.str();
    }
    std::optional<unsigned long> activeWindow() const {
        auto text = server_.output("xprop -root _NET_ACTIVE_WINDOW");
        auto at = text.find("0x");
        if (at == std::string::npos)
            return std::nullopt;
        return std::stoul(text.substr(at), nullptr, 16);
    }
    // Activates the window and waits until the window manager reports it active.
    bool activate(unsigned long window) const {
        using namespace std::chrono_literals;
        return run("xdotool windowactivate --sync " + hex(window)) == 0 &&
               waitUntil([&] { return activeWindow() == window; }, 5s);
    }
    // The whole screen as it is now, saved as a screenshot.
    static void screenshot(const QString& name) {
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        QLabel label;
        label.setPixmap(QPixmap::fromImage(image));
        label.resize(image.size());
        saveScreenshot(label, name);
    }

private:
    const XServer& server_;
};

} // namespace ferrow::testing
