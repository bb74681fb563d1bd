#pragma once

#include "apps/desktop/src/features/blueprint/GoalBlueprintMatrix.h"
#include "apps/desktop/src/foundation/dialogs/GoalDialogTypes.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace zp {

class ProviderContainer;
class ShellLabel;

// One row per domain key: each horizon's blueprint goals of that domain in list order; the
// short cell also takes the near goals and then the domain's yearly goals.
std::vector<GoalBlueprintRow> buildBlueprintRows(const std::vector<GoalRow>& goals,
                                                 const std::vector<GoalRow>& yearlyGoals);

// The long-term goals of every life domain, one horizon at a time. Every change goes through
// the goal store and reloads the matrix; the load started last wins.
class GoalsBlueprintPage : public QWidget {
    Q_OBJECT
public:
    explicit GoalsBlueprintPage(ProviderContainer& container, QWidget* parent = nullptr);

    GoalBlueprintMatrix* matrix() const { return matrix_; }
    QWidget* facetRail() const { return rail_; }
    // The rail (220), its gap (30) and a main column of at least 640: the width the shell's
    // whole paper gives between both rails of a 1440 window (902).
    static constexpr int facetRailFrom = 220 + 30 + 640;

    void createGoalInline(const QString& domain, GoalHorizon horizon, const QString& title);
    void renameGoal(const GoalRow& goal, const QString& title);
    void editGoalPeriod(const GoalRow& goal);
    void toggleGoalDone(const GoalRow& goal, bool done);
    void confirmDeleteGoal(const GoalRow& goal);
    void openEditGoal(const GoalRow& goal);
    void openSplit(const GoalRow& goal);

    // The horizon a split makes goals of: the next one down; none below short.
    static std::optional<GoalHorizon> childHorizon(std::optional<GoalHorizon> horizon);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Data {
        std::vector<GoalBlueprintRow> rows;
        GoalServesIndex servesIndex;
    };
    void load();
    void showStatus();
    void clearGoalStatus();
    // Runs a write; the success flag and a reload when it went through, the failure line else.
    void goalWrite(bool* flag, const std::function<void()>& step);
    void writeGoal(const GoalRow& goal, const GoalFormResult& result);
    void writeSplit(const GoalRow& goal, const GoalSplitResult& result);

    ProviderContainer& container_;
    std::uint64_t generation_ = 0;
    bool loaded_ = false;
    bool splitSaved_ = false;
    std::optional<QString> splitError_;
    bool goalSaved_ = false;
    bool goalDeleted_ = false;
    std::optional<QString> goalError_;

    QVBoxLayout* cardColumn_ = nullptr;
    QWidget* placeholder_ = nullptr;
    GoalBlueprintMatrix* matrix_ = nullptr;
    QWidget* rail_ = nullptr;
    QWidget* band_ = nullptr;
    ShellLabel* goalSavedLine_ = nullptr;
    ShellLabel* goalDeletedLine_ = nullptr;
    ShellLabel* goalErrorLine_ = nullptr;
    ShellLabel* splitSavedLine_ = nullptr;
    ShellLabel* splitErrorLine_ = nullptr;
};

} // namespace zp
