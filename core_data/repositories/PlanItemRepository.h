#pragma once

#include "core_db/OplogWriter.h"
#include "core_domain/Enums.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zp {

class HabitRepository;
class LearningRepository;

// An item placed at a time of day by a rule (a recurring task, a scheduled learning section).
struct ScheduledPlanItem {
    std::string date;
    std::string detail;
    std::optional<std::int64_t> estMinutes;
    std::optional<std::string> originRef;
    std::int64_t plannedEnd = 0;
    std::int64_t plannedStart = 0;
    std::optional<std::string> sourceId;
    std::string title;
};

// A studied learning section to record in the day's plan.
struct LearningBackfill {
    std::string date;
    std::string materialId;
    std::int64_t plannedEnd = 0;
    std::int64_t plannedStart = 0;
    std::string sectionId;
    std::string title;
};

// The entries of each day's plan. Lists and watches give live rows only.
class PlanItemRepository {
public:
    // The habit and learning repositories release what a deleted item stood for; without them
    // softDeleteWithSource only deletes.
    PlanItemRepository(ZenPlotDatabase& db, OplogWriter& writer, HabitRepository* habit = nullptr,
                       LearningRepository* learning = nullptr)
        : db_(db), writer_(writer), habit_(habit), learning_(learning) {}

    // Ordered by created_at, then id.
    std::vector<PlanItemData> listByDate(const std::string& date);
    [[nodiscard]] WatchHandle watchByDate(const std::string& date,
                                          std::function<void(const std::vector<PlanItemData>&)> onRows);
    // Ordered by date, then created_at, then id.
    std::vector<PlanItemData> listRange(const std::string& startDate, const std::string& endDate);
    // The item's title, deleted items too; none when there is no such item or its title is NULL.
    std::optional<std::string> titleOf(const std::string& id);

    // Each returns the new item's id.
    std::string create(const std::string& date, const std::string& title,
                       std::optional<Quadrant> quadrant = std::nullopt);
    std::string createScheduled(const ScheduledPlanItem& item);
    // The new or merged item's id; none when the section is already recorded on that date.
    std::optional<std::string> createLearningBackfill(const LearningBackfill& backfill);

    void setStatus(const std::string& id, PlanStatus status);
    void setTitle(const std::string& id, const std::string& title);
    void setDetail(const std::string& id, const std::string& detail);
    void setResultNote(const std::string& id, const std::string& note);
    void setQuadrant(const std::string& id, std::optional<Quadrant> quadrant);

    // Also deletes the recurring occurrences that point at the item.
    void softDelete(const std::string& id);
    // Also undoes what the item stood for on its date: a habit's check-ins, a studied learning
    // section. A missing or already deleted item is left alone.
    void softDeleteWithSource(const std::string& id);

    // A row as the repositories and stores that own a source (todos, habits, the day grid)
    // write it; no checks beyond the table's. Every plan_item insert goes through here.
    struct NewItem {
        std::string date;
        std::string detail;
        std::optional<std::int64_t> estMinutes;
        std::string id;
        std::int64_t isHabitRef = 0;
        std::optional<std::string> quadrant;
        std::optional<std::string> sourceId;
        std::string sourceType;
        std::string title;
        std::optional<std::string> originRef;
        std::optional<std::int64_t> plannedEnd;
        std::optional<std::int64_t> plannedStart;
        // A habit check-in records an item that is done from the start.
        std::string status = "pending";
        std::optional<std::int64_t> doneAt;
        std::string resultNote;
        std::optional<std::string> sourceTodoId;
        std::optional<std::string> priorityAbc;
        // Payload keys logged first, whatever their value.
        std::vector<std::string> logged = {"date", "title"};
        // The caller's instant, when the item must carry the same time as other writes.
        std::optional<std::int64_t> now;
    };
    // Returns the item's id.
    std::string insert(const NewItem& item);

private:
    std::vector<PlanItemData> query(const std::string& where, const Params& params, const std::string& orderBy);
    void patch(const std::string& id, const PlanItemCompanion& change, const std::vector<std::string>& logged,
               std::optional<std::int64_t> nowOverride = std::nullopt);
    std::optional<PlanItemData> rowOf(const std::string& id);
    void softDeleteOccurrencesOf(const std::string& planItemId, std::int64_t now);
    void releaseSourceOf(const PlanItemData& row);
    std::optional<PlanItemData> overlappingLearningRow(const std::string& date, const std::string& materialRef,
                                                       std::int64_t plannedStart, std::int64_t plannedEnd);
    static std::optional<std::string> sectionIdOfOriginRef(const std::optional<std::string>& ref);
    // "learning:<material>:<section>" split at its last ":" into ("learning:<material>", section).
    static std::optional<std::pair<std::string, std::string>> splitLearningOriginRef(const std::string& ref);
    // The section ids of a merged item: its own, those of its note, then the new one, each once.
    static std::string learningSectionNote(const std::string& note, const std::optional<std::string>& ownSectionId,
                                           const std::string& newSectionId);

    ZenPlotDatabase& db_;
    OplogWriter& writer_;
    HabitRepository* habit_;
    LearningRepository* learning_;
};

} // namespace zp
