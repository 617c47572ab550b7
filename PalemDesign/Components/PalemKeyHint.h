#pragma once

#include "Helpers/Palem/PalemKeyHint.h"

#include <QWidget>

namespace palem {

// One key hint: its keycaps in order, then a short label. It keeps its ideal size and is read
// as one element, its keys by their spoken names ("Shift Tab Back", "Up Arrow Down Arrow Move").
class PalemKeyHint final : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 4;

    explicit PalemKeyHint(KeyHint hint, QWidget* parent = nullptr);

    // Does nothing for an equal hint, so a host may hand over its hints on every update.
    void setHint(KeyHint hint);
    const KeyHint& hint() const { return hint_; }

    static QString spokenLabel(const KeyHint& hint);
    static QSize sizeFor(const KeyHint& hint);

    QSize sizeHint() const override { return sizeFor(hint_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply();

    KeyHint hint_;
};

} // namespace palem
