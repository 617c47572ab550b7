// The shortcut recorder's costs: checking one typed combination against the reserved table and
// the five switchers' shortcuts, and a key press on a recording field until the field has been
// drawn again, offscreen with Qt's event loop as in the application.

#include "Helpers/Palem/PalemKeyLabels.h"
#include "Helpers/Palem/PalemShortcutRecorderModel.h"
#include "Helpers/Palem/PalemShortcutValidator.h"
#include "PalemDesign/Components/PalemKeycap.h"
#include "PalemDesign/Components/PalemShortcutCaptureView.h"
#include "PalemDesign/Components/PalemShortcutRecorder.h"
#include "TextInputSources/TextInputSources.h"
#include "X11/X11KeyboardLayout.h"
#include "bench/OffscreenApplication.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>

namespace {

using palem::PalemShortcut;
using Modifiers = PalemShortcut::Modifiers;
using Clock = std::chrono::steady_clock;

constexpr std::uint16_t tabCode = 48, graveCode = 50;

void installLayout() {
    // The labels and key codes of a US keyboard without a server: the layout's own work on
    // every look-up, as in the application.
    ferrow::platform::textinput::setCurrentKeyboardLayout(
        std::make_shared<ferrow::platform::x11::X11KeyboardLayout>());
}

// The five switchers' shortcuts, as the settings pane asks who owns one.
const std::array<PalemShortcut, 5> switchers{{
    {tabCode, Modifiers::command},
    {graveCode, Modifiers::command},
    {tabCode, Modifiers{Modifiers::command, Modifiers::shift}},
    {graveCode, Modifiers{Modifiers::command, Modifiers::shift}},
    {tabCode, Modifiers::option},
}};

std::optional<std::string> owner(const PalemShortcut& candidate) {
    for (std::size_t index = 0; index < switchers.size(); ++index)
        if (switchers[index] == candidate)
            return "Switcher " + std::to_string(index + 1);
    return std::nullopt;
}

// A free combination walks every reserved row, labels its key and asks about every switcher.
void BM_ShortcutValidate(benchmark::State& state) {
    installLayout();
    const std::unordered_set<PalemShortcut> allowing(switchers.begin(), switchers.begin() + 4);
    const PalemShortcut candidate{12, Modifiers{Modifiers::control, Modifiers::option}};
    const palem::PalemShortcutValidator::KeyLabel label = palem::PalemKeyLabels::label;
    const palem::PalemShortcutValidator::UsedBy usedBy = owner;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            palem::PalemShortcutValidator::problem(candidate, label, usedBy, allowing));
    ferrow::platform::textinput::setCurrentKeyboardLayout(nullptr);
}
BENCHMARK(BM_ShortcutValidate);

void ensureApplication() {
    ferrow::bench::ensureOffscreenApplication("ShortcutBench");
}

// Counts the paints of the field's caps.
class PaintWatch final : public QObject {
public:
    PaintWatch() { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    int caps = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && dynamic_cast<palem::PalemKeycap*>(watched))
            ++caps;
        return false;
    }
};

// Two refused combinations in turn (Alt+W and Alt+Q, reserved): the field stays recording and
// each press changes its caps and note. A figure ends when the caps have been drawn.
void BM_RecorderKeystroke(benchmark::State& state) {
    ensureApplication();
    installLayout();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* recorder = new palem::PalemShortcutRecorder({.label = QStringLiteral("Window switcher"),
                                                       .shortcut = switchers[0],
                                                       .defaultShortcut = switchers[0],
                                                       .usedBy = owner},
                                                      &window);
    column->addWidget(recorder);
    window.show();
    window.activateWindow();
    recorder->capture().press();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    PaintWatch watch;
    struct Key {
        quint32 scanCode;
        int qtKey;
    };
    const std::array<Key, 2> keys{{{25, Qt::Key_W}, {24, Qt::Key_Q}}};
    std::size_t turn = 0;
    bool drawn = true;
    for (auto _ : state) {
        const Key& key = keys[turn++ % keys.size()];
        const int before = watch.caps;
        QKeyEvent press(QEvent::KeyPress, key.qtKey, Qt::AltModifier, key.scanCode, 0, 0);
        QApplication::sendEvent(&recorder->capture(), &press);
        const auto limit = Clock::now() + std::chrono::seconds(2);
        while (watch.caps == before && Clock::now() < limit)
            QCoreApplication::processEvents();
        drawn = drawn && watch.caps != before;
    }
    if (!drawn || !recorder->model().isRecording())
        state.SkipWithError("a key press was not drawn, or the recording ended");
    ferrow::platform::textinput::setCurrentKeyboardLayout(nullptr);
}
BENCHMARK(BM_RecorderKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace
