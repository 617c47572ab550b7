#pragma once

#include <QApplication>

namespace ferrow::bench {

// The one QApplication of a benchmark program that draws with Qt, offscreen and without the
// platform's warnings (the offscreen platform warns on every raise). Never destroyed: Qt's own
// statics may already be gone when exit handlers run.
inline void ensureOffscreenApplication(const char* programName) {
    [[maybe_unused]] static QApplication* application = [programName] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_LOGGING_RULES", "default.warning=false");
        static int argc = 1;
        static char* argv[] = {const_cast<char*>(programName), nullptr};
        return new QApplication(argc, argv);
    }();
}

} // namespace ferrow::bench
