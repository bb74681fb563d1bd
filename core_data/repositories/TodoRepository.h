#pragma once

#include "core_data/repositories/ReminderRepository.h"
#include "core_db/OplogWriter.h"
#include "core_domain/Entities.h"

#include <optional>
#include <string>
#include <vector>

namespace zp {

class PlanItemRepository;

// The reminder channels of a todo's plan item, to preset the boxes when it is planned again.
struct TodoPlanState {
    bool notifyPc = false;
    bool notifyMobile = false;

    bool operator==(const TodoPlanState&) const = default;
};

// The todo pool, and pulling a todo into a day's plan. Lists give live todos only, ordered by
// created_at, then id.
class TodoRepository {
public:
    TodoRepository(ZenPlotDatabase& db, OplogWriter& writer, PlanItemRepository& planItem, ReminderRepository& reminder)
        : db_(db), writer_(writer), planItem_(planItem), reminder_(reminder) {}

    std::vector<Todo> listOpen();
    std::vector<Todo> listWithDone();

    // The quadrant is a stored code ("Q1".."Q4"); the table refuses anything else.
    std::string create(const std::string& title, const std::optional<std::string>& dueDate = std::nullopt,
                       std::optional<std::int64_t> estMinutes = std::nullopt,
                       const std::optional<std::string>& quadrant = std::nullopt);
    void setTitle(const std::string& id, const std::string& title);
    void setDueDate(const std::string& id, const std::string& dueDate);
    // Removes the due date; a to-do without one writes nothing.
    void clearDueDate(const std::string& id);
    void setQuadrant(const std::string& id, Quadrant quadrant);
    void markDone(const std::string& id);
    void markUndone(const std::string& id);
    void softDelete(const std::string& id);

    // Puts the todo on the date, or moves its open plan item there; keeps that item's
    // reminder when a start is known. Returns the plan item's id.
    std::string pullToPlan(const std::string& id, const std::string& date,
                           std::optional<std::int64_t> plannedStart = std::nullopt,
                           std::optional<bool> notifyPc = std::nullopt,
                           std::optional<bool> notifyMobile = std::nullopt);
    // None when the todo has no open plan item.
    std::optional<TodoPlanState> findTodoPlan(const std::string& id);

private:
    std::vector<Todo> listWhere(const std::string& where, const Params& params);
    std::optional<TodoData> rowOf(const std::string& id);
    // The todo's plan items that are neither done nor cancelled, latest changed first.
    std::vector<PlanItemData> todoPlanRows(const std::string& todoId);
    // One field of a live todo; a value the row already holds writes nothing.
    void patch(const std::string& id, const TodoCompanion& change, const std::vector<std::string>& logged);
    std::string rescheduleTodoPlan(const PlanItemData& item, const std::string& date,
                                   std::optional<bool> notifyMobile, std::optional<bool> notifyPc,
                                   std::optional<std::int64_t> plannedStart);
    TodoPlanState reminderChannelsOf(const std::string& planItemId, std::optional<bool> fallbackPc,
                                     std::optional<bool> fallbackMobile);
    static Todo toEntity(const TodoData& row);

    ZenPlotDatabase& db_;
    OplogWriter& writer_;
    PlanItemRepository& planItem_;
    ReminderRepository& reminder_;
};

} // namespace zp
