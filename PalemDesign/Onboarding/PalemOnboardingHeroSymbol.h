#pragma once

#include <QColor>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QVariantAnimation;

namespace palem {

class DynamicColor;

// The large symbol of a welcome or completion page: it springs from half size to full size when
// it first appears. Painted in one colour, or in a top-to-bottom gradient of several.
class PalemOnboardingHeroSymbol final : public QWidget {
    Q_OBJECT

public:
    static constexpr double startScale = 0.5;

    // No colour and no gradient: the accent colour.
    PalemOnboardingHeroSymbol(std::string name, int size, const DynamicColor* color,
                              std::vector<QColor> gradient = {}, QWidget* parent = nullptr);
    ~PalemOnboardingHeroSymbol() override;

    double scale() const { return scale_; }
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::string name_;
    int size_;
    const DynamicColor* color_;
    std::vector<QColor> gradient_;
    double scale_ = startScale;
    bool entered_ = false;
    std::unique_ptr<QVariantAnimation> entry_;
};

// A page's text block: a display title over a centred, wrapping line in the secondary colour.
// It fades in 0.3 s after it first shows, over 0.4 s, once the symbol has started to grow.
QWidget* makeTitleBlock(const QString& title, const QString& line, QWidget* parent);

} // namespace palem
