#pragma once

#include "apps/desktop/src/foundation/controls/ScrimDialog.h"
#include "apps/desktop/src/foundation/dialogs/SlotDialogTypes.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zp {

// What to put into an empty slot: an entry by hand, an open to-do not yet slotted on this
// date, or an active habit. A 360-pixel list, not a pop-up menu.
class SlotContextMenu : public ScrimDialog {
    Q_OBJECT
public:
    SlotContextMenu(QWidget* context, const std::vector<HabitData>& habits, const std::set<std::string>& slottedTodoIds,
                    int minute, const std::vector<Todo>& todos);
    std::optional<SlotMenuChoice> choice() const { return choice_; }

private:
    void choose(SlotMenuChoice choice);

    std::optional<SlotMenuChoice> choice_;
};

} // namespace zp
