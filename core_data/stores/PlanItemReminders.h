#pragma once

#include "core_data/stores/ReminderSelection.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zp {

class ZenPlotRepositories;

// One slot for the whole process, filled by the reminder scheduler when it starts.
void setReminderChangedCallback(std::function<void()> callback);
void notifyReminderChanged();

// Stores the plan item's reminder at the date and start minute with the chosen channels and
// throws what the repository throws. Nothing is stored, and false returned, when no channel
// is chosen (an existing reminder stays) or the date cannot be read. Does not notify, so that
// callers writing it inside a transaction can notify after the commit.
bool writePlanItemReminder(const std::string& date, const std::string& planItemId, ZenPlotRepositories& repositories,
                           const ReminderSelection& selection, std::int64_t startMinute);

// writePlanItemReminder, then the reminder-changed callback; failures are printed, never thrown.
void savePlanItemReminder(const std::string& date, const std::string& planItemId, ZenPlotRepositories& repositories,
                          const ReminderSelection& selection, std::int64_t startMinute);
// Removes the plan item's live reminder, if any, then calls the reminder-changed callback;
// failures are printed, never thrown.
void clearPlanItemReminder(const std::string& planItemId, ZenPlotRepositories& repositories);

} // namespace zp
