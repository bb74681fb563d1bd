#pragma once

#include "core_db/OplogWriter.h"
#include "core_domain/Enums.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zp {

class PlanItemRepository;

// The optional columns of a new habit. Type, schedule type and interval are left to the
// table's rules.
struct HabitOptions {
    std::string description;
    std::string type = "normal";
    std::optional<double> targetCount;
    std::string targetUnit;
    std::string scheduleType = "daily";
    std::optional<std::int64_t> weeklyN;
    std::string weekdays;
    std::optional<HabitFrequencyUnit> frequencyUnit;
    std::optional<std::int64_t> frequencyTimes;
};

// The habit manager's short form: a plain daily habit with an optional frequency goal.
struct ManagedHabit {
    std::string name;
    std::string description;
    std::optional<HabitFrequencyUnit> frequencyUnit;
    std::optional<std::int64_t> frequencyTimes;
    std::optional<std::string> startDate;
};

// Fields to change; absent ones stay as they are.
struct HabitUpdate {
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<HabitFrequencyUnit> frequencyUnit;
    std::optional<std::int64_t> frequencyTimes;
    bool clearFrequency = false;
};

struct CheckinUpsert {
    std::string habitId;
    std::string date;
    double value = 1.0;
    CheckinStatus status = CheckinStatus::done;
    std::string note;
};

// Habit definitions, their schedules, their daily check-ins and the plan items that record
// them. Lists and watches give live rows only.
class HabitRepository {
public:
    HabitRepository(ZenPlotDatabase& db, OplogWriter& writer, PlanItemRepository& planItem)
        : db_(db), writer_(writer), planItem_(planItem) {}

    // Each returns the new habit's id. Without a start date the habit starts today.
    std::string create(const std::string& name, const std::optional<std::string>& startDate = std::nullopt,
                       const HabitOptions& options = {});
    std::string createHabit(const ManagedHabit& habit);
    void updateHabit(const std::string& id, const HabitUpdate& update);
    // There is no way back to unarchived.
    void archive(const std::string& id);
    // Leaves the habit's check-ins and plan items alone.
    void softDeleteHabit(const std::string& id);

    // Not archived, by created_at.
    std::vector<HabitData> listActive();
    // Active habits due on the date that have started by then, in the order of listActive.
    std::vector<HabitData> listScheduledFor(const std::string& date);

    static bool isScheduledFor(const HabitData& habit, std::string_view date);
    // Whether the habit skips days, so that its plan items are laid out ahead of time.
    static bool isIntervalSchedule(const HabitData& habit);
    // Whole calendar days from a to b; none when either is not a date.
    static std::optional<std::int64_t> daysBetween(std::string_view a, std::string_view b);
    // Whole weeks between the Mondays of a's and b's weeks.
    static std::optional<std::int64_t> weeksBetween(std::string_view a, std::string_view b);
    // The Monday of the date's week; text that is not a date comes back unchanged.
    static std::string mondayOf(std::string_view date);

    // Check-ins: at most one row per habit and date; its value is the day's count.
    std::optional<HabitCheckinData> findCheckin(const std::string& habitId, const std::string& date);
    double checkinCount(const std::string& date, const std::string& habitId);
    // 0 when from is after to.
    double checkinCountInRange(const std::string& habitId, const std::string& from, const std::string& to);
    // Each habit with live check-ins from..to: their summed values, those of day alone, and
    // whether day has a "done" one; by habit id.
    struct CheckinSums {
        std::string habitId;
        double range = 0;
        double day = 0;
        bool doneOnDay = false;
    };
    std::vector<CheckinSums> checkinSumsInRange(const std::string& from, const std::string& to, const std::string& day);
    // Ordered by date, then created_at.
    std::vector<HabitCheckinData> listCheckinsRange(const std::string& startDate, const std::string& endDate);
    // One habit's rows of the range, in the same order; read through the (habit, date) key.
    std::vector<HabitCheckinData> listCheckinsRangeOf(const std::string& habitId, const std::string& startDate,
                                                      const std::string& endDate);
    // Ordered by created_at.
    [[nodiscard]] WatchHandle watchCheckinsByDate(const std::string& date,
                                                  std::function<void(const std::vector<HabitCheckinData>&)> onRows);

    // Writes the habit's check-in of the date, reviving a deleted one; returns its id.
    std::string upsertCheckin(const CheckinUpsert& checkin);
    // Each returns the new count; the status and note of the day stay.
    double incrementCheckin(const std::string& date, const std::string& habitId);
    double decrementCheckin(const std::string& date, const std::string& habitId);
    // Also records the check-in as a done plan item ending at the current minute.
    double incrementCheckinAndBackfill(const std::string& date, const std::string& habitId);
    // The day's plan item stays done; deleting the item is what takes it away.
    double decrementCheckinAndBackfill(const std::string& date, const std::string& habitId);
    // False, and nothing written, when there is no such row.
    bool deleteCheckin(const std::string& id);
    // Returns how many live check-ins were deleted.
    int deleteCheckinsOf(const std::string& date, const std::string& habitId);

    // Pending plan items for the next 14 days of an interval habit, one per due day that has
    // none yet; returns their ids in date order.
    std::vector<std::string> materializeUpcoming(const std::string& fromDate, const std::string& habitId);

private:
    void patchHabit(const std::string& id, const HabitCompanion& change, const std::vector<std::string>& logged);
    std::optional<HabitCheckinData> checkinRow(const std::string& habitId, const std::string& date);
    std::optional<std::string> habitPlanItemIdToday(const std::string& date, const std::string& habitId);
    void backfillHabitPlanItem(int minute, const std::string& date, const std::string& habitId,
                               const std::string& habitName);

    ZenPlotDatabase& db_;
    OplogWriter& writer_;
    PlanItemRepository& planItem_;
};

} // namespace zp
