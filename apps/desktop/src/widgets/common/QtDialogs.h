#pragma once

#include "apps/desktop/src/widgets/common/Dialogs.h"

namespace zp {

// The production dialogs: each a modal dialog over its window, run to its answer.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(ProviderContainer& container) : container_(container) {}
    bool confirm(QWidget* context, const ConfirmRequest& request) override;
    DatePick datePickerSheet(QWidget* context, const QString& initialDate, bool allowNoDeadline) override;
    std::optional<QDate> calendarDate(QWidget* context, const QDate& initial, const QString& title) override;
    std::optional<QTime> timeOfDay(QWidget* context, const QTime& initial, const QString& helpText) override;
    std::optional<SlotRange> slotRange(QWidget* context, const QString& date, int initialStart,
                                       std::optional<int> initialEnd, bool showReminder,
                                       const DayWindow& window) override;
    std::optional<PlanItemDetailResult> planItemDetail(QWidget* context, const PlanItemData& item,
                                                       const QString& today, int fallbackStart, int fallbackEnd,
                                                       const std::optional<ReminderSelection>& reminder,
                                                       const DayWindow& window) override;
    std::optional<SlotFillEdit> slotFill(QWidget* context, const QString& text, const QString& planItemTitle) override;
    std::optional<SlotMenuChoice> slotMenu(QWidget* context, const std::vector<HabitData>& habits,
                                           const std::set<std::string>& slottedTodoIds, int minute,
                                           const std::vector<Todo>& todos) override;
    std::optional<TodoPlanResult> todoPlan(QWidget* context, const QString& initialDate,
                                           const ReminderSelection& initialReminder,
                                           const QString& todoTitle) override;
    std::optional<QString> pickProject(QWidget* context, const std::vector<ProjectChoice>& projects) override;
    std::optional<DayRange> dateRange(QWidget* context, const DayRange& initial, const QDate& firstDay,
                                      const QDate& lastDay) override;
    std::optional<GoalFormResult> goalForm(QWidget* context, const GoalFormRequest& request) override;
    std::optional<GoalPeriodResult> goalPeriod(QWidget* context, std::int64_t startMillis,
                                               std::optional<std::int64_t> endMillis, GoalDayZone zone) override;
    std::optional<GoalSplitResult> goalSplit(QWidget* context, GoalHorizon parentHorizon,
                                             const QString& parentTitle) override;
    bool confirmDeleteGoal(QWidget* context) override;

private:
    ProviderContainer& container_;
};

} // namespace zp
