/*
 * Opens the Today forms as modal dialogs and returns what the user chose, or an empty optional
 * when there is no answer. Callers reach it through the provider, typed as the TimelineLauncher
 * interface, so they need not know the dialog classes. Most methods hand a new dialog and its
 * result getter to askModal; slotTitle() runs its dialog by hand.
 */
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

// The launcher is built with the container that resolves the provider and keeps a reference to it
// for the dialogs that need one.
const Provider<std::shared_ptr<TimelineLauncher>> timelineLauncherProvider{"timelineLauncherProvider", [](Ref& ref) {
    return std::shared_ptr<TimelineLauncher>(std::make_shared<QtTimelineLauncher>(ref.container()));
}};

std::optional<SlotRange> QtTimelineLauncher::slotRange(QWidget* context, const QString& date, int initialStart,
                                              std::optional<int> initialEnd, bool showReminder,
                                              const DayWindow& window) {
    // The member pointer names the getter that yields the answer, so each form can call its own
    // result what it likes.
    return askModal<SlotRange>(new SlotRangeDialog(context, date, initialStart, initialEnd, showReminder, window),
                               &SlotRangeDialog::range);
}

std::optional<PlanItemDetailResult> QtTimelineLauncher::planItemDetail(QWidget* context, const PlanItemData& item,
                                                              const QString& today, int fallbackStart,
                                                              int fallbackEnd,
                                                              const std::optional<ReminderSelection>& reminder,
                                                              const DayWindow& window) {
    // The dialog gets the container because it looks up further dialogs itself: the template form,
    // through this same launcher, and the delete confirmation.
    return askModal<PlanItemDetailResult>(
        new PlanItemDetailDialog(container_, context, item, today, fallbackStart, fallbackEnd, reminder, window),
        &PlanItemDetailDialog::result);
}

// PlanItemDetailDialog::openTemplate() calls this with its note text and keeps that text when the
// answer is empty.
std::optional<SlotFillEdit> QtTimelineLauncher::slotFill(QWidget* context, const QString& text, const QString& planItemTitle) {
    return askModal<SlotFillEdit>(new SlotFillDialog(context, text, planItemTitle), &SlotFillDialog::result);
}

std::optional<SlotMenuChoice> QtTimelineLauncher::slotMenu(QWidget* context, const std::vector<HabitData>& habits,
                                                  const std::set<std::string>& slottedTodoIds, int minute,
                                                  const std::vector<Todo>& todos) {
    return askModal<SlotMenuChoice>(new SlotContextMenu(context, habits, slottedTodoIds, minute, todos),
                                    &SlotContextMenu::choice);
}

std::optional<TodoPlanResult> QtTimelineLauncher::todoPlan(QWidget* context, const QString& initialDate,
                                                  const ReminderSelection& initialReminder, const QString& todoTitle) {
    // Read at each call, so the form gets the current value of the provider; planItemDetail()
    // takes today from its caller instead.
    const QString today = QString::fromStdString(container_.read(todayProvider));
    return askModal<TodoPlanResult>(
        new TodoPlanDialog(container_, context, initialDate, initialReminder, todoTitle, today),
        &TodoPlanDialog::result);
}

std::optional<QString> QtTimelineLauncher::slotTitle(QWidget* context, int minute) {
    // exec() runs a nested event loop in which the dialog may be destroyed. The QPointer then
    // turns null, the answer is empty and the delete below does nothing.
    QPointer<SlotTitleDialog> dialog = new SlotTitleDialog(context, minute);
    dialog->exec();
    std::optional<QString> out = dialog ? dialog->title() : std::nullopt;
    // Comes after title() has been copied into out, as the dialog is gone from here on.
    delete dialog.data();
    return out;
}

} // namespace zp
