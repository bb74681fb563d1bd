#pragma once

#include "core_db/OplogWriter.h"
#include "core_domain/Entities.h"

#include <optional>
#include <string>
#include <vector>

namespace zp {

// The reminders of plan items: at most one live reminder per plan item is kept here, with
// its instant and the desktop and phone flags. A reminder fires once.
class ReminderRepository {
public:
    ReminderRepository(ZenPlotDatabase& db, OplogWriter& writer) : db_(db), writer_(writer) {}

    // Sets the time and flags of the plan item's reminder: both flags off removes it. A new
    // time makes a fired reminder due again. The stored reminder, or none when none remains.
    std::optional<Reminder> upsertForPlanItem(const std::string& planItemId, std::int64_t remindAt, bool notifyPc,
                                              bool notifyMobile);

    // Enabled, unfired reminders at or before the time with a flag on; those of a plan item
    // that is missing or deleted never come due. Ordered by remind_at, then id.
    std::vector<Reminder> dueAt(std::int64_t millis);
    // The plan item's live reminders, ordered by remind_at, then id.
    std::vector<Reminder> listForTarget(const std::string& planItemId);

    // Works on deleted reminders too; an unknown id is a state error.
    void markFired(const std::string& id, std::int64_t millis);

private:
    static Reminder toEntity(const ReminderData& row);

    ZenPlotDatabase& db_;
    OplogWriter& writer_;
};

} // namespace zp
