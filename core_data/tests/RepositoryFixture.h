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

// A learning material with sections of the given minutes, for the learning tests.
class LearningTest : public RepositoryTest {
protected:
    LearningRepository& learning = repos.learning;
    std::string category = learning.upsertCategory("Test");

    struct Material {
        std::string id;
        std::vector<std::string> sections; // ids, titled s1, s2, ...
    };

    Material material(const std::vector<std::int64_t>& minutes, const std::string& title = "Book") {
        Material m{learning.upsertMaterial(category, title), {}};
        std::vector<LearningSectionDraft> drafts;
        for (std::size_t i = 0; i < minutes.size(); ++i) drafts.push_back({"s" + std::to_string(i + 1), minutes[i]});
        if (!drafts.empty()) learning.replaceSections(m.id, drafts);
        for (const auto& s : db->learningSection().select(
                 {.where = "material_id = ?", .params = {m.id}, .orderBy = "sort_order"}))
            m.sections.push_back(s.id);
        return m;
    }
};

} // namespace zp::test
