#include "core_data/repositories/DayLogRepository.h"

#include "core_data/repositories/SyncedWrites.h"
#include "core_domain/Clock.h"
#include "core_domain/Dates.h"
#include "core_domain/Ids.h"

#include <array>

namespace zp {

namespace {

Query liveOfDate(const std::string& date) {
    return {.where = "date = ? AND deleted_at IS NULL", .params = {date}};
}

// The eight mood columns of a companion, in column order.
std::array<Field<std::int64_t>*, 8> moodFields(DayLogCompanion& c) {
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
    return db_.dayLog().watch(liveOfDate(date), [onRow = std::move(onRow)](const std::vector<DayLogData>& rows) {
        onRow(rows.empty() ? std::nullopt : std::optional<DayLogData>(rows.front()));
    });
}

std::vector<DayLogData> DayLogRepository::listRange(const std::string& startDate, const std::string& endDate) {
    requireCalendarDate(startDate, "startDate");
    requireCalendarDate(endDate, "endDate");
    return db_.dayLog().select({.where = "date >= ? AND date <= ? AND deleted_at IS NULL",
                                .params = {startDate, endDate},
                                .orderBy = "date ASC"});
}

DayLogData DayLogRepository::ensureByDate(const std::string& date, const std::string& mode) {
    requireCalendarDate(date);
    if (mode != "full" && mode != "minimal") throw InvalidArgumentError("mode", "必须是 full 或 minimal", mode);
    if (auto live = findByDate(date)) return *live;

    std::int64_t now = nowMillis();
    db_.transaction([&] {
        // The date is unique over deleted rows too: a soft-deleted day log comes back to life
        // (with what it held) instead of failing on the key.
        if (auto dead = db_.dayLog().selectSingle({.where = "date = ?", .params = {date}})) {
            DayLogCompanion change = DayLogCompanion::fromData(*dead);
            change.id = Field<std::string>::absent();
            change.createdAt = Field<std::int64_t>::absent();
            change.updatedAt = Field<std::int64_t>::absent();
            change.originDeviceId = Field<std::string>::absent();
            change.rev = Field<std::int64_t>::absent();
            change.deletedAt = std::nullopt;
            // The whole row goes to the log, so a device that never had it can build it.
            std::vector<std::string> image;
            for (const auto& [column, value] : change.toColumns())
                if (!synced::isMetaColumn(column)) image.push_back(column);
            patch(dead->id, change, image);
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
        record.learning = record.good = record.improve = std::string();
        record.controllable = record.uncontrollable = std::string();
        record.nextAction = record.moodNote = std::string();
        for (auto* f : moodFields(record)) *f = std::nullopt;
        record.moodFailed = std::int64_t{0};
        synced::insertRow(writer_, db_.dayLog(), record, now, {.leading = {"date", "mode"}});
    });

    auto row = findByDate(date);
    if (!row) throw StateError("day_log " + date + " 创建后仍读不到，检查是否有并发墓碑");
    return *row;
}

void DayLogRepository::patch(const std::string& id, const DayLogCompanion& change,
                             const std::vector<std::string>& logged) {
    synced::patchRow(writer_, db_.dayLog(), id, change, nowMillis(), logged,
                     "day_log " + id + " 不存在，先调用 ensureByDate");
}

void DayLogRepository::saveReview(const std::string& id, const ReviewDraft& draft) {
    DayLogCompanion change;
    change.learning = draft.learning;
    change.good = draft.good;
    change.improve = draft.improve;
    change.controllable = draft.controllable;
    change.uncontrollable = draft.uncontrollable;
    patch(id, change, {"learning", "good", "improve", "controllable", "uncontrollable"});
}

void DayLogRepository::saveMood(const std::string& id, const MoodSummary& summary, const std::string& nextAction) {
    auto scored = MoodRules::toColumns(summary.scores); // refuses bad scores before any write
    bool failed = summary.failed || MoodRules::hasZero(summary.scores);

    DayLogCompanion change;
    // Every dimension is written: one without a score clears an earlier one.
    for (auto* f : moodFields(change)) *f = std::nullopt;
    for (const auto& [dimension, score] : summary.scores)
        *moodFields(change)[rank(dimension)] = std::int64_t{score};
    change.moodFailed = std::int64_t{failed ? 1 : 0};
    change.moodNote = summary.moodNote;
    change.nextAction = nextAction;

    std::vector<std::string> logged;
    for (const auto& entry : scored) logged.push_back(entry.first);
    logged.insert(logged.end(), {"mood_failed", "mood_note", "next_action"});
    patch(id, change, logged);
}

} // namespace zp
