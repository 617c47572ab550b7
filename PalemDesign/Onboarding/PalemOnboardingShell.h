#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;
class QVariantAnimation;

namespace palem {

class PalemOnboardingStepDots;

enum class PalemOnboardingDirection { forward, back };

// A multi-step first-run flow in a fixed 540 x 500 area: one step's content at a time, slid in
// from the side it is travelled to, over a bar with "Back", one dot per step and "Continue",
// which on the last step reads "Get Started" and finishes the flow. It knows nothing of what
// the steps hold: each step's content is built afresh when the step comes on screen.
class PalemOnboardingShell final : public QWidget {
    Q_OBJECT

public:
    static constexpr int shellWidth = 540;
    static constexpr int shellHeight = 500;

    // Builds the content of one step; the shell owns what it returns.
    using Content = std::function<QWidget*(int step)>;

    // Fewer than one step counts as one.
    PalemOnboardingShell(int totalSteps, std::function<void()> onComplete, Content content,
                         QWidget* parent = nullptr);
    ~PalemOnboardingShell() override;

    int totalSteps() const { return totalSteps_; }
    int currentStep() const { return currentStep_; }
    PalemOnboardingDirection direction() const { return direction_; }
    QWidget* content() const { return content_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* primaryButton() const { return primary_; }
    PalemOnboardingStepDots* stepDots() const { return dots_; }

    // Off: steps change without the slide and pages show without their entries (tests and
    // measurements). Read by the pages through isAnimated().
    void setAnimated(bool animated);
    // Whether motion is on for a widget inside a shell; on outside any shell.
    static bool isAnimated(const QWidget& widget);
    bool isTransitioning() const;

    // The move rule: the direction now, the step on a later turn of the event loop, clamped.
    void move(PalemOnboardingDirection direction);

signals:
    // A step's content has come on screen; also for the first step, when the shell is made.
    void stepChanged(int step);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyMove(PalemOnboardingDirection direction);
    void showStep(int step, bool slide);
    void finishTransition();
    void refreshBar();
    void complete();

    int totalSteps_;
    int currentStep_ = 0;
    PalemOnboardingDirection direction_ = PalemOnboardingDirection::forward;
    std::function<void()> onComplete_;
    Content makeContent_;
    QWidget* stage_;
    QPointer<QWidget> content_;
    QPointer<QWidget> leaving_;
    QPushButton* back_;
    QPushButton* primary_;
    PalemOnboardingStepDots* dots_;
    std::unique_ptr<QVariantAnimation> slide_;
};

// The row of step dots: the current one in the accent colour, a little larger; a change of
// step springs the old dot back and the new one up.
class PalemOnboardingStepDots final : public QWidget {
    Q_OBJECT

public:
    static constexpr int dotSize = 8;
    static constexpr double currentScale = 1.2;

    PalemOnboardingStepDots(int count, QWidget* parent = nullptr);
    ~PalemOnboardingStepDots() override;
    void setCurrent(int current);
    int count() const { return count_; }
    int current() const { return current_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count_;
    int current_ = 0;
    int previous_ = -1;
    // 0 when the step has just changed, 1 once the dots have settled.
    double progress_ = 1;
    std::unique_ptr<QVariantAnimation> spring_;
};

} // namespace palem
