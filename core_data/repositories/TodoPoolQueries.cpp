#include "core_data/repositories/TodoPoolQueries.h"

#include "core_db/ZenPlotDatabase.h"

#include <algorithm>

namespace zp {

namespace {

// The unary plus keeps the planner off the status index: with it SQLite would read every open
// and done row and sort them for each page instead of walking the pool-order index.
constexpr const char* live = "deleted_at IS NULL AND +status IN ('open', 'done')";

PoolTodo toPoolTodo(const TodoData& row) {
    auto codeOf = [](const std::optional<std::string>& text) {
        return text ? std::optional<std::string_view>(*text) : std::nullopt;
    };
    PoolTodo out;
    out.todo = {.id = row.id,
                .title = row.title,
                .detail = row.detail,
                .estMinutes = row.estMinutes,
                .dueDate = row.dueDate,
                .quadrant = fromCode<Quadrant>(codeOf(row.quadrant)),
                .priorityAbc = fromCode<PriorityAbc>(codeOf(row.priorityAbc)),
                .status = fromCode<TodoStatus>(row.status).value_or(TodoStatus::open)};
    out.createdAt = row.createdAt;
    return out;
}

} // namespace

std::int64_t TodoPoolQueries::countOpen() {
    return db_.todo().count("deleted_at IS NULL AND status = 'open'");
}

std::vector<PoolTodo> TodoPoolQueries::select(const std::string& condition, const std::vector<std::string>& text,
                                              std::optional<std::int64_t> createdAt, int limit) {
    Params params;
    if (createdAt) params.emplace_back(*createdAt);
    for (const auto& t : text) params.emplace_back(t);
    std::vector<PoolTodo> out;
    for (const auto& row : db_.todo().select({.where = std::string(live) + condition,
                                               .params = params,
                                               .orderBy = "created_at ASC, id ASC",
                                               .limit = limit}))
        out.push_back(toPoolTodo(row));
    return out;
}

std::vector<PoolTodo> TodoPoolQueries::after(const std::optional<PoolKey>& key, int limit) {
    if (!key) return select("", {}, std::nullopt, limit);
    return select(" AND (created_at, id) > (?, ?)", {key->id}, key->createdAt, limit);
}

std::vector<PoolTodo> TodoPoolQueries::through(const PoolKey& key, int limit) {
    return select(" AND (created_at, id) <= (?, ?)", {key.id}, key.createdAt, limit);
}

std::optional<PoolTodo> TodoPoolQueries::find(const std::string& id) {
    auto rows = select(" AND id = ?", {id}, std::nullopt, 1);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::map<std::string, std::int64_t> TodoPoolQueries::slottedStarts(const std::vector<std::string>& ids) {
    std::map<std::string, std::int64_t> out;
    // Bound parameters a chunk at a time, well below SQLite's limit.
    constexpr std::size_t chunk = 400;
    for (std::size_t from = 0; from < ids.size(); from += chunk) {
        const std::size_t to = std::min(ids.size(), from + chunk);
        std::string marks;
        Params params;
        for (std::size_t i = from; i < to; ++i) {
            marks += i == from ? "?" : ", ?";
            params.emplace_back(ids[i]);
        }
        const auto rows = db_.select("SELECT source_todo_id, planned_start FROM plan_item WHERE source_todo_id IN (" +
                                         marks +
                                         ") AND deleted_at IS NULL AND planned_start IS NOT NULL"
                                         " ORDER BY date ASC, planned_start ASC",
                                     params);
        for (const auto& row : rows) out.try_emplace(row.text("source_todo_id"), row.integer("planned_start"));
    }
    return out;
}

} // namespace zp
