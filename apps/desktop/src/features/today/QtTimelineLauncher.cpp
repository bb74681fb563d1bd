#include "apps/desktop/src/features/today/QtTimelineLauncher.h"

#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/foundation/controls/RunModal.h"
#include "apps/desktop/src/features/today/PlanItemDetailDialog.h"
#include "apps/desktop/src/features/today/SlotContextMenu.h"
#include "apps/desktop/src/features/today/SlotFillDialog.h"
#include "apps/desktop/src/features/today/SlotRangeDialog.h"
#include "apps/desktop/src/features/today/SlotTitleDialog.h"
#include "apps/desktop/src/features/today/TodoPlanDialog.h"

#include <QPointer>

namespace zp {

const Provider<std::shared_ptr<TimelineLauncher>> timelineLauncherProvider{"timelineLauncherProvider", [](Ref& ref) {
    return std::shared_ptr<TimelineLauncher>(std::make_shared<QtTimelineLauncher>(ref.container()));
}};

std::optional<SlotRange> QtTimelineLauncher::slotRange(QWidget* context, const QString& date, int initialStart,
                                              std::optional<int> initialEnd, bool showReminder,
                                              const DayWindow& window) {
    QPointer<SlotRangeDialog> dialog = new SlotRangeDialog(context, date, initialStart, initialEnd, showReminder, window);
    std::optional<SlotRange> out;
    if (runModal(dialog.data()) && dialog) out = dialog->range();
    delete dialog.data();
    return out;
}

std::optional<PlanItemDetailResult> QtTimelineLauncher::planItemDetail(QWidget* context, const PlanItemData& item,
                                                              const QString& today, int fallbackStart,
                                                              int fallbackEnd,
                                                              const std::optional<ReminderSelection>& reminder,
                                                              const DayWindow& window) {
    QPointer<PlanItemDetailDialog> dialog =
        new PlanItemDetailDialog(container_, context, item, today, fallbackStart, fallbackEnd, reminder, window);
    std::optional<PlanItemDetailResult> out;
    if (runModal(dialog.data()) && dialog) out = dialog->result();
    delete dialog.data();
    return out;
}

std::optional<SlotFillEdit> QtTimelineLauncher::slotFill(QWidget* context, const QString& text, const QString& planItemTitle) {
    QPointer<SlotFillDialog> dialog = new SlotFillDialog(context, text, planItemTitle);
    std::optional<SlotFillEdit> out;
    if (runModal(dialog.data()) && dialog) out = dialog->result();
    delete dialog.data();
    return out;
}

std::optional<SlotMenuChoice> QtTimelineLauncher::slotMenu(QWidget* context, const std::vector<HabitData>& habits,
                                                  const std::set<std::string>& slottedTodoIds, int minute,
                                                  const std::vector<Todo>& todos) {
    QPointer<SlotContextMenu> dialog = new SlotContextMenu(context, habits, slottedTodoIds, minute, todos);
    std::optional<SlotMenuChoice> out;
    if (runModal(dialog.data()) && dialog) out = dialog->choice();
    delete dialog.data();
    return out;
}

std::optional<TodoPlanResult> QtTimelineLauncher::todoPlan(QWidget* context, const QString& initialDate,
                                                  const ReminderSelection& initialReminder, const QString& todoTitle) {
    const QString today = QString::fromStdString(container_.read(todayProvider));
    QPointer<TodoPlanDialog> dialog =
        new TodoPlanDialog(container_, context, initialDate, initialReminder, todoTitle, today);
    std::optional<TodoPlanResult> out;
    if (runModal(dialog.data()) && dialog) out = dialog->result();
    delete dialog.data();
    return out;
}

std::optional<QString> QtTimelineLauncher::slotTitle(QWidget* context, int minute) {
    QPointer<SlotTitleDialog> dialog = new SlotTitleDialog(context, minute);
    dialog->exec();
    std::optional<QString> out = dialog ? dialog->title() : std::nullopt;
    delete dialog.data();
    return out;
}

} // namespace zp
