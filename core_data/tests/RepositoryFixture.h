#pragma once

#include <functional>

#include "core_data/repositories/ZenPlotRepositories.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zp::test {

// A fresh database file, a held clock and one aggregate with a fixed device id.
class RepositoryTest : public ::testing::Test {
protected:
    static constexpr std::int64_t start = 1'750'000'000'000LL; // 2025-06-15 23:06:40 in Shanghai

    TempDir dir;
    FakeClock clock{start};
    std::unique_ptr<ZenPlotDatabase> db = openZenPlotDatabase(dir.file("zenplot.db"));
    ZenPlotRepositories repos{*db, std::string("dev-a")};

    std::vector<OplogData> log() { return db->oplog().select({.orderBy = "id"}); }

    // (op, payload) of each log row, oldest first.
    std::vector<std::pair<std::string, std::string>> logEntries() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& row : log()) out.emplace_back(row.op, row.payload.value_or(""));
        return out;
    }

    // Every row of every table as text, to show that a refused call changed nothing.
    std::string dump() {
        std::string out;
        for (auto* table : db->allTables()) {
            out += table->actualTableName() + ":\n";
            for (const auto& row : db->select("SELECT * FROM " + quoteIdentifier(table->actualTableName()) +
                                              " ORDER BY rowid")) {
                for (std::size_t i = 0; i < row.size(); ++i) out += describe(row.at(i)) + "|";
                out += "\n";
            }
        }
        return out;
    }

    struct Refusal {
        const char* what;
        std::function<void()> call;
        std::string message; // the error's whole text
    };
    // Each call must fail with exactly its message and leave every table as it was.
    void expectRefusals(const std::vector<Refusal>& cases) {
        const std::string before = dump();
        for (const auto& c : cases) {
            try {
                c.call();
                ADD_FAILURE() << c.what << ": no error";
            } catch (const ZenPlotException& e) {
                EXPECT_EQ(e.what(), c.message) << c.what;
            }
            EXPECT_EQ(dump(), before) << c.what;
        }
    }
};

} // namespace zp::test
