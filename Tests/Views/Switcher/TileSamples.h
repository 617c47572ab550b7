#pragma once

#include "Models/SwitcherLayout.h"
#include "Tests/Support/Backdrop.h"
#include "Tests/Support/ViewModelHarness.h"
#include "Tests/Support/ViewTesting.h"

#include <QApplication>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ferrow::testing {

inline SwitcherItem tileItem(SwitcherTarget target, Lane lane, AppRef app, std::string title) {
    SwitcherItem item;
    item.target = std::move(target);
    item.lane = lane;
    item.app = std::move(app);
    item.title = std::move(title);
    return item;
}

// Three lanes with every kind of decoration: a pinned lane whose window is also minimised and
// placed, a likely-next lane with reasons, and a recent lane with a minimised window, a window
// on another desktop, a tab and a windowless app.
inline SwitcherLayout decoratedLayout() {
    auto pinned =
        tileItem(WindowTarget{11}, Lane::pinned, {"com.example.notes", "Notes"}, "Shopping list");
    pinned.isPinned = true;
    pinned.isMinimized = true;
    pinned.placeLabel = "Desktop 2";
    auto usually = tileItem(WindowTarget{12}, Lane::likelyNext, {"com.example.mail", "Mail"},
                            "Inbox \u2013 3 unread");
    usually.reason = SuggestionReason::usuallyNext;
    auto hour =
        tileItem(WindowTarget{13}, Lane::likelyNext, {"com.example.chat", "Chat"}, "Team standup");
    hour.reason = SuggestionReason::oftenAtThisHour;
    auto minimised =
        tileItem(WindowTarget{14}, Lane::recent, {"com.example.editor", "Editor"}, "main.cpp");
    minimised.isMinimized = true;
    auto placed =
        tileItem(WindowTarget{15}, Lane::recent, {"com.example.term", "Terminal"}, "~/work");
    placed.placeLabel = "Desktop 3";
    auto tab = tileItem(TabTarget{{"com.example.browser", "t1"}}, Lane::recent,
                        {"com.example.browser", "Browser"}, "Release notes");
    tab.host = "docs.example.org";
    auto app = tileItem(AppTarget{404}, Lane::recent, {"com.example.music", "Music"}, "");

    SwitcherLayout layout;
    layout.fromApp = AppRef{"com.example.mail", "Mail"};
    layout.sections = {
        {Lane::pinned, "Pinned", {pinned}},
        {Lane::likelyNext, "Likely next", {usually, hour}},
        {Lane::recent, "Recent", {minimised, placed, tab, app}},
    };
    return layout;
}

// The descendants of a given class. The switcher's widgets declare no meta-object of their own,
// so findChildren would answer every widget.
template <typename T> std::vector<T*> descendants(const QObject& root) {
    std::vector<T*> found;
    for (QObject* child : root.findChildren<QObject*>())
        if (auto* match = dynamic_cast<T*>(child))
            found.push_back(match);
    return found;
}

// Answers the thumbnail store's captures one after the other, as the provider would: the given
// picture for a listed window, and for every other window a one-pixel picture, or nothing at all
// when `othersGetNone`.
inline void answerCaptures(ViewModelHarness& vm,
                           const std::map<WindowNumber, platform::cg::CGImage>& images,
                           bool othersGetNone = false) {
    vm.model->loadThumbnails();
    while (vm.provider.answered < vm.provider.requests.size()) {
        auto& request = vm.provider.requests[vm.provider.answered++];
        const auto found = images.find(request.window);
        if (found != images.end())
            request.completion(std::make_shared<const platform::cg::CGImage>(found->second));
        else
            request.completion(othersGetNone ? nullptr : picture(request.window));
        runUntilIdle(vm.h.queue);
    }
}

inline platform::cg::CGImage filledImage(int width, int height, std::uint32_t colour) {
    return {width, height,
            std::vector<std::uint32_t>(
                static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour)};
}

// A window behind a widget at its own size, painted with the palette's window colour, for
// screenshots.
inline std::unique_ptr<QWidget> backdrop(QWidget* content) {
    auto window = std::make_unique<Backdrop>();
    content->setParent(window.get());
    content->move(0, 0);
    content->show();
    window->resize(content->sizeHint().expandedTo(content->size()));
    return window;
}

} // namespace ferrow::testing
