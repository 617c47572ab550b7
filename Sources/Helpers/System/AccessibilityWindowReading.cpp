/*
 * Reads an application's windows through Accessibility and gives each a window number, the key the
 * rest of the program uses. Requests to an application start in answer, which skips those marked
 * unresponsive; the elements found are filtered by isWindow, numbered, and passed to read, which
 * records them in the shared store. Later calls for a title or a focused window lean on that
 * store. Numbers come from a private call when it is available, otherwise windows matches frames
 * against the window server's list.
 */
#include "Helpers/System/AccessibilityWindowReading.h"

#include "Helpers/System/ValueReading.h"

#include <cmath>

namespace ferrow {

namespace ax = platform::ax;
namespace cf = platform::cf;
namespace cg = platform::cg;

namespace {

using valuereading::integer;

// An attribute's value, or nothing when it cannot be read.
std::optional<cf::Value> attribute(const ax::Accessibility& accessibility,
                                   const ax::AXUIElement& element, const char* name) {
    cf::Value value;
    // Any error counts as no value, so callers treat a refused attribute and a missing one alike.
    if (accessibility.copyAttributeValue(element, name, value) != ax::AXError::success)
        return std::nullopt;
    return value;
}

// An absent value or one that is not a list gives an empty vector, so callers can loop without a
// check.
std::vector<ax::AXUIElement> elements(const std::optional<cf::Value>& value) {
    auto list = valuereading::listOf(value ? &*value : nullptr, [](const cf::Value& entry) {
        auto element = entry.as<ax::AXUIElement>();
        return element ? std::optional(*element) : std::nullopt;
    });
    return list.value_or(std::vector<ax::AXUIElement>{});
}

// The two frames come from different sources, so they are compared with a tolerance. It is strict
// and applies to each number by itself: 100 and 100.5 match, 100 and 101 do not.
bool within1Point(const Rect& a, const cf::Rect& b) {
    return std::abs(a.x - b.origin.x) < 1 && std::abs(a.y - b.origin.y) < 1 &&
           std::abs(a.width - b.size.width) < 1 && std::abs(a.height - b.size.height) < 1;
}

// Writes the lowest byte first whatever the machine's own byte order: 258 in four bytes becomes 2,
// 1, 0, 0.
void putLittleEndian(platform::Bytes& bytes, std::uint64_t value, int size) {
    for (int index = 0; index < size; ++index)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * index)));
}

} // namespace

AccessibilityWindowReading::AccessibilityWindowReading(
    ax::Accessibility& accessibility, cg::WindowServer& windowServer, const PrivateAPI& privateAPI,
    std::shared_ptr<AXElementStore> store, std::shared_ptr<UnresponsiveApps> unresponsive,
    ProcessID ownPID)
    : accessibility_(accessibility), windowServer_(windowServer), privateAPI_(privateAPI),
      store_(std::move(store)), unresponsive_(std::move(unresponsive)), ownPID_(ownPID) {}

// Builds a fixed layout of 20 bytes: process id in 4, zero in 4, a constant in 4, element number
// in 8. The field order and widths must stay as they are, because the receiver gets nothing but
// the bytes.
platform::Bytes AccessibilityWindowReading::remoteToken(ProcessID pid,
                                                        std::uint64_t elementNumber) {
    platform::Bytes token;
    token.reserve(20);
    putLittleEndian(token, static_cast<std::uint32_t>(pid), 4);
    putLittleEndian(token, 0, 4);
    putLittleEndian(token, 0x636F636F, 4);
    putLittleEndian(token, elementNumber, 8);
    return token;
}

// Position and size are read separately, so if one fails its two fields keep their defaults while
// the other half is still filled in.
Rect AccessibilityWindowReading::frame(const ax::Accessibility& accessibility,
                                       const ax::AXUIElement& element) {
    Rect frame;
    auto position = attribute(accessibility, element, ax::names::position);
    if (auto point = position ? position->as<cf::Point>() : nullptr) {
        frame.x = point->x;
        frame.y = point->y;
    }
    auto size = attribute(accessibility, element, ax::names::size);
    if (auto extent = size ? size->as<cf::Size>() : nullptr) {
        frame.width = extent->width;
        frame.height = extent->height;
    }
    return frame;
}

// Every use of Accessibility goes through here, so the short time-out is set before the first.
const ax::Accessibility& AccessibilityWindowReading::accessibility() {
    // Runs once per object even with several threads calling; the others wait until the time-out
    // is set.
    std::call_once(shortTimeout_, [this] {
        accessibility_.setMessagingTimeout(accessibility_.createSystemWide(), messagingTimeout);
    });
    return accessibility_;
}

// Separates two kinds of nothing: answered false means the application was not or could not be
// asked, answered true without a value means it has nothing to give. windows turns the first into
// none and the second into an empty list.
AccessibilityWindowReading::Answer AccessibilityWindowReading::answer(const char* name,
                                                                      ProcessID pid) {
    // The program does not send Accessibility requests to itself; its own process counts as
    // answered, with no value.
    if (pid == ownPID_)
        return {true, std::nullopt};
    // Checked before any message is sent, so an application already marked does not cost another
    // time-out.
    if (!unresponsive_->mayRead(pid))
        return {false, std::nullopt};
    const auto& ax = accessibility();
    const ax::AXUIElement application = ax.createApplication(pid);
    ax.setMessagingTimeout(application, messagingTimeout);
    cf::Value value;
    switch (ax.copyAttributeValue(application, name, value)) {
    case ax::AXError::success:
        return {true, std::move(value)};
    // These two errors are reported to the shared record, which mayRead consults on later calls.
    // Other errors below still count as an answer, as when an attribute is not supported.
    case ax::AXError::cannotComplete:
    case ax::AXError::apiDisabled:
        unresponsive_->didNotAnswer(pid);
        return {false, std::nullopt};
    default:
        return {true, std::nullopt};
    }
}

// Only standard windows and dialogs pass. An element whose subrole cannot be read is dropped too.
bool AccessibilityWindowReading::isWindow(const ax::AXUIElement& element) {
    auto subrole = attribute(accessibility(), element, ax::names::subrole);
    auto text = subrole ? cf::stringValue(*subrole) : nullptr;
    return text && (*text == ax::names::standardWindow || *text == ax::names::dialog);
}

std::optional<WindowNumber>
AccessibilityWindowReading::numberFromWindowID(const ax::AXUIElement& element) const {
    std::uint32_t number = 0;
    const auto& windowID = privateAPI_.windowID();
    // The call may be absent, may fail, or may succeed and leave zero; each case means no number.
    if (!windowID || (*windowID)(element, &number) != ax::AXError::success || number == 0)
        return std::nullopt;
    return number;
}

// Finds the number by elimination: an entry must belong to the process, lie on layer 0, be
// unclaimed and have nearly the same frame. The first such entry in list order wins.
std::optional<WindowNumber>
AccessibilityWindowReading::matchInWindowList(const ax::AXUIElement& element, ProcessID pid,
                                              const Taken& taken, const cf::Value& windowList) {
    auto list = cf::arrayValue(windowList);
    if (!list)
        return std::nullopt;
    const Rect wanted = frame(accessibility(), element);
    for (const auto& entry : *list) {
        auto owner = integer<ProcessID>(cf::lookup(entry, cg::kCGWindowOwnerPID));
        auto layer = cf::lookup(entry, cg::kCGWindowLayer);
        auto number = integer<WindowNumber>(cf::lookup(entry, cg::kCGWindowNumber));
        auto bounds = cf::lookup(entry, cg::kCGWindowBounds);
        // The taken numbers keep two windows with the same frame apart: the first element claims
        // the first entry, the second moves on to the next one. Without them both would get the
        // same number.
        if (!owner || *owner != pid || !layer || cf::integerValue(*layer) != 0 || !number ||
            taken.contains(*number) || !bounds)
            continue;
        auto rect = cg::rectFromDictionary(*bounds);
        if (rect && within1Point(wanted, *rect))
            return number;
    }
    return std::nullopt;
}

// Stores the element before reading its attributes, so a new window's handler runs, on this
// thread, before the title and frame are known.
ReadWindow AccessibilityWindowReading::read(const ax::AXUIElement& element, WindowNumber window,
                                            ProcessID pid) {
    store_->store(element, window, pid);
    const auto& ax = accessibility();
    // An unreadable flag counts as false.
    auto flag = [&](const char* name) {
        auto value = attribute(ax, element, name);
        return value && cf::booleanValue(*value).value_or(false);
    };
    ReadWindow result;
    result.id = window;
    auto title = attribute(ax, element, ax::names::title);
    if (auto text = title ? cf::stringValue(*title) : nullptr)
        result.title = *text;
    result.isMinimized = flag(ax::names::minimized);
    result.isFullScreen = flag(ax::names::fullScreen);
    result.frame = frame(ax, element);
    return result;
}

std::optional<std::vector<ReadWindow>> AccessibilityWindowReading::windows(ProcessID pid) {
    Answer listed = answer(ax::names::windows, pid);
    // None tells the caller that the windows are unknown, which differs from an empty list.
    if (!listed.answered)
        return std::nullopt;
    // Decides the method for the whole call: when the private call exists, an element it cannot
    // number is left out, not matched by frame.
    const bool hasWindowID = privateAPI_.windowID().has_value();
    // Fetched once, and only when an element has to be matched.
    std::optional<std::optional<cf::Value>> windowList;
    Taken taken;
    std::vector<ReadWindow> result;
    for (const auto& element : elements(listed.value)) {
        if (!isWindow(element))
            continue;
        std::optional<WindowNumber> number;
        if (hasWindowID) {
            number = numberFromWindowID(element);
        } else {
            // The outer optional records that the list was asked for, the inner one whether it
            // came. A failed copy is therefore not repeated for each further element.
            if (!windowList)
                windowList = windowServer_.copyWindowInfo(cg::kCGWindowListExcludeDesktopElements,
                                                          cg::kCGNullWindowID);
            if (*windowList)
                number = matchInWindowList(element, pid, taken, **windowList);
        }
        if (!number)
            continue;
        // Must follow each match at once, since the next element's match reads this set.
        taken.insert(*number);
        result.push_back(read(element, *number, pid));
    }
    return result;
}

// Finds windows that the application's own list leaves out by trying element numbers one after
// another. Each number goes into a token, and what comes back is kept only if it is a window with
// a number not yet seen.
std::vector<ReadWindow> AccessibilityWindowReading::windowsOnOtherSpaces(ProcessID pid) {
    const auto& elementWithRemoteToken = privateAPI_.elementWithRemoteToken();
    // Without window numbers nothing found through a token could be listed.
    if (!elementWithRemoteToken || !privateAPI_.windowID())
        return {};
    Taken seen;
    // Collects what the ordinary list already gives, without the isWindow filter, so that only
    // additional windows are returned.
    for (const auto& element : elements(answer(ax::names::windows, pid).value))
        if (auto number = numberFromWindowID(element))
            seen.insert(*number);
    std::vector<ReadWindow> result;
    // Most of the cost lies here: up to remoteElementCount tokens are tried, and each element
    // obtained can cost several messages.
    for (std::uint64_t elementNumber = 0; elementNumber < remoteElementCount; ++elementNumber) {
        auto element = (*elementWithRemoteToken)(remoteToken(pid, elementNumber));
        if (!element)
            continue;
        // Set on each element before isWindow sends it the first message.
        accessibility().setMessagingTimeout(*element, messagingTimeout);
        if (!isWindow(*element))
            continue;
        auto number = numberFromWindowID(*element);
        // A failed insert means the window was in the ordinary list or was reached through an
        // earlier element number.
        if (!number || !seen.insert(*number).second)
            continue;
        result.push_back(read(*element, *number, pid));
    }
    return result;
}

// Works only for windows that have been stored. The title is read afresh each time, and this path
// does not go through answer.
std::optional<std::string> AccessibilityWindowReading::title(WindowNumber window) {
    auto element = store_->element(window);
    if (!element)
        return std::nullopt;
    auto value = attribute(accessibility(), *element, ax::names::title);
    auto text = value ? cf::stringValue(*value) : nullptr;
    if (!text)
        return std::nullopt;
    return *text;
}

std::optional<WindowNumber> AccessibilityWindowReading::focusedWindow(ProcessID pid) {
    Answer focused = answer(ax::names::focusedWindow, pid);
    auto element = focused.value ? focused.value->as<ax::AXUIElement>() : nullptr;
    if (!element)
        return std::nullopt;
    // The private number is preferred; without it the element is looked up in the store, which
    // succeeds only if an equal element was stored before.
    if (auto number = numberFromWindowID(*element))
        return number;
    return store_->window(*element);
}

void AccessibilityWindowReading::forget(WindowNumber window) {
    // A later read of the same window stores it again and counts it as new.
    store_->remove(window);
}

} // namespace ferrow
