#pragma once

#include "apps/desktop/src/features/today/DayLogEdits.h"
#include "core_data/mood/MoodRules.h"

#include <QWidget>

#include <memory>
#include <vector>

class QProgressBar;

namespace zp {

class ChipButton;
class DialogButton;
class MoodDimensionRow;
class MoodGroupHeader;
class ProviderContainer;
class ReviewTextField;
class SectionCard;
class ShellLabel;

// What the mood card stores for a day. `failed` holds only the user's "not scored" mark: a
// zero score implies it and is worked out again on every save.
struct MoodValues {
    MoodScores scores;
    bool failed = false;
    std::string moodNote;
    std::string nextAction;
    bool operator==(const MoodValues&) const = default;
};

// The Mood card over the selected day's log: five dimensions 0..10, "not scored today", the
// next action and a mood note, saved 700 ms after the last edit and when the card leaves the
// screen or goes.
class MoodSection : public QWidget {
    Q_OBJECT
public:
    explicit MoodSection(ProviderContainer& container, QWidget* parent = nullptr);
    ~MoodSection() override;

    const MoodScores& scores() const { return scores_; }
    bool failedMarked() const { return failed_; }

protected:
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void refreshEditor();
    void relabel();
    void setScore(MoodDimension dimension, std::optional<int> score);
    MoodValues current() const;
    void show(const MoodValues& values);

    ProviderContainer& container_;
    std::unique_ptr<DayLogEdits<MoodValues>> edits_;
    MoodScores scores_;
    bool failed_ = false;

    SectionCard* card_;
    QProgressBar* loading_;
    ShellLabel* error_;
    ShellLabel* noRow_;
    QWidget* editor_;
    ShellLabel* ratedCount_;
    ShellLabel* average_;
    DialogButton* clearAll_;
    ChipButton* markFailed_;
    MoodGroupHeader* dayHeader_;
    MoodGroupHeader* weekHeader_;
    std::vector<std::pair<MoodDimensionDef, MoodDimensionRow*>> rows_;
    ShellLabel* nextActionLabel_;
    ReviewTextField* nextAction_;
    ShellLabel* noteLabel_;
    ReviewTextField* note_;
    ShellLabel* saveError_;
};

} // namespace zp
