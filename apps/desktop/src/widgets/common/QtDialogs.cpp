#include "apps/desktop/src/widgets/common/QtDialogs.h"

#include "apps/desktop/src/widgets/common/ConfirmDialog.h"
#include "apps/desktop/src/widgets/common/DatePickerSheet.h"
#include "apps/desktop/src/widgets/common/StandardPickers.h"
#include "apps/desktop/src/widgets/projects/DateRangeDialog.h"
#include "apps/desktop/src/widgets/goals/GoalFormDialog.h"
#include "apps/desktop/src/widgets/goals/GoalPeriodDialog.h"
#include "apps/desktop/src/widgets/goals/GoalSplitDialog.h"
#include "apps/desktop/src/widgets/timeline/PlanItemDetailDialog.h"
#include "apps/desktop/src/widgets/timeline/SlotContextMenu.h"
#include "apps/desktop/src/widgets/timeline/SlotFillDialog.h"
#include "apps/desktop/src/widgets/timeline/TodoPlanDialog.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/widgets/timeline/SlotRangeDialog.h"

#include "apps/desktop/src/l10n/L10nScope.h"

#include <QPointer>

namespace zp {

const Provider<std::shared_ptr<Dialogs>> dialogsProvider{"dialogsProvider", [](Ref& ref) {
    return std::shared_ptr<Dialogs>(std::make_shared<QtDialogs>(ref.container()));
}};

namespace {

// Runs the dialog; the dialog may go with its window while it runs.
template <class D> bool run(D* dialog) {
    QPointer<D> guard(dialog);
    const int result = dialog->exec();
    return guard && result == QDialog::Accepted;
}

} // namespace

bool QtDialogs::confirm(QWidget* context, const ConfirmRequest& request) {
    QPointer<ConfirmDialog> dialog = new ConfirmDialog(context, request);
    const bool yes = run(dialog.data());
    delete dialog.data();
    return yes;
}

DatePick QtDialogs::datePickerSheet(QWidget* context, const QString& initialDate, bool allowNoDeadline) {
    QPointer<DatePickerDialog> dialog = new DatePickerDialog(container_, context, initialDate, allowNoDeadline);
    const bool accepted = run(dialog.data());
    const DatePick pick = accepted && dialog ? dialog->pick() : DatePick::cancelled();
    delete dialog.data();
    return pick;
}

std::optional<QDate> QtDialogs::calendarDate(QWidget* context, const QDate& initial, const QString& title) {
    QPointer<CalendarDateDialog> dialog = new CalendarDateDialog(context, initial, title);
    std::optional<QDate> out;
    if (run(dialog.data()) && dialog) out = dialog->date();
    delete dialog.data();
    return out;
}

std::optional<QTime> QtDialogs::timeOfDay(QWidget* context, const QTime& initial, const QString& helpText) {
    QPointer<TimeOfDayDialog> dialog = new TimeOfDayDialog(context, initial, helpText);
    std::optional<QTime> out;
    if (run(dialog.data()) && dialog) out = dialog->time();
    delete dialog.data();
    return out;
}

std::optional<SlotRange> QtDialogs::slotRange(QWidget* context, const QString& date, int initialStart,
                                              std::optional<int> initialEnd, bool showReminder,
                                              const DayWindow& window) {
    QPointer<SlotRangeDialog> dialog = new SlotRangeDialog(context, date, initialStart, initialEnd, showReminder, window);
    std::optional<SlotRange> out;
    if (run(dialog.data()) && dialog) out = dialog->range();
    delete dialog.data();
    return out;
}

std::optional<PlanItemDetailResult> QtDialogs::planItemDetail(QWidget* context, const PlanItemData& item,
                                                              const QString& today, int fallbackStart,
                                                              int fallbackEnd,
                                                              const std::optional<ReminderSelection>& reminder,
                                                              const DayWindow& window) {
    QPointer<PlanItemDetailDialog> dialog =
        new PlanItemDetailDialog(container_, context, item, today, fallbackStart, fallbackEnd, reminder, window);
    std::optional<PlanItemDetailResult> out;
    if (run(dialog.data()) && dialog) out = dialog->result();
    delete dialog.data();
    return out;
}

std::optional<SlotFillEdit> QtDialogs::slotFill(QWidget* context, const QString& text, const QString& planItemTitle) {
    QPointer<SlotFillDialog> dialog = new SlotFillDialog(context, text, planItemTitle);
    std::optional<SlotFillEdit> out;
    if (run(dialog.data()) && dialog) out = dialog->result();
    delete dialog.data();
    return out;
}

std::optional<SlotMenuChoice> QtDialogs::slotMenu(QWidget* context, const std::vector<HabitData>& habits,
                                                  const std::set<std::string>& slottedTodoIds, int minute,
                                                  const std::vector<Todo>& todos) {
    QPointer<SlotContextMenu> dialog = new SlotContextMenu(context, habits, slottedTodoIds, minute, todos);
    std::optional<SlotMenuChoice> out;
    if (run(dialog.data()) && dialog) out = dialog->choice();
    delete dialog.data();
    return out;
}

std::optional<TodoPlanResult> QtDialogs::todoPlan(QWidget* context, const QString& initialDate,
                                                  const ReminderSelection& initialReminder, const QString& todoTitle) {
    const QString today = QString::fromStdString(container_.read(todayProvider));
    QPointer<TodoPlanDialog> dialog =
        new TodoPlanDialog(container_, context, initialDate, initialReminder, todoTitle, today);
    std::optional<TodoPlanResult> out;
    if (run(dialog.data()) && dialog) out = dialog->result();
    delete dialog.data();
    return out;
}

std::optional<QString> QtDialogs::pickProject(QWidget* context, const std::vector<ProjectChoice>& projects) {
    QPointer<ProjectPickDialog> dialog = new ProjectPickDialog(context, projects);
    std::optional<QString> out;
    if (run(dialog.data()) && dialog) out = dialog->chosen();
    delete dialog.data();
    return out;
}

std::optional<DayRange> QtDialogs::dateRange(QWidget* context, const DayRange& initial, const QDate& firstDay,
                                             const QDate& lastDay) {
    QPointer<DateRangeDialog> dialog = new DateRangeDialog(context, initial, firstDay, lastDay);
    std::optional<DayRange> out;
    if (run(dialog.data()) && dialog) out = dialog->range();
    delete dialog.data();
    return out;
}

std::optional<GoalFormResult> QtDialogs::goalForm(QWidget* context, const GoalFormRequest& request) {
    const QDate today = QDate::fromString(QString::fromStdString(container_.read(todayProvider)), Qt::ISODate);
    QPointer<GoalFormDialog> dialog = new GoalFormDialog(*this, context, request, today);
    std::optional<GoalFormResult> out;
    if (run(dialog.data()) && dialog) out = dialog->result();
    delete dialog.data();
    return out;
}

std::optional<GoalPeriodResult> QtDialogs::goalPeriod(QWidget* context, std::int64_t startMillis,
                                                      std::optional<std::int64_t> endMillis, GoalDayZone zone) {
    const QDate today = QDate::fromString(QString::fromStdString(container_.read(todayProvider)), Qt::ISODate);
    QPointer<GoalPeriodDialog> dialog = new GoalPeriodDialog(*this, context, startMillis, endMillis, zone, today);
    std::optional<GoalPeriodResult> out;
    if (run(dialog.data()) && dialog) out = dialog->result();
    delete dialog.data();
    return out;
}

std::optional<GoalSplitResult> QtDialogs::goalSplit(QWidget* context, GoalHorizon parentHorizon,
                                                    const QString& parentTitle) {
    QPointer<GoalSplitDialog> dialog = new GoalSplitDialog(context, parentHorizon, parentTitle);
    std::optional<GoalSplitResult> out;
    if (run(dialog.data()) && dialog) out = dialog->result();
    delete dialog.data();
    return out;
}

bool QtDialogs::confirmDeleteGoal(QWidget* context) {
    return confirm(context, goalDeleteConfirmRequest(L10nScope::of(context)));
}

} // namespace zp
