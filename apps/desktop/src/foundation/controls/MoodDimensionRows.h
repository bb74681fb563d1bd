#pragma once

#include "core_data/mood/MoodRules.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QToolButton;

namespace zp {

class AppLocalizations;
class ChipButton;
class ShellLabel;

// Display texts of the mood dimensions and of the stored scores; the definition's own Chinese
// name or hint for a key the tables lack.
QString moodDimensionLabel(const MoodDimensionDef& def, const AppLocalizations& l10n);
QString moodDimensionDesc(const MoodDimensionDef& def, const AppLocalizations& l10n);
QString moodLegacyLabel(MoodDimension dimension, const AppLocalizations& l10n);
// "Evidence: Finish the task 8 · No excuses Unrated"; empty for a dimension without supporting scores.
QString moodEvidenceLine(const MoodDimensionDef& def, const MoodScores& scores, const AppLocalizations& l10n);

// The title line and count line above a group of dimension rows.
class MoodGroupHeader : public QWidget {
    Q_OBJECT
public:
    explicit MoodGroupHeader(QWidget* parent = nullptr);
    void setValues(const QString& title, MoodPeriod period, int rated, int items);
    QString titleText() const;
    QString countText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void relabel();
    QString title_;
    MoodPeriod period_ = MoodPeriod::day;
    int rated_ = 0, items_ = 0;
    ShellLabel* titleLine_;
    ShellLabel* countLine_;
};

// One dimension of the mood card: label, the scores 0..10, the value, a clear button while
// rated, the description and, for a dimension with supporting scores, their evidence.
class MoodDimensionRow : public QWidget {
    Q_OBJECT
public:
    MoodDimensionRow(MoodDimensionDef def, std::function<void(int)> onScore, std::function<void()> onClear,
                     QWidget* parent = nullptr);
    // score: the primary stored score; scores: the card's, for the evidence line.
    void setValues(std::optional<int> score, const MoodScores& scores);

protected:
    void changeEvent(QEvent* event) override;

private:
    void relabel();

    MoodDimensionDef def_;
    std::optional<int> score_;
    MoodScores scores_;
    ShellLabel* label_;
    std::vector<ChipButton*> chips_;
    ShellLabel* value_;
    QToolButton* clear_;
    ShellLabel* desc_;
    ShellLabel* evidence_ = nullptr;
};

} // namespace zp
