/*
 * Keeps the log of a calendar date: review texts, mood scores and next action. Callers first
 * obtain the date's row, which is created or revived as needed, and then pass its id to the save
 * methods. Each save fills a companion with just the fields it owns, names the columns to log and
 * goes through one private patch. Reads see live rows only, while the creating path also looks at
 * deleted ones, because a deleted log still occupies its date.
 */
#include "core_data/repositories/DayLogRepository.h"

#include "core_data/repositories/SyncedWrites.h"
#include "core_domain/Clock.h"
#include "core_domain/Dates.h"
#include "core_domain/Ids.h"

#include <algorithm>
#include <array>

namespace zp {

namespace {

// Lookup and watch share this query, so both mean the same row by the live log of a date.
Query liveOfDate(const std::string& date) {
    return {.where = "date = ? AND deleted_at IS NULL", .params = {date}};
}

// The eight mood columns of a companion, in column order.
std::array<Field<std::int64_t>*, 8> moodFields(DayLogCompanion& c) {
    // The pointers lead into c, so c must outlive the array. saveMood picks a field by its
    // position, so the order here must follow the ranks of the dimensions.
    return {&c.mood1, &c.mood2, &c.mood3, &c.mood4, &c.mood5, &c.mood6, &c.mood7, &c.mood8};
}

} // namespace

std::optional<DayLogData> DayLogRepository::findByDate(const std::string& date) {
    requireCalendarDate(date);
    return db_.dayLog().selectSingle(liveOfDate(date));
}

WatchHandle DayLogRepository::watchByDate(const std::string& date,
                                          std::function<void(const std::optional<DayLogData>&)> onRow) {
    requireCalendarDate(date);
    // The callback gets a single optional row; an empty result arrives as nullopt.
    return db_.dayLog().watch(liveOfDate(date), [onRow = std::move(onRow)](const std::vector<DayLogData>& rows) {
        onRow(rows.empty() ? std::nullopt : std::optional<DayLogData>(rows.front()));
    });
}

std::vector<DayLogData> DayLogRepository::listRange(const std::string& startDate, const std::string& endDate) {
    requireCalendarDate(startDate, "startDate");
    requireCalendarDate(endDate, "endDate");
    // Both ends are included, and the dates are compared as text. A start after the end gives an
    // empty list.
    return db_.dayLog().select({.where = "date >= ? AND date <= ? AND deleted_at IS NULL",
                                .params = {startDate, endDate},
                                .orderBy = "date ASC"});
}

DayLogData DayLogRepository::ensureByDate(const std::string& date, const std::string& mode) {
    requireCalendarDate(date);
    if (mode != "full" && mode != "minimal") throw InvalidArgumentError("mode", "必须是 full 或 minimal", mode);
    // A live row is returned untouched, so the mode argument matters only when a new row is made;
    // a revived row keeps its old mode too.
    if (auto live = findByDate(date)) return *live;

    std::int64_t now = nowMillis();
    db_.transaction([&] {
        // The date is unique over deleted rows too: a soft-deleted day log comes back to life
        // (with what it held) instead of failing on the key.
        if (auto dead = db_.dayLog().selectSingle({.where = "date = ?", .params = {date}})) {
            // Logged like an insert (its key and every value that differs from the default), so
            // a device that never had the row can build it.
            DayLogCompanion image = DayLogCompanion::fromData(*dead);
            // The id is passed to revive separately, so it is taken out of the values to write.
            image.id = Field<std::string>::absent();
            std::vector<std::string> logged{"date", "mode"};
            const ChangedFields held = synced::insertPayload(db_.dayLog().schema(), image.toColumns(), {});
            // date and mode are already at the front of the list and must not be named twice.
            for (const auto& item : held.items())
                if (std::find(logged.begin(), logged.end(), item.key()) == logged.end()) logged.push_back(item.key());
            synced::revive(writer_, db_.dayLog(), dead->id, image, now, logged, "day_log " + dead->id + " 不存在");
            return;
        }
        auto record = DayLogCompanion::insert({
            .id = uuidV7(),
            .date = date,
            .createdAt = now,
            .updatedAt = now,
            .originDeviceId = std::string(),
        });
        record.mode = mode;
        synced::insert(writer_, db_.dayLog(), record, now, {.leading = {"date", "mode"}});
    });

    // Read again after the transaction, so the caller gets the row as stored, including what the
    // synced helpers filled in.
    auto row = findByDate(date);
    if (!row) throw StateError("day_log " + date + " 创建后仍读不到，检查是否有并发墓碑");
    return *row;
}

// The text is the error for an id without a usable row; it sends the caller to ensureByDate, which
// supplies such ids.
bool DayLogRepository::patch(const std::string& id, const DayLogCompanion& change,
                             const std::vector<std::string>& logged) {
    return synced::patch(writer_, db_.dayLog(), id, change, nowMillis(), logged,
                     "day_log " + id + " 不存在，先调用 ensureByDate");
}

void DayLogRepository::saveReview(const std::string& id, const ReviewDraft& draft) {
    // All five texts are written, so an empty one in the draft clears what was stored.
    DayLogCompanion change;
    change.learning = draft.learning;
    change.good = draft.good;
    change.improve = draft.improve;
    change.controllable = draft.controllable;
    change.uncontrollable = draft.uncontrollable;
    patch(id, change, {"learning", "good", "improve", "controllable", "uncontrollable"});
}

bool DayLogRepository::saveReviewTexts(const std::string& id, const ReviewTexts& texts) {
    DayLogCompanion change;
    change.learning = texts.learning;
    change.good = texts.good;
    change.improve = texts.improve;
    return patch(id, change, {"learning", "good", "improve"});
}

void DayLogRepository::saveMood(const std::string& id, const MoodSummary& summary, const std::string& nextAction) {
    auto scored = MoodRules::toColumns(summary.scores); // refuses bad scores before any write
    // Either source is enough: the summary's own flag, or a score that hasZero reports.
    bool failed = summary.failed || MoodRules::hasZero(summary.scores);

    DayLogCompanion change;
    // Every dimension is written: one without a score clears an earlier one.
    for (auto* f : moodFields(change)) *f = std::nullopt;
    // The array is a temporary, but its pointers lead into change, so the assignment stays. The
    // rank must lie in 0 to 7.
    for (const auto& [dimension, score] : summary.scores)
        *moodFields(change)[rank(dimension)] = std::int64_t{score};
    change.moodFailed = std::int64_t{failed ? 1 : 0};
    change.moodNote = summary.moodNote;
    change.nextAction = nextAction;

    std::vector<std::string> logged;
    // The logged mood columns are the names that toColumns returned, followed by the three fixed
    // ones.
    for (const auto& entry : scored) logged.push_back(entry.first);
    logged.insert(logged.end(), {"mood_failed", "mood_note", "next_action"});
    patch(id, change, logged);
}

} // namespace zp
