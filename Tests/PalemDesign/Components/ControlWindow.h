#pragma once

#include "PalemDesign/Environment/Appearance.h"
#include "PalemDesign/Tokens/PalemMetrics.h"
#include "Tests/Support/Backdrop.h"
#include "Tests/Support/ViewTesting.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstdlib>

namespace palem::testing {

// A window's surface around a few controls, 16 px in; forced light unless told, so pixels can be
// compared.
class ControlWindow {
public:
    static constexpr int inset = 16;

    explicit ControlWindow(int width = 320) {
        auto* column = static_cast<QVBoxLayout*>(window_.layout());
        column->setContentsMargins(inset, inset, inset, inset);
        column->setSpacing(Spacing::space8);
        Appearance::force(window_, AppearanceKind::light);
        window_.resize(width, 10);
    }

    template <typename Control> Control* add(Control* control) {
        static_cast<QVBoxLayout*>(window_.layout())->addWidget(control);
        return control;
    }
    QWidget& widget() { return window_; }

    void show() {
        window_.resize(window_.width(), window_.sizeHint().height());
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }
    void force(AppearanceKind kind) { Appearance::force(window_, kind); }

    // The window as drawn now, and one pixel of it at a point of a child.
    QImage image() { return window_.grab().toImage(); }
    QColor pixel(const QWidget& child, QPointF point) {
        return image().pixelColor(child.mapTo(&window_, point.toPoint()));
    }

    void save(const QString& view, const QString& state) {
        EXPECT_TRUE(ferrow::testing::saveLightAndDark(
            window_, view, state, [](AppearanceKind) { QApplication::processEvents(); }));
        force(AppearanceKind::light);
    }

private:
    ferrow::testing::Backdrop window_;
};

// Two colours within a step of rounding of each other.
inline bool near(const QColor& a, const QColor& b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace palem::testing
