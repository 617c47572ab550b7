/*
 * Supplies the main function and the drawing helpers for view tests. A request made during static
 * initialisation sets a flag; main reads it, starts the X server if wanted, picks the Qt platform,
 * then makes the application and runs the tests. The helpers save pictures of a widget and keep
 * Qt's events running while a test waits.
 */
#include "Tests/Support/ViewTesting.h"

#include "PalemDesign/Environment/Appearance.h"
#include "Tests/Support/XServer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QWidget>
#include <gmock/gmock.h>

#include <iostream>
#include <memory>

namespace ferrow::testing {
namespace {

// A function-local static is initialised on first use, so a request from another file's static
// initialiser cannot come too early.
bool& xServerRequested() {
    static bool requested = false;
    return requested;
}

std::unique_ptr<XServer>& xServer() {
    static std::unique_ptr<XServer> server;
    return server;
}

} // namespace

QString saveScreenshot(QWidget& widget, const QString& name) {
    const QDir directory(QStringLiteral(FERROW_SCREENSHOT_DIR));
    if (!directory.mkpath(QStringLiteral(".")))
        return {};
    widget.ensurePolished();
    const QString path = directory.filePath(name + QStringLiteral(".png"));
    return widget.grab().save(path, "PNG") ? path : QString();
}

bool saveLightAndDark(QWidget& widget, const QString& view, const QString& state,
                      const std::function<void(palem::AppearanceKind)>& prepare) {
    // View `list` with state `empty` gives list-empty-light.png and list-empty-dark.png.
    const QString stem = state.isEmpty() ? view : view + QLatin1Char('-') + state;
    bool saved = true;
    for (const palem::AppearanceKind kind :
         {palem::AppearanceKind::light, palem::AppearanceKind::dark}) {
        palem::Appearance::force(widget, kind);
        if (prepare)
            prepare(kind);
        const QString suffix = kind == palem::AppearanceKind::dark ? QStringLiteral("-dark")
                                                                   : QStringLiteral("-light");
        // The screenshot stands before `&& saved`, so the dark one is still written after the
        // light one failed.
        saved = !saveScreenshot(widget, stem + suffix).isEmpty() && saved;
    }
    return saved;
}

// The result is constant; it lets the macro make this call by initialising a static.
bool requestXServerForViewTests() {
    xServerRequested() = true;
    return true;
}

const XServer* viewTestXServer() {
    return xServer().get();
}

bool runQtUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    // Events are processed before each check, so the condition sees their effects.
    return waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return condition();
        },
        limit);
}

QString toolTipAsShown(const QString& toolTip) {
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    return QTextDocumentFragment::fromHtml(toolTip).toPlainText();
}

} // namespace ferrow::testing

int main(int argc, char** argv) {
    using namespace ferrow::testing;
    ::testing::InitGoogleMock(&argc, argv);
    // Listing the tests (at build time) needs no server.
    if (xServerRequested() && !GTEST_FLAG_GET(list_tests)) {
        // Kept even when it did not start, so tests can find out and skip themselves.
        xServer() = std::make_unique<XServer>();
        if (!xServer()->isRunning())
            std::cerr << "view tests: no X server: " << xServer()->failure() << '\n';
    }
    // Without a server the tests draw offscreen, also when run by hand from a desktop.
    const bool onXServer = xServer() && xServer()->isRunning();
    // Must come before the QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", onXServer ? "xcb" : "offscreen");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
