#pragma once

#include "Accessibility/Accessibility.h"
#include "X11/X11Clients.h"
#include "X11/X11WindowControl.h"

#include <string>

namespace ferrow::platform::x11 {

// What the X11 accessibility does to windows and apps rather than reads: setting attributes,
// performing actions, and the attributes that only serve them (a window's close button ...).
// Elements are (pid, window id), an application's has window id 0.
class X11AccessibilityActions {
public:
    explicit X11AccessibilityActions(X11Clients& clients) : control_(clients) {}
    X11AccessibilityActions(const X11AccessibilityActions&) = delete;
    X11AccessibilityActions& operator=(const X11AccessibilityActions&) = delete;

    // An attribute the reading half does not know.
    ax::AXError copyAttributeValue(const ax::AXUIElement& element, const std::string& attribute,
                                   cf::Value& value) const;
    ax::AXError setAttributeValue(const ax::AXUIElement& element, const std::string& attribute,
                                  const cf::Value& value) const;
    ax::AXError performAction(const ax::AXUIElement& element, const std::string& action) const;

    // The requests behind them, which the workspace and the private functions share.
    X11WindowControl& control() const { return control_; }

private:
    mutable X11WindowControl control_;
};

} // namespace ferrow::platform::x11
