#pragma once

#include "PalemDesign/Environment/AppearanceKind.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <chrono>
#include <functional>
#include <ostream>

class QWidget;

namespace ferrow::testing {

class XServer;

// View test programs link this file's main: it makes the one QApplication of the program
// (offscreen unless the program asks for an X server below) and runs the tests.

// Writes the widget as it is drawn now to <build>/screenshots/<name>.png; answers the file's
// path, or an empty string when it could not be written.
QString saveScreenshot(QWidget& widget, const QString& name);
// Writes the widget once in each appearance, as <view>-<state>-light.png and <view>-<state>-
// dark.png (<view>-light|dark without a state): forces the appearance on the widget, then lets
// `prepare` do what the test needs before it is drawn (a layout pass, a pending refresh).
// Answers whether both were written; the widget stays in dark.
bool saveLightAndDark(QWidget& widget, const QString& view, const QString& state = {},
                      const std::function<void(palem::AppearanceKind)>& prepare = {});

// Asks main for a private X server (Xvfb with openbox) and the xcb platform before the
// application is made. Place FERROW_VIEW_TESTS_NEED_X_SERVER() once at namespace scope.
bool requestXServerForViewTests();
// The server, when one was asked for; tests skip themselves when it is not running.
const XServer* viewTestXServer();

// Runs Qt's loop while polling the condition on the real clock, as the application's loop would
// run while the server and the window manager answer; answers whether it held in time.
bool runQtUntil(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::seconds(5));

// The characters a tooltip with this text shows: Qt reads text that looks like rich text as HTML.
QString toolTipAsShown(const QString& toolTip);

} // namespace ferrow::testing

#define FERROW_VIEW_TESTS_NEED_X_SERVER()                                                          \
    [[maybe_unused]] static const bool ferrowViewTestsNeedXServer =                                \
        ::ferrow::testing::requestXServerForViewTests()

// Readable values in test failures; QString and the geometry types live in the global namespace.
inline std::ostream& operator<<(std::ostream& out, const QString& text) {
    return out << '"' << text.toStdString() << '"';
}
inline std::ostream& operator<<(std::ostream& out, const QColor& color) {
    return out << color.name(QColor::HexArgb).toStdString();
}
inline std::ostream& operator<<(std::ostream& out, const QPoint& point) {
    return out << '(' << point.x() << ", " << point.y() << ')';
}
inline std::ostream& operator<<(std::ostream& out, const QPointF& point) {
    return out << '(' << point.x() << ", " << point.y() << ')';
}
inline std::ostream& operator<<(std::ostream& out, const QSize& size) {
    return out << size.width() << " x " << size.height();
}
inline std::ostream& operator<<(std::ostream& out, const QRect& rect) {
    return out << rect.topLeft() << ' ' << rect.size();
}
