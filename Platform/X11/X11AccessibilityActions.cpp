/*
 * Forwards the acting half of accessibility to X11WindowControl, which does the work and chooses
 * the result. The one decision made here is which attribute may be read.
 */
#include "X11/X11AccessibilityActions.h"

namespace ferrow::platform::x11 {

ax::AXError X11AccessibilityActions::copyAttributeValue(const ax::AXUIElement& element,
                                                        const std::string& attribute,
                                                        cf::Value& value) const {
    // Only the close button is served, as an element for a later action; other names are refused
    // without asking the control.
    if (attribute != ax::names::closeButton)
        return ax::AXError::attributeUnsupported;
    return control_.closeButton(element, value);
}

ax::AXError X11AccessibilityActions::setAttributeValue(const ax::AXUIElement& element,
                                                       const std::string& attribute,
                                                       const cf::Value& value) const {
    return control_.setAttribute(element, attribute, value);
}

// The action name is not checked here, so an unknown one is for the control to answer.
ax::AXError X11AccessibilityActions::performAction(const ax::AXUIElement& element,
                                                   const std::string& action) const {
    return control_.perform(element, action);
}

} // namespace ferrow::platform::x11
