#pragma once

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

struct PoolTodo {
    Todo todo;
    std::int64_t createdAt = 0;

    PoolKey key() const { return {createdAt, todo.id}; }
    bool operator==(const PoolTodo&) const = default;
};

// Bounded reads of the live pool (open and done, not deleted) in pool order, so a screen reads
// the rows it shows and never the whole table.
class TodoPoolQueries {
public:
    explicit TodoPoolQueries(ZenPlotDatabase& db) : db_(db) {}

    std::int64_t countOpen();
    // At most limit to-dos after the key (from the first without one).
    std::vector<PoolTodo> after(const std::optional<PoolKey>& key, int limit);
    // At most limit to-dos from the first up to and including the key.
    std::vector<PoolTodo> through(const PoolKey& key, int limit);
    // A live to-do by id.
    std::optional<PoolTodo> find(const std::string& id);
    // For each of the ids that has one, the planned start of its earliest slotted plan item
    // (earlier date first, then start).
    std::map<std::string, std::int64_t> slottedStarts(const std::vector<std::string>& ids);

private:
    std::vector<PoolTodo> select(const std::string& condition, const std::vector<std::string>& text,
                                 std::optional<std::int64_t> createdAt, int limit);

    ZenPlotDatabase& db_;
};

} // namespace zp
