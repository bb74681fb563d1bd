#pragma once

#include "core_db/sql/SqlValue.h"
#include "core_domain/Entities.h"

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zp {

class ZenPlotDatabase;

// A to-do's place in the pool: creation time, then id.
struct PoolKey {
    std::int64_t createdAt = 0;
    std::string id;

    auto operator<=>(const PoolKey&) const = default;
    bool operator==(const PoolKey&) const = default;
};

// A to-do's place in the Today rail: the dated ones by due date, then the undated; within a
// date, pool order.
struct DueKey {
    std::optional<std::string> due; // none for an undated to-do
    std::int64_t createdAt = 0;
    std::string id;

    bool operator==(const DueKey&) const = default;
};

struct PoolTodo {
    Todo todo;
    std::int64_t createdAt = 0;

    PoolKey key() const { return {createdAt, todo.id}; }
    DueKey dueKey() const;
    bool operator==(const PoolTodo&) const = default;
};

// True when a comes before b in the rail's order.
bool dueOrderBefore(const DueKey& a, const DueKey& b);

// Bounded reads of the live pool (open and done, not deleted) in pool order, so a screen reads
// the rows it shows and never the whole table.
class TodoPoolQueries {
public:
    explicit TodoPoolQueries(ZenPlotDatabase& db) : db_(db) {}

    std::int64_t countOpen();
    std::int64_t countDone();
    // At most limit to-dos after the key (from the first without one).
    std::vector<PoolTodo> after(const std::optional<PoolKey>& key, int limit);
    // At most limit to-dos from the first up to and including the key.
    std::vector<PoolTodo> through(const PoolKey& key, int limit);
    // At most limit open to-dos in the rail's order after the key (from the first without one).
    std::vector<PoolTodo> openByDueAfter(const std::optional<DueKey>& key, int limit);
    // At most limit open to-dos in the rail's order, from the first up to and including the key.
    std::vector<PoolTodo> openByDueThrough(const DueKey& key, int limit);
    // A live to-do by id.
    std::optional<PoolTodo> find(const std::string& id);
    // For each of the ids that has one, the planned start of its earliest slotted plan item
    // (earlier date first, then start).
    std::map<std::string, std::int64_t> slottedStarts(const std::vector<std::string>& ids);

private:
    std::vector<PoolTodo> select(const std::string& condition, const std::vector<std::string>& text,
                                 std::optional<std::int64_t> createdAt, int limit);
    std::vector<PoolTodo> selectOpen(const std::string& condition, Params params, const std::string& orderBy,
                                     int limit);
    std::vector<PoolTodo> selectUndated(const std::string& condition, const Params& params, int limit);

    ZenPlotDatabase& db_;
};

} // namespace zp
