// The General pane offscreen over a real settings store: a figure runs from a click on a switch
// to the new value in the store and the pane's next paint of that switch.
#include "Engine/Settings/GeneralSettingsModel.h"
#include "Foundation/UserDefaults.h"
#include "PalemDesign/Components/PalemToggle.h"
#include "Store/SettingsStore.h"
#include "Views/Settings/GeneralSettingsView.h"
#include "bench/OffscreenApplication.h"

#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {

using namespace ferrow;

// Never fails; nothing to enable.
class StillLoginItem final : public palem::LoginItemManaging {
public:
    // Reports a login item that stays off, and an empty optional for each request, so the model
    // can be built without touching the system's own login items.
    bool isEnabled() const override { return false; }
    std::optional<palem::LoginItemError> setEnabled(bool) override { return std::nullopt; }
};

// Whether a paint reached the watched widget.
class PaintWatch final : public QObject {
public:
    // The filter sits on the whole application, so the QApplication must exist first. Only a
    // reference to the target is kept, so the target must outlive the watch.
    explicit PaintWatch(QWidget& target) : target_(target) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    bool painted = false;

protected:
    // Returning false lets each event travel on, so the watched switch still draws itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == &target_)
            painted = true;
        return false;
    }

private:
    QWidget& target_;
};

// sendEvent delivers before it returns, so both events can live on the stack. The release lists no
// held buttons because the left one is up by then.
void click(QWidget& widget, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, {},
                        {});
    QApplication::sendEvent(&widget, &release);
}

void BM_SettingsToggle(benchmark::State& state) {
    bench::ensureOffscreenApplication("SettingsPaneBench");
    platform::InMemoryUserDefaults defaults;
    SettingsStore settings(defaults);
    StillLoginItem loginItem;
    GeneralSettingsModel model({.settings = settings, .loginItem = loginItem});
    auto window = std::make_unique<QWidget>();
    window->resize(520, 640);
    // The window owns the view and is declared after the model, so both widgets are destroyed
    // before the model and store.
    auto* view = new GeneralSettingsView(model, window.get());
    view->resize(window->size());
    window->show();
    // Handles the events of the first showing here, outside the timed loop.
    QApplication::processEvents();
    auto* toggle =
        view->findChild<palem::PalemToggle*>(QStringLiteral("settings.general.showMenuBarIcon"));
    if (!toggle) {
        state.SkipWithError("no menu-bar icon switch");
        return;
    }
    const QPoint at = toggle->switchRect().center().toPoint();
    PaintWatch watch(*toggle);

    for (auto _ : state) {
        // Read before the click: a stored false makes true the expected value, and the next pass
        // expects false again.
        const bool expected = !settings.snapshot()->showMenuBarIcon;
        // Cleared before the click, or an earlier paint would end the wait at once.
        watch.painted = false;
        click(*toggle, at);
        while (!watch.painted)
            QApplication::processEvents();
        if (settings.snapshot()->showMenuBarIcon != expected) {
            state.SkipWithError("the click did not reach the store");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettingsToggle)->Unit(benchmark::kMillisecond);

} // namespace
