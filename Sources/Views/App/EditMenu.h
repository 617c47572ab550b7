#pragma once

#include <memory>

class QMenuBar;
class QWidget;

namespace ferrow {

// The application's main menu: an empty application slot and Edit. Its entries go to whichever
// control has the focus, so text fields in Ferrow's windows answer the usual editing keys.
class EditMenu {
public:
    static std::unique_ptr<QMenuBar> editMenuBar();
    // Gives a window the Edit entries' shortcuts; Ferrow's windows show no menu bar of their own.
    static void install(QWidget& window);
};

} // namespace ferrow
