#include "core_data/repositories/TodoPoolQueries.h"

#include "core_db/ZenPlotDatabase.h"

#include <algorithm>
#include <iterator>
#include <tuple>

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

// The rail's two runs of open to-dos; an empty due date counts as none, as on screen.
constexpr const char* openDated = "deleted_at IS NULL AND status = 'open' AND due_date > ''";
// The undated in two runs that each walk the rail's index in pool order: no date, and a date
// stored empty (another device's row).
constexpr const char* openNoDate = "deleted_at IS NULL AND status = 'open' AND due_date IS NULL";
constexpr const char* openEmptyDate = "deleted_at IS NULL AND status = 'open' AND due_date = ''";
constexpr const char* datedOrder = "due_date ASC, created_at ASC, id ASC";
constexpr const char* undatedOrder = "created_at ASC, id ASC";

} // namespace

DueKey PoolTodo::dueKey() const {
    std::optional<std::string> due;
    if (todo.dueDate && !todo.dueDate->empty()) due = todo.dueDate;
    return {std::move(due), createdAt, todo.id};
}

bool dueOrderBefore(const DueKey& a, const DueKey& b) {
    if (a.due.has_value() != b.due.has_value()) return a.due.has_value();
    if (a.due && *a.due != *b.due) return *a.due < *b.due;
    return std::tie(a.createdAt, a.id) < std::tie(b.createdAt, b.id);
}

std::int64_t TodoPoolQueries::countOpen() {
    return db_.todo().count("deleted_at IS NULL AND status = 'open'");
}

std::int64_t TodoPoolQueries::countDone() {
    return db_.todo().count("deleted_at IS NULL AND status = 'done'");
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

std::vector<PoolTodo> TodoPoolQueries::selectOpen(const std::string& condition, Params params,
                                                  const std::string& orderBy, int limit) {
    std::vector<PoolTodo> out;
    if (limit <= 0) return out;
    for (const auto& row :
         db_.todo().select({.where = condition, .params = std::move(params), .orderBy = orderBy, .limit = limit}))
        out.push_back(toPoolTodo(row));
    return out;
}

std::vector<PoolTodo> TodoPoolQueries::openByDueAfter(const std::optional<DueKey>& key, int limit) {
    std::vector<PoolTodo> out;
    if (!key || key->due) {
        if (key)
            out = selectOpen(std::string(openDated) + " AND (due_date, created_at, id) > (?, ?, ?)",
                             {*key->due, key->createdAt, key->id}, datedOrder, limit);
        else
            out = selectOpen(openDated, {}, datedOrder, limit);
        if (int(out.size()) >= limit) return out;
        auto undated = selectUndated("", {}, limit - int(out.size()));
        std::move(undated.begin(), undated.end(), std::back_inserter(out));
        return out;
    }
    return selectUndated(" AND (created_at, id) > (?, ?)", {key->createdAt, key->id}, limit);
}

std::vector<PoolTodo> TodoPoolQueries::selectUndated(const std::string& condition, const Params& params, int limit) {
    auto none = selectOpen(std::string(openNoDate) + condition, params, undatedOrder, limit);
    auto empty = selectOpen(std::string(openEmptyDate) + condition, params, undatedOrder, limit);
    if (empty.empty()) return none;
    std::vector<PoolTodo> out;
    std::merge(std::make_move_iterator(none.begin()), std::make_move_iterator(none.end()),
               std::make_move_iterator(empty.begin()), std::make_move_iterator(empty.end()), std::back_inserter(out),
               [](const PoolTodo& a, const PoolTodo& b) { return a.key() < b.key(); });
    if (int(out.size()) > limit) out.resize(std::size_t(limit));
    return out;
}

std::vector<PoolTodo> TodoPoolQueries::openByDueThrough(const DueKey& key, int limit) {
    if (key.due)
        return selectOpen(std::string(openDated) + " AND (due_date, created_at, id) <= (?, ?, ?)",
                          {*key.due, key.createdAt, key.id}, datedOrder, limit);
    auto out = selectOpen(openDated, {}, datedOrder, limit);
    auto undated = selectUndated(" AND (created_at, id) <= (?, ?)", {key.createdAt, key.id}, limit - int(out.size()));
    std::move(undated.begin(), undated.end(), std::back_inserter(out));
    return out;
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
