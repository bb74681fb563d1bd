#pragma once

#include "core_db/sql/Database.h"
#include "core_db/sql/TableSchema.h"

#include <vector>

namespace zp::test {

// A database that creates just the given tables and indices, for tests of single tables.
class SchemaDatabase : public Database {
public:
    SchemaDatabase(std::filesystem::path path, std::vector<const TableSchema*> tables,
                   std::vector<const IndexSchema*> indices = {})
        : Database(std::move(path)), tables_(std::move(tables)), indices_(std::move(indices)) {}

protected:
    void runSchemaStep() override {
        for (auto* t : tables_) executeScript(t->createSql());
        for (auto* i : indices_) executeScript(i->sql + ";");
    }

private:
    std::vector<const TableSchema*> tables_;
    std::vector<const IndexSchema*> indices_;
};

} // namespace zp::test
