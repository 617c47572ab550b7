#include "Views/Switcher/SwitcherController.h"

#include "Engine/Switcher/SwitcherViewModel.h"
#include "Foundation/MainQueue.h"
#include "Store/SettingsStore.h"
#include "Views/Switcher/SwitcherPanel.h"
#include "Views/Switcher/SwitcherView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLayout>
#include <QObject>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ferrow {
namespace {

namespace sp = SwitcherPositioner;

Rect rectOf(const QRect& rect) {
    return {double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

// Shown without activation; the window manager maps it above the others of its layer.
void orderFront(SwitcherPanel& panel) {
    panel.show();
}

// The content refreshes on its own turn, which may come after this one: measured before it,
// the first show after a launch would map at the size of the idle content, off centre.
void bringUpToDate(const SwitcherPanel& panel) {
    if (auto* view = qobject_cast<SwitcherView*>(panel.content()))
        view->applyPendingRefresh();
}

// Keeps a top edge, as far as the visible frame allows: the panel grows and shrinks downwards.
sp::Point keepingTop(sp::Point centred, double top, sp::Size size, const Rect& visibleFrame) {
    const double bottomMost = visibleFrame.maxY() - size.height;
    return {centred.x, std::max(std::min(top, bottomMost), visibleFrame.minY())};
}

} // namespace

SwitcherController::SwitcherController(Dependencies dependencies)
    : model_(dependencies.model), session_(dependencies.model.session()),
      mainQueue_(dependencies.mainQueue), makeContent_(std::move(dependencies.makeContent)),
      tracksPointer_(dependencies.tracksPointer),
      mouseLocation_(std::move(dependencies.mouseLocation)),
      screens_(std::move(dependencies.screens)), panel_(makePanel()) {
    panel_->onResignKey = [weak = std::weak_ptr(token_)] {
        if (auto self = weak.lock())
            (*self)->session_.panelLostKey();
    };
    // The content refreshes on its own turn, which may come after the placement: a size it
    // settles on later places the panel again.
    panel_->onLayoutRequest = [weak = std::weak_ptr(token_)] {
        auto self = weak.lock();
        if (!self)
            return;
        auto& controller = **self;
        if (controller.panel_->isVisible() &&
            controller.panel_->sizeHint().expandedTo(controller.panel_->minimumSizeHint()) !=
                controller.panel_->size())
            controller.place();
    };
    sessionWatch_ = session_.objectWillChange.sink([this] { scheduleRefresh(); });
    watchScreens();
    // A new controller starts in step with the session.
    apply(session_.state());
}

SwitcherController::~SwitcherController() = default;

sp::Point SwitcherController::cursorLocation() {
    const QPoint point = QCursor::pos();
    return {double(point.x()), double(point.y())};
}

std::vector<sp::Screen> SwitcherController::systemScreens() {
    std::vector<sp::Screen> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        screens.push_back({rectOf(primary->geometry()), rectOf(primary->availableGeometry())});
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            screens.push_back({rectOf(screen->geometry()), rectOf(screen->availableGeometry())});
    return screens;
}

void SwitcherController::watchScreens() {
    screenWatch_ = std::make_unique<QObject>();
    QObject* context = screenWatch_.get();
    const auto watch = [this, context](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, context, [this] { scheduleRefresh(); });
        QObject::connect(screen, &QScreen::availableGeometryChanged, context,
                         [this] { scheduleRefresh(); });
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, context, [this, watch](QScreen* s) {
        watch(s);
        scheduleRefresh();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, context,
                     [this] { scheduleRefresh(); });
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, context,
                     [this] { scheduleRefresh(); });
}

// Any number of announcements in one turn come to one refresh in the next.
void SwitcherController::scheduleRefresh() {
    if (refreshPending_)
        return;
    refreshPending_ = true;
    mainQueue_.post([weak = std::weak_ptr(token_)] {
        if (auto self = weak.lock())
            (*self)->refresh();
    });
}

void SwitcherController::refresh() {
    refreshPending_ = false;
    const State state = session_.state();
    if (state != handled_)
        apply(state);
    else if (panel_->isVisible())
        place();
}

void SwitcherController::apply(State state) {
    handled_ = state;
    switch (state) {
    case State::idle:
    case State::armed:
        hide();
        break;
    case State::showing:
        show();
        break;
    case State::sticky:
        show();
        panel_->setAllowsKey(true);
        panel_->makeKey();
        installKeyMonitor();
        break;
    }
}

void SwitcherController::show() {
    place();
    if (!panel_->isVisible()) {
        model_.setPointerAtShow(tracksPointer_ ? std::optional(mouseLocation_()) : std::nullopt);
        orderFront(*panel_);
        model_.loadThumbnails();
    }
    for (const auto& mirror : mirrors_)
        orderFront(*mirror);
}

void SwitcherController::hide() {
    removeKeyMonitor();
    panel_->setAllowsKey(false);
    for (const auto& mirror : mirrors_)
        mirror->hide();
    if (panel_->isVisible()) {
        panel_->hide();
        model_.panelDidHide();
    }
}

void SwitcherController::place() {
    const std::vector<sp::Screen> screens = screens_();
    const std::vector<int> chosen =
        sp::displays(model_.settings().current().panelDisplay, mouseLocation_(), screens);
    if (chosen.empty())
        return;
    std::vector<sp::Screen> on;
    for (int index : chosen)
        on.push_back(screens[index]);
    const sp::Size limits = sp::limits(on);
    model_.setMaxSize(limits.width, limits.height);

    // One measurement serves every panel.
    bringUpToDate(*panel_);
    panel_->layout()->activate();
    const QSize size = panel_->sizeHint().expandedTo(panel_->minimumSizeHint());
    const sp::Size measured{double(size.width()), double(size.height())};
    // While the user types into the sticky panel its field stays where it is.
    const bool keepsTop = session_.state() == State::sticky;
    const auto put = [&](SwitcherPanel& panel, const sp::Screen& screen) {
        sp::Point origin = sp::origin(measured, screen.visibleFrame);
        if (keepsTop && panel.isVisible())
            origin = keepingTop(origin, panel.y(), measured, screen.visibleFrame);
        const QRect frame(QPoint(int(std::lround(origin.x)), int(std::lround(origin.y))), size);
        if (panel.geometry() != frame)
            panel.setGeometry(frame);
    };
    put(*panel_, on.front());
    matchMirrors(on.size() - 1);
    for (std::size_t i = 0; i < mirrors_.size(); ++i) {
        put(*mirrors_[i], on[i + 1]);
        // A display that came while the panel shows gets its mirror at once.
        if (panel_->isVisible() && !mirrors_[i]->isVisible())
            orderFront(*mirrors_[i]);
    }
}

// Reuses the mirrors there are: only the difference is made or dropped.
void SwitcherController::matchMirrors(std::size_t count) {
    while (mirrors_.size() > count) {
        mirrors_.back()->hide();
        mirrors_.pop_back();
    }
    while (mirrors_.size() < count)
        mirrors_.push_back(makePanel());
}

std::unique_ptr<SwitcherPanel> SwitcherController::makePanel() {
    auto panel = std::make_unique<SwitcherPanel>();
    panel->setContent(makeContent_(model_));
    return panel;
}

void SwitcherController::installKeyMonitor() {
    if (panel_->hasKeyHandler())
        return;
    panel_->setKeyHandler([weak = std::weak_ptr(token_)](const KeyStroke& stroke) {
        auto self = weak.lock();
        return self && (*self)->session_.stickyKey(stroke);
    });
}

void SwitcherController::removeKeyMonitor() {
    panel_->setKeyHandler({});
}

} // namespace ferrow
