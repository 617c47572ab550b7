#pragma once

#include <QString>
#include <QWidget>

namespace ferrow {

// A footnote under a settings section: subdued caption text, leading-aligned, wrapping.
class SettingsFooter final : public QWidget {
    Q_OBJECT

public:
    explicit SettingsFooter(const QString& text, QWidget* parent = nullptr);
    QString text() const;
    // For a note that follows the current value.
    void setText(const QString& text);
};

} // namespace ferrow
