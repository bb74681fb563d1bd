#pragma once

// Remote operations for the sync benchmarks: insert payloads over every synced table built
// from the schema, with field updates of rows made before; and the process's peak memory.

#include "core_data/repositories/SyncedWrites.h"
#include "core_db/OplogWriter.h"
#include "core_db/ZenPlotDatabase.h"
#include "core_sync/SyncRecords.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace zp::bench {

inline long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

inline std::string dateOf(int i) {
    // Distinct dates, so that date keys stay unique.
    const int year = 2000 + i / 336, month = 1 + (i / 28) % 12, day = 1 + i % 28;
    char buf[32]; // room for any year an int holds
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

// Makes insert payloads for each synced table from its required columns, with values that
// satisfy the schema's checks; parents come earlier in the table list.
class OpGenerator {
public:
    explicit OpGenerator(ZenPlotDatabase& db, unsigned seed = 7) : rng_(seed) {
        for (const auto& table : OplogWriter::syncedTables()) {
            Model m{table, {}, ""};
            std::map<std::string, std::string> parents;
            for (const auto& fk : db.select("PRAGMA foreign_key_list(" + quoteIdentifier(table) + ")"))
                parents[fk.text("from")] = fk.text("table");
            for (const auto& c : db.select("PRAGMA table_info(" + quoteIdentifier(table) + ")")) {
                const std::string name = c.text("name");
                if (name == "id" || synced::isMetaColumn(name)) continue;
                const bool required = c.integer("notnull") != 0 && c.isNull("dflt_value");
                if (required) m.required.push_back({name, c.text("type"), parents.count(name) ? parents[name] : ""});
                if (m.updatable.empty() && c.text("type") == "TEXT" && !required &&
                    (name == "note" || name == "detail" || name == "description" || name == "value" ||
                     name == "title" || name == "name" || name == "good" || name == "label"))
                    m.updatable = name;
            }
            models_.push_back(m);
        }
    }

    // The next operation, lamport counting from 1.
    SyncOp next() {
        ++lamport_;
        const std::int64_t at = 1'750'000'000'000LL + lamport_;
        if (!rows_.empty() && std::uniform_int_distribution<int>(0, 99)(rng_) < 30) {
            for (int tries = 0; tries < 8; ++tries) {
                const auto& [table, id] = rows_[std::uniform_int_distribution<std::size_t>(0, rows_.size() - 1)(rng_)];
                const Model& m = model(table);
                if (m.updatable.empty()) continue;
                return {table, id, "upsert", {{m.updatable, "changed " + std::to_string(lamport_)}}, lamport_, "dev-remote", at};
            }
        }
        const Model& m = models_[std::uniform_int_distribution<std::size_t>(0, models_.size() - 1)(rng_)];
        SyncJson payload = SyncJson::object();
        const int i = static_cast<int>(lamport_);
        for (const auto& c : m.required) {
            if (!c.parent.empty()) {
                auto parent = lastOf_.find(c.parent);
                if (parent == lastOf_.end()) return next(); // its parent table has no row yet
                payload[c.name] = parent->second;
            } else if (c.name.find("date") != std::string::npos || c.name.starts_with("period_")) {
                payload[c.name] = dateOf(i);
            } else if (c.name == "kind") payload[c.name] = "monthly";
            else if (c.name == "type") payload[c.name] = "normal";
            else if (c.name == "target_type") payload[c.name] = "todo";
            else if (c.name == "schedule_type") payload[c.name] = "daily";
            else if (c.type == "INTEGER") payload[c.name] = 30;
            else if (c.type == "REAL") payload[c.name] = 1.0;
            else payload[c.name] = c.name + " " + std::to_string(i);
        }
        if (!m.updatable.empty() && !payload.contains(m.updatable)) payload[m.updatable] = "first";
        const std::string id = m.table + "-" + std::to_string(i);
        rows_.emplace_back(m.table, id);
        lastOf_[m.table] = id;
        return {m.table, id, "upsert", std::move(payload), lamport_, "dev-remote", at};
    }

    // Keeps only what later operations need: the last rows of each table.
    void forgetRows() {
        if (rows_.size() > 2000) rows_.erase(rows_.begin(), rows_.end() - 1000);
    }

private:
    struct Column {
        std::string name, type, parent;
    };
    struct Model {
        std::string table;
        std::vector<Column> required;
        std::string updatable;
    };
    const Model& model(const std::string& table) const {
        for (const auto& m : models_)
            if (m.table == table) return m;
        return models_.front();
    }

    std::mt19937 rng_;
    std::vector<Model> models_;
    std::vector<std::pair<std::string, std::string>> rows_;
    std::map<std::string, std::string> lastOf_;
    std::int64_t lamport_ = 0;
};

inline double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

} // namespace zp::bench
