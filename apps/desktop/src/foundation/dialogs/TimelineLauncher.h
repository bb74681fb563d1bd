#pragma once

#include "apps/desktop/src/foundation/ProviderContainer.h"
#include "apps/desktop/src/foundation/dialogs/SlotDialogTypes.h"
#include "core_data/stores/PlanItemDetails.h"
#include "core_data/stores/SlotModel.h"

#include <QString>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QWidget;

namespace zp {

// The day timeline's forms: a slot's range, title, fill and menu, a plan item's details and
// where to plan a to-do. Production runs each as a modal dialog; tests script the answers.
class TimelineLauncher {
public:
    virtual ~TimelineLauncher() = default;
    // A slot's start and end on the date, in quarter hours within the window and 24:00.
    virtual std::optional<SlotRange> slotRange(QWidget* context, const QString& date, int initialStart,
                                               std::optional<int> initialEnd, bool showReminder,
                                               const DayWindow& window) = 0;
    // The edited plan item, or its deletion; none when cancelled.
    virtual std::optional<PlanItemDetailResult> planItemDetail(QWidget* context, const PlanItemData& item,
                                                               const QString& today, int fallbackStart,
                                                               int fallbackEnd,
                                                               const std::optional<ReminderSelection>& reminder,
                                                               const DayWindow& window) = 0;
    // The outcome composer over the note; none when cancelled.
    virtual std::optional<SlotFillEdit> slotFill(QWidget* context, const QString& text,
                                                 const QString& planItemTitle) = 0;
    // What to put into the empty slot at the minute; to-dos slotted on the date are left out.
    virtual std::optional<SlotMenuChoice> slotMenu(QWidget* context, const std::vector<HabitData>& habits,
                                                   const std::set<std::string>& slottedTodoIds, int minute,
                                                   const std::vector<Todo>& todos) = 0;
    // Where to plan a to-do; an initial date not in "YYYY-MM-DD" form starts at today.
    virtual std::optional<TodoPlanResult> todoPlan(QWidget* context, const QString& initialDate,
                                                   const ReminderSelection& initialReminder,
                                                   const QString& todoTitle) = 0;
    // The title of a slot filled by hand at the clicked minute: trimmed, never empty; none when
    // cancelled.
    virtual std::optional<QString> slotTitle(QWidget* context, int minute) = 0;
};

extern const Provider<std::shared_ptr<TimelineLauncher>> timelineLauncherProvider;

} // namespace zp
