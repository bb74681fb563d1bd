#pragma once

#include "core_data/repositories/PlanItemRepository.h"
#include "core_data/repositories/ReminderRepository.h"
#include "core_db/OplogWriter.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zp {

// What the user sets on a recurring task.
struct RecurringTaskFields {
    std::string title;
    std::string note;
    int weekdayMask = 0; // bit 0 = Monday
    int startMinute = 0;
    int durationMinutes = 30;
    std::optional<std::string> startDate;
    std::optional<std::string> endDate;
    bool notifyPc = false;
    bool notifyMobile = false;
};

// Weekly templates that are put into each day's plan they fall on, at most once per date.
// Lists are ordered by start_minute, then id.
class RecurringTaskRepository {
public:
    RecurringTaskRepository(ZenPlotDatabase& db, OplogWriter& writer, PlanItemRepository& planItem,
                            ReminderRepository& reminder)
        : db_(db), writer_(writer), planItem_(planItem), reminder_(reminder) {}

    // Without a start date the task starts today.
    std::string create(const RecurringTaskFields& fields);
    // An empty start date clears it. Writes nothing when nothing differs.
    void update(const std::string& id, const RecurringTaskFields& fields, bool active);
    // Each returns whether a row was written; an id without a row writes nothing.
    bool archive(const std::string& id);
    bool setActive(const std::string& id, bool active);

    std::vector<RecurringTaskData> listActive();
    [[nodiscard]] WatchHandle watchActive(std::function<void(const std::vector<RecurringTaskData>&)> onRows);
    // Every task that is not archived.
    [[nodiscard]] WatchHandle watchAll(std::function<void(const std::vector<RecurringTaskData>&)> onRows);

    // Puts each active task that falls on the date into its plan, once; returns how many.
    int materializeDate(const std::string& date);

private:
    struct Checked {
        std::string title;
        std::string note;
        std::optional<std::string> startDate;
        std::optional<std::string> endDate;
    };
    // `defaultStart` stands in for an absent start date.
    static Checked validate(const RecurringTaskFields& fields, const std::optional<std::string>& defaultStart);
    static Query activeQuery();
    static Query allQuery();
    bool materializeOne(const RecurringTaskData& task, const std::string& date);

    ZenPlotDatabase& db_;
    OplogWriter& writer_;
    PlanItemRepository& planItem_;
    ReminderRepository& reminder_;
};

} // namespace zp
