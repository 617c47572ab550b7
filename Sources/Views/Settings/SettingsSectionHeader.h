#pragma once

#include <QString>
#include <QWidget>

namespace ferrow {

// A section header with an accessory at its trailing edge, at least 8 px from the title.
class SettingsSectionHeader final : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumGap = 8;

    // The header takes ownership of the trailing view; none leaves the title alone.
    SettingsSectionHeader(const QString& title, QWidget* trailing, QWidget* parent = nullptr);

    QWidget* trailing() const { return trailing_; }

private:
    QWidget* trailing_;
};

} // namespace ferrow
