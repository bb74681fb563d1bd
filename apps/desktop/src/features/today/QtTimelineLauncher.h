/*
 * Declares the launcher that answers each request of the timeline with a dialog. Calls block until
 * the dialog closes and report the answer as an optional, so callers must handle the empty case.
 * The only state is a reference to the provider container, shared by the calls.
 */
#pragma once

#include "apps/desktop/src/foundation/dialogs/TimelineLauncher.h"

namespace zp {

// The production forms, each a modal dialog over its window, run until it closes.
class QtTimelineLauncher : public TimelineLauncher {
public:
    // Keeps a reference, not a copy, so the container must outlive the launcher.
    explicit QtTimelineLauncher(ProviderContainer& container) : container_(container) {}
    std::optional<SlotRange> slotRange(QWidget* context, const QString& date, int initialStart,
                                       std::optional<int> initialEnd, bool showReminder,
                                       const DayWindow& window) override;
    std::optional<PlanItemDetailResult> planItemDetail(QWidget* context, const PlanItemData& item,
                                                       const QString& today, int fallbackStart, int fallbackEnd,
                                                       const std::optional<ReminderSelection>& reminder,
                                                       const DayWindow& window) override;
    // May be called while the plan item form is still open, with that form as context.
    std::optional<SlotFillEdit> slotFill(QWidget* context, const QString& text, const QString& planItemTitle) override;
    std::optional<SlotMenuChoice> slotMenu(QWidget* context, const std::vector<HabitData>& habits,
                                           const std::set<std::string>& slottedTodoIds, int minute,
                                           const std::vector<Todo>& todos) override;
    std::optional<TodoPlanResult> todoPlan(QWidget* context, const QString& initialDate,
                                           const ReminderSelection& initialReminder,
                                           const QString& todoTitle) override;
    std::optional<QString> slotTitle(QWidget* context, int minute) override;

private:
    ProviderContainer& container_;
};

} // namespace zp
