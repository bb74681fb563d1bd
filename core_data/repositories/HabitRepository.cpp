/*
 * Manages habits, their daily check-ins and the plan items that mirror them. Habit writes are
 * validated first and then sent, with the names of the changed columns, through the shared synced
 * helpers. The schedule rules decide on which days a habit is due; they feed both the list for a
 * day and the laying out of upcoming plan items. Check-ins have one row per habit and date, so
 * counting up or down reads the live row and then replaces its value through the upsert. The
 * increment with backfill also marks or creates a done plan item in the same transaction.
 */
#include "core_data/repositories/HabitRepository.h"

#include "core_data/repositories/PlanItemRepository.h"
#include "core_data/repositories/SyncedWrites.h"
#include "core_domain/Clock.h"
#include "core_domain/Dates.h"
#include "core_domain/Habit.h"
#include "core_domain/Ids.h"
#include "core_domain/Text.h"
#include "core_domain/IntegerMath.h"

#include <algorithm>

namespace zp {

namespace {

constexpr std::int64_t upcomingStart = 540; // 09:00
constexpr std::int64_t upcomingEnd = 570;   // 09:30
constexpr int upcomingDays = 14;

// Returns the trimmed name, while the error carries the name as it was given.
std::string requireName(const std::string& name) {
    std::string trimmed(trimText(name));
    if (trimmed.empty()) throw InvalidArgumentError("name", "习惯名不能为空", name);
    return trimmed;
}

InvalidArgumentError timesError(const std::string& message, std::int64_t times) {
    return InvalidArgumentError("frequencyTimes", message, std::to_string(times), false);
}

std::int64_t frequencyLimit(HabitFrequencyUnit unit) {
    switch (unit) {
    case HabitFrequencyUnit::day: return 24;
    case HabitFrequencyUnit::week: return 7;
    case HabitFrequencyUnit::month: return 31;
    }
    // A unit outside the enumerators gets limit 0, so requireFrequency refuses any number of times
    // for it.
    return 0;
}

// The unit and the times are set or cleared together, and the times stay within what the
// unit can hold.
void requireFrequency(std::optional<HabitFrequencyUnit> unit, std::optional<std::int64_t> times) {
    if (!unit && !times) return;
    if (!unit) throw timesError("frequencyUnit 为空时 frequencyTimes 必须为 null", *times);
    if (!times)
        throw InvalidArgumentError("frequencyUnit", "给出 frequencyUnit 时必须同时给出 frequencyTimes",
                                   std::string(code(*unit)));
    // For a week the limit is 7: 7 times pass, while 8 or 0 are refused with the limit in the
    // message.
    const std::int64_t limit = frequencyLimit(*unit);
    if (*times < 1 || *times > limit)
        throw timesError("超出 " + std::string(code(*unit)) + " 的上限 " + std::to_string(limit), *times);
}

// No unit stays null, which is how updateHabit clears the column.
std::optional<std::string> codeOf(std::optional<HabitFrequencyUnit> unit) {
    if (!unit) return std::nullopt;
    return std::string(code(*unit));
}


// An empty list of weekdays matches no date; callers that want "no choice" to mean every day must
// test for that first.
bool weekdayIn(const QDate& date, const std::string& weekdays) {
    const auto days = Habit::parseWeekdays(weekdays);
    return std::find(days.begin(), days.end(), isoWeekday(date)) != days.end();
}

// Due every N-th day (or week) counted from the start; never before it.
bool everyNthMatch(const std::optional<std::int64_t>& n, const std::optional<std::int64_t>& distance) {
    // No interval, or one of 1 or less, means always due, and the distance is then not looked at,
    // not even a negative one. With n 3, distances 0, 3 and 6 match while 4 does not.
    if (!n || *n <= 1) return true;
    // The distance is missing when one of the two dates could not be read; such a habit is not
    // due.
    if (!distance || *distance < 0) return false;
    return *distance % *n == 0;
}

Query liveCheckinsOf(const std::string& habitId, const std::string& date) {
    return {.where = "habit_id = ? AND date = ? AND deleted_at IS NULL", .params = {habitId, date}};
}

} // namespace

// ---- Habits -------------------------------------------------------------------------------

std::string HabitRepository::create(const std::string& name, const std::optional<std::string>& startDate,
                                    const HabitOptions& o) {
    // Name, frequency and start date are all checked before the record is built, so a refused call
    // writes nothing.
    std::string trimmed = requireName(name);
    requireFrequency(o.frequencyUnit, o.frequencyTimes);
    // Without a start date the habit begins today.
    const std::string start = startDate ? *startDate : today();
    requireCalendarDate(start, "startDate");

    auto record = HabitCompanion::insert({
        .id = uuidV7(),
        .name = trimmed,
        .startDate = start,
        .createdAt = std::int64_t{0},
        .updatedAt = std::int64_t{0},
        .originDeviceId = std::string(),
    });
    record.description = o.description;
    record.type = o.type;
    record.targetCount = o.targetCount;
    record.targetUnit = o.targetUnit;
    record.scheduleType = o.scheduleType;
    record.weeklyN = o.weeklyN;
    record.weekdays = o.weekdays;
    // Unit and times passed the check as a pair, so both columns are filled or both are null.
    record.frequencyUnit = codeOf(o.frequencyUnit);
    record.frequencyTimes = o.frequencyTimes;
    // The record holds 0 for both of its times; the current time goes in as an argument of its
    // own.
    synced::insert(writer_, db_.habit(), record, nowMillis(), {.leading = {"name", "start_date"}});
    return record.id.value();
}

// Only name, start date, description and frequency are taken over; the other options keep the
// defaults of HabitOptions.
std::string HabitRepository::createHabit(const ManagedHabit& h) {
    return create(h.name, h.startDate,
                  {.description = h.description, .frequencyUnit = h.frequencyUnit, .frequencyTimes = h.frequencyTimes});
}

void HabitRepository::patchHabit(const std::string& id, const HabitCompanion& change,
                                 const std::vector<std::string>& logged) {
    synced::patch(writer_, db_.habit(), id, change, nowMillis(), logged, "habit " + id + " 不存在");
}

// A field that is not given leaves its column alone. All checks run before the change is put
// together, so a bad frequency also stops a valid new name.
void HabitRepository::updateHabit(const std::string& id, const HabitUpdate& u) {
    if (u.name) requireName(*u.name);
    const bool setsFrequency = u.frequencyUnit || u.frequencyTimes;
    if (u.clearFrequency && setsFrequency)
        throw InvalidArgumentError::withMessage("clearFrequency 为 true 时不能再传 frequencyUnit / frequencyTimes");
    // The pair must be given whole: changing just the times still needs the unit, or
    // requireFrequency throws.
    if (setsFrequency) requireFrequency(u.frequencyUnit, u.frequencyTimes);

    HabitCompanion change;
    std::vector<std::string> logged;
    if (u.name) {
        change.name = std::string(trimText(*u.name));
        logged.push_back("name");
    }
    if (u.description) {
        change.description = *u.description;
        logged.push_back("description");
    }
    if (u.clearFrequency || setsFrequency) {
        // When clearing, both optionals are empty because the check above refused the mix, so
        // these two assignments write null.
        change.frequencyUnit = codeOf(u.frequencyUnit);
        change.frequencyTimes = u.frequencyTimes;
        logged.insert(logged.end(), {"frequency_unit", "frequency_times"});
    }
    // An update without any field ends here, before the id is looked up, so an unknown id raises
    // no error in that case.
    if (logged.empty()) return;
    patchHabit(id, change, logged);
}

// An archived habit drops out of listActive but is not deleted; its row and check-ins stay.
void HabitRepository::archive(const std::string& id) {
    HabitCompanion change;
    change.archived = std::int64_t{1};
    patchHabit(id, change, {"archived"});
}

void HabitRepository::softDeleteHabit(const std::string& id) {
    const std::int64_t now = nowMillis();
    // The row is read in the same transaction as the delete, so that a missing habit and an
    // already deleted one get their own messages. Deleting twice is therefore an error.
    db_.transaction([&] {
        auto row = db_.habit().findById(id);
        if (!row) throw StateError("habit " + id + " 不存在");
        if (row->deletedAt) throw StateError("habit " + id + " 已删除");
        synced::softDelete(writer_, db_.habit(), id, now);
    });
}

std::vector<HabitData> HabitRepository::listActive() {
    return db_.habit().select({.where = "archived = 0 AND deleted_at IS NULL", .orderBy = "created_at ASC, id ASC"});
}

std::vector<HabitData> HabitRepository::listScheduledFor(const std::string& date) {
    requireCalendarDate(date);
    std::vector<HabitData> out;
    // isScheduledFor does not look at the start date for every schedule type, so it is compared
    // here as well.
    for (auto& habit : listActive())
        if (isScheduledFor(habit, date) && habit.startDate <= date) out.push_back(std::move(habit));
    return out;
}

// ---- Schedule rules -----------------------------------------------------------------------

bool HabitRepository::isScheduledFor(const HabitData& habit, std::string_view date) {
    const auto day = parseIsoDate(date);
    if (!day) return false;
    // This type goes by the weekdays alone; weeklyN plays no part.
    if (habit.scheduleType == "weekdays") return weekdayIn(*day, habit.weekdays);
    if (habit.scheduleType == "weekly_n") {
        // Without chosen weekdays every readable date is due, whatever weeklyN says.
        if (Habit::parseWeekdays(habit.weekdays).empty()) return true;
        if (!weekdayIn(*day, habit.weekdays)) return false;
        // Whole calendar weeks are counted, not spans of seven days from the start. With weeklyN
        // 2, a start on a Wednesday and Monday chosen, the next Monday is one week on and not due;
        // the Monday after it is two weeks on and due.
        return everyNthMatch(habit.weeklyN, weeksBetween(habit.startDate, date));
    }
    // Any other type uses weeklyN as an interval in days, despite its name.
    return everyNthMatch(habit.weeklyN, daysBetween(habit.startDate, date));
}

// Tells whether the habit recurs at an interval worth laying out ahead; materializeUpcoming does
// nothing for the rest. With weekly_n and chosen weekdays an interval of 1 is enough, while a day
// interval must exceed 1, since 1 would simply be every day.
bool HabitRepository::isIntervalSchedule(const HabitData& habit) {
    if (!habit.weeklyN || *habit.weeklyN <= 0) return false;
    if (habit.scheduleType == "weekly_n") return !Habit::parseWeekdays(habit.weekdays).empty();
    return *habit.weeklyN > 1;
}

// The result is signed: negative when b lies before a, and empty when either text is no date.
std::optional<std::int64_t> HabitRepository::daysBetween(std::string_view a, std::string_view b) {
    const auto from = parseIsoDate(a);
    const auto to = parseIsoDate(b);
    if (!from || !to) return std::nullopt;
    // Calendar days, so a daylight-saving change never shifts the count.
    return from->daysTo(*to);
}

std::string HabitRepository::mondayOf(std::string_view date) {
    const auto day = parseIsoDate(date);
    // Unreadable text is handed back as it is; daysBetween then fails to read it, so weeksBetween
    // ends up empty.
    if (!day) return std::string(date);
    // Weekdays count from Monday as 1, so a Wednesday (3) moves back 2 days, a Sunday (7) moves
    // back 6 and a Monday stays.
    return isoDate(day->addDays(1 - isoWeekday(*day)));
}

std::optional<std::int64_t> HabitRepository::weeksBetween(std::string_view a, std::string_view b) {
    const auto days = daysBetween(mondayOf(a), mondayOf(b));
    if (!days) return std::nullopt;
    // Two Mondays are a multiple of seven days apart, so nothing is rounded; -7 days gives -1
    // week, which everyNthMatch treats as before the start.
    return floorDiv(*days, 7);
}

// ---- Check-ins ----------------------------------------------------------------------------

std::optional<HabitCheckinData> HabitRepository::checkinRow(const std::string& habitId, const std::string& date) {
    // Sees deleted rows too, unlike findCheckin; upsertCheckin needs this to find a row to revive.
    return db_.habitCheckin().selectSingle({.where = "habit_id = ? AND date = ?", .params = {habitId, date}});
}

std::optional<HabitCheckinData> HabitRepository::findCheckin(const std::string& habitId, const std::string& date) {
    requireCalendarDate(date);
    return db_.habitCheckin().selectSingle(liveCheckinsOf(habitId, date));
}

double HabitRepository::checkinCount(const std::string& date, const std::string& habitId) {
    // The order of the two arguments turns round here. Both are strings, so the compiler will not
    // notice a mix-up.
    auto row = findCheckin(habitId, date);
    return row ? row->value : 0.0;
}

double HabitRepository::checkinCountInRange(const std::string& habitId, const std::string& from,
                                            const std::string& to) {
    requireCalendarDate(from, "from");
    requireCalendarDate(to, "to");
    // A reversed range counts as empty and is not an error.
    if (from > to) return 0.0;
    double sum = 0.0;
    for (const auto& row : db_.habitCheckin().select(
             {.where = "habit_id = ? AND date >= ? AND date <= ? AND deleted_at IS NULL", .params = {habitId, from, to}}))
        sum += row.value;
    return sum;
}

std::vector<HabitRepository::CheckinSums> HabitRepository::checkinSumsInRange(const std::string& from,
                                                                            const std::string& to,
                                                                            const std::string& day) {
    requireCalendarDate(from, "from");
    requireCalendarDate(to, "to");
    // A habit without a live check-in in the range gets no entry at all. The range filter applies
    // before the sums, so day should lie inside it: with value 2 on Monday and 1 on Tuesday, and
    // day set to Tuesday, range is 3 and day is 1.
    std::vector<CheckinSums> out;
    // Only the columns of the live-day index, so the week of every habit is read from it alone.
    db_.forEachRow("SELECT habit_id, total(value), total(CASE WHEN date = ?3 THEN value ELSE 0 END),"
                   " max(date = ?3 AND status = 'done') FROM habit_checkin WHERE date >= ?1 AND date <= ?2 AND deleted_at IS NULL GROUP BY habit_id ORDER BY habit_id",
                   {from, to, day}, [&out](std::vector<SqlValue>& values) {
                       // SQLite's total gives a floating-point number even for whole values, and
                       // max over a comparison gives an integer; std::get throws on any other
                       // type, so a change to the query must keep these types and the column
                       // order.
                       out.push_back({.habitId = std::get<std::string>(values[0]),
                                      .range = std::get<double>(values[1]),
                                      .day = std::get<double>(values[2]),
                                      .doneOnDay = std::get<std::int64_t>(values[3]) != 0});
                   });
    return out;
}

std::vector<HabitCheckinData> HabitRepository::listCheckinsRange(const std::string& startDate,
                                                                 const std::string& endDate) {
    requireCalendarDate(startDate, "startDate");
    requireCalendarDate(endDate, "endDate");
    // Rows of one date follow their creation time, with the id to settle ties.
    return db_.habitCheckin().select({.where = "date >= ? AND date <= ? AND deleted_at IS NULL",
                                      .params = {startDate, endDate},
                                      .orderBy = "date ASC, created_at ASC, id ASC"});
}

std::vector<HabitCheckinData> HabitRepository::listCheckinsRangeOf(const std::string& habitId,
                                                                   const std::string& startDate,
                                                                   const std::string& endDate) {
    requireCalendarDate(startDate, "startDate");
    requireCalendarDate(endDate, "endDate");
    return db_.habitCheckin().select({.where = "habit_id = ? AND date >= ? AND date <= ? AND deleted_at IS NULL",
                                      .params = {habitId, startDate, endDate},
                                      .orderBy = "date ASC, created_at ASC, id ASC"});
}

WatchHandle HabitRepository::watchCheckinsByDate(const std::string& date,
                                                 std::function<void(const std::vector<HabitCheckinData>&)> onRows) {
    requireCalendarDate(date);
    return db_.habitCheckin().watch(
        {.where = "date = ? AND deleted_at IS NULL", .params = {date}, .orderBy = "created_at ASC, id ASC"},
        std::move(onRows));
}

// Sets the value, it does not add to it; the counting methods work out the new value first.
// Returns the id of the new row or of the one that was already there.
std::string HabitRepository::upsertCheckin(const CheckinUpsert& c) {
    requireCalendarDate(c.date);
    const std::int64_t now = nowMillis();
    const std::string status(code(c.status));
    return db_.transaction([&] {
        // Said plainly rather than left to the foreign key.
        if (!db_.habit().findById(c.habitId)) throw StateError("habit " + c.habitId + " 不存在");
        // The lookup and the write share the transaction, so the choice between insert and revive
        // rests on the row as it is now.
        auto row = checkinRow(c.habitId, c.date);
        if (!row) {
            auto record = HabitCheckinCompanion::insert({
                .id = uuidV7(),
                .habitId = c.habitId,
                .date = c.date,
                .value = c.value,
                .status = status,
                .note = c.note,
                .createdAt = std::int64_t{0},
                .updatedAt = std::int64_t{0},
                .originDeviceId = std::string(),
            });
            synced::insert(writer_, db_.habitCheckin(), record, now, {.leading = {"habit_id", "date", "status", "value"}});
            return record.id.value();
        }

        // The pair is unique over deleted rows too: a deleted check-in comes back to life.
        HabitCheckinCompanion change;
        change.value = c.value;
        change.status = status;
        change.note = c.note;
        // Live rows log just the three fields a check-in can change.
        std::vector<std::string> logged{"status", "value", "note"};
        // A revived row names its key, as a new one does.
        if (row->deletedAt) logged = {"habit_id", "date", "status", "value", "note"};
        // The key is copied from the stored row, so its value does not change, but the log entry
        // of a revived row has something to show for habit_id and date.
        change.habitId = row->habitId;
        change.date = row->date;
        synced::revive(writer_, db_.habitCheckin(), row->id, change, now, logged,
                       "habit_checkin " + row->id + " 不存在");
        return row->id;
    });
}

double HabitRepository::incrementCheckin(const std::string& date, const std::string& habitId) {
    requireCalendarDate(date);
    // Read and write together, so that two quick taps count twice.
    return db_.transaction([&] {
        // Only a live row counts. After a check-in of 5 was deleted, the next tap gives 1, and the
        // upsert overwrites the old 5.
        const auto live = findCheckin(habitId, date);
        const double value = (live ? live->value : 0.0) + 1.0;
        // An existing status is kept; only a missing row or an unreadable code becomes done.
        const CheckinStatus status =
            live ? fromCode<CheckinStatus>(live->status).value_or(CheckinStatus::done) : CheckinStatus::done;
        // upsertCheckin opens a transaction inside this one, so db_.transaction has to allow
        // nesting.
        upsertCheckin({.habitId = habitId, .date = date, .value = value, .status = status,
                       .note = live ? live->note : std::string()});
        return value;
    });
}

double HabitRepository::decrementCheckin(const std::string& date, const std::string& habitId) {
    requireCalendarDate(date);
    return db_.transaction([&] {
        const auto live = findCheckin(habitId, date);
        // Nothing to lower: 0 is returned and no row is made.
        if (!live) return 0.0;
        // The value stops at 0, so 0.5 becomes 0 and not -0.5.
        const double value = std::max(0.0, live->value - 1.0);
        // A count already at 0 writes nothing. A count that falls to 0 keeps its live row; it is
        // not deleted.
        if (value != live->value)
            upsertCheckin({.habitId = habitId, .date = date, .value = value,
                           .status = fromCode<CheckinStatus>(live->status).value_or(CheckinStatus::done),
                           .note = live->note});
        return value;
    });
}

double HabitRepository::incrementCheckinAndBackfill(const std::string& date, const std::string& habitId) {
    requireCalendarDate(date);
    // Always the time of day now, also when checking in on another date.
    const int minute = std::clamp(minuteOfDayNow(nowMillis()), 0, 1439);
    return db_.transaction([&] {
        // Read before counting, because the plan item needs the habit's name as its title and
        // note.
        const auto habit = db_.habit().findById(habitId);
        if (!habit) throw StateError("habit " + habitId + " 不存在");
        // Both steps run in the outer transaction, so a failing plan item also takes back the
        // count.
        const double value = incrementCheckin(date, habitId);
        backfillHabitPlanItem(minute, date, habitId, habit->name);
        return value;
    });
}

// Lowers the count only; plan items are not touched.
double HabitRepository::decrementCheckinAndBackfill(const std::string& date, const std::string& habitId) {
    return decrementCheckin(date, habitId);
}

// Works for any date, not just the current one. If several live items exist, the oldest is taken,
// so repeated calls settle on the same one.
std::optional<std::string> HabitRepository::habitPlanItemIdToday(const std::string& date, const std::string& habitId) {
    auto rows = db_.planItem().select(
        {.where = "date = ? AND source_type = 'habit' AND source_id = ? AND deleted_at IS NULL",
         .params = {date, habitId},
         .orderBy = "created_at ASC, id ASC",
         .limit = 1});
    if (rows.empty()) return std::nullopt;
    return rows.front().id;
}

void HabitRepository::backfillHabitPlanItem(int minute, const std::string& date, const std::string& habitId,
                                            const std::string& habitName) {
    const std::int64_t m = std::clamp(minute, 0, 1439);
    // The slot is the quarter of an hour before the check-in: minute 600 gives 585 to 600, and
    // minute 10 gives 0 to 10.
    const std::int64_t start = std::clamp<std::int64_t>(m - 15, 0, 1439);
    // At minute 0 the start cannot move back, so the end becomes 1; the slot is never empty.
    const std::int64_t end = start < m ? m : start + 1;
    const std::string note = "习惯打卡：" + habitName;
    const std::int64_t now = nowMillis();

    // Each further check-in on the date rewrites this one item, so the day keeps one entry that
    // shows the latest time.
    if (auto existing = habitPlanItemIdToday(date, habitId)) {
        // An upcoming or earlier record becomes this check-in's; title and date stay.
        PlanItemCompanion change;
        change.plannedStart = start;
        change.plannedEnd = end;
        change.status = std::string(code(PlanStatus::done));
        change.doneAt = now;
        change.resultNote = note;
        synced::patch(writer_, db_.planItem(), *existing, change, now,
                         {"status", "result_note", "done_at", "planned_start", "planned_end"},
                         "plan_item " + *existing + " 不存在");
        return;
    }
    // Without an item for the day, one is added that is already done. source_type and source_id
    // must be set as here, since habitPlanItemIdToday finds it by them next time.
    planItem_.insert({.date = date,
                                             .detail = "",
                                             .estMinutes = std::nullopt,
                                             .id = uuidV7(),
                                             .isHabitRef = 1,
                                             .quadrant = std::nullopt,
                                             .sourceId = habitId,
                                             .sourceType = "habit",
                                             .title = habitName,
                                             .plannedEnd = end,
                                             .plannedStart = start,
                                             .status = std::string(code(PlanStatus::done)),
                                             .doneAt = now,
                                             .resultNote = note});
}

bool HabitRepository::deleteCheckin(const std::string& id) {
    const std::int64_t now = nowMillis();
    return db_.transaction([&] {
        // Nothing to delete: no row changes and nothing goes to the log.
        if (!db_.habitCheckin().findById(id)) return false;
        return synced::softDelete(writer_, db_.habitCheckin(), id, now);
    });
}

int HabitRepository::deleteCheckinsOf(const std::string& date, const std::string& habitId) {
    requireCalendarDate(date);
    return db_.transaction([&] {
        int deleted = 0;
        // The rows are fetched before the first one is deleted, so the deletes do not disturb the
        // loop. Only those that deleteCheckin reports as deleted are counted.
        for (const auto& row : db_.habitCheckin().select(liveCheckinsOf(habitId, date)))
            if (deleteCheckin(row.id)) ++deleted;
        return deleted;
    });
}

// Lays out open plan items for the days the habit is due, and returns the ids of the new ones in
// date order. A missing or deleted habit is an error, while an archived one or one without an
// interval just gives an empty list.
std::vector<std::string> HabitRepository::materializeUpcoming(const std::string& fromDate, const std::string& habitId) {
    requireCalendarDate(fromDate, "fromDate");
    const auto habit =
        db_.habit().selectSingle({.where = "id = ? AND deleted_at IS NULL", .params = {habitId}});
    if (!habit) throw StateError("习惯不存在或已删除：" + habitId);
    if (habit->archived != 0 || !isIntervalSchedule(*habit)) return {};

    PlanItemRepository& items = planItem_;
    std::vector<std::string> created;
    // The first day is fromDate itself, so offsets run from 0 to 13. An every-third-day habit that
    // starts on fromDate is due at offsets 0, 3, 6, 9 and 12.
    for (int offset = 0; offset < upcomingDays; ++offset) {
        const std::string day = shiftIsoDate(fromDate, offset);
        // The start date needs its own test: with weekly_n and an interval of 1, isScheduledFor
        // also accepts days before it.
        if (day < habit->startDate || !isScheduledFor(*habit, day)) continue;
        // This also makes a repeated call harmless, since days laid out earlier are passed over.
        if (habitPlanItemIdToday(day, habitId)) continue; // any status: done days are not laid out again
        // No status or completion time is given here, in contrast to the done item that
        // backfillHabitPlanItem inserts; a later check-in on that day takes this item over.
        created.push_back(items.insert({.date = day,
                                        .detail = "",
                                        .estMinutes = std::nullopt,
                                        .id = uuidV7(),
                                        .isHabitRef = 1,
                                        .quadrant = std::nullopt,
                                        .sourceId = habitId,
                                        .sourceType = "habit",
                                        .title = habit->name,
                                        .plannedEnd = upcomingEnd,
                                        .plannedStart = upcomingStart}));
    }
    return created;
}

} // namespace zp
