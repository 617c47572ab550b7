#pragma once

#include "Engine/Settings/RulesDraft.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace ferrow {

class AppIconProvider;

// What a switcher press from the rule's app offers, in order: a caption, then the tags with
// "then" between them, except between two always-next apps, which stand side by side. Drawn in
// one pass, so a rule edit repaints one widget; for accessibility it is one element whose name
// reads the whole row.
class RulesPreviewBox final : public QWidget {
    Q_OBJECT

public:
    explicit RulesPreviewBox(QWidget* parent = nullptr);
    RulesPreviewBox(AppIconProvider& icons, QWidget* parent);

    // No app name: the caption speaks of "this app".
    void setContent(std::optional<std::string> appName, std::vector<RulesPreviewTag> tags);
    const std::vector<RulesPreviewTag>& tags() const { return tags_; }
    QString caption() const;
    // The row as read aloud: each tag's text or app name, "then" where it is drawn.
    QString spokenRow() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIconProvider& icons_;
    std::optional<std::string> appName_;
    std::vector<RulesPreviewTag> tags_;
};

} // namespace ferrow
